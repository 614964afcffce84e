#pragma once

#include "BitMatrix.h"
#include "Export.h"
#include "ODWriterHelper.h"

#include <string>

namespace Symbra::OneD {

/// Writes ITF (Interleaved 2 of 5) from an even number of digits; no check digit is added.
/// Invalid input throws std::invalid_argument.
class SB_EXPORT ITFWriter : public LinearWriter<ITFWriter, 10> {
public:
	using LinearWriter::encode;
	/// The symbol scaled by a whole number to fit `width` (0: one pixel per module), `height` rows high (at
	/// least 1), centred.
	BitMatrix encode(const std::wstring& contents, int width, int height) const;
};

} // namespace Symbra::OneD
