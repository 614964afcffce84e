#pragma once

#include "BitMatrix.h"
#include "Export.h"
#include "ODWriterHelper.h"

#include <string>

namespace Symbra::OneD {

/// Writes EAN-8 from 7 digits (the check digit is appended) or 8 digits (the last one must be the check digit).
/// Invalid input throws std::invalid_argument.
class SB_EXPORT EAN8Writer : public LinearWriter<EAN8Writer, 9> {
public:
	using LinearWriter::encode;
	/// The symbol scaled by a whole number to fit `width` (0: one pixel per module), `height` rows high (at
	/// least 1), centred.
	BitMatrix encode(const std::wstring& contents, int width, int height) const;
};

} // namespace Symbra::OneD
