#pragma once

#include "BitMatrix.h"
#include "Export.h"
#include "ODWriterHelper.h"

#include <string>

namespace Symbra::OneD {

/// Writes EAN-13 from 12 digits (the check digit is appended) or 13 digits (the last one must be the check
/// digit).
/// Invalid input throws std::invalid_argument.
class SB_EXPORT EAN13Writer : public LinearWriter<EAN13Writer, 9> {
public:
	using LinearWriter::encode;
	/// The symbol scaled by a whole number to fit `width` (0: one pixel per module), `height` rows high (at
	/// least 1), centred.
	BitMatrix encode(const std::wstring& contents, int width, int height) const;
};

} // namespace Symbra::OneD
