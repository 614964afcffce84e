#pragma once

#include "BitMatrix.h"
#include "Export.h"
#include "ODWriterHelper.h"

#include <string>

namespace Symbra::OneD {

/// Writes UPC-A from 11 digits (the check digit is appended) or 12 digits, as an EAN-13 with a leading 0.
/// Invalid input throws std::invalid_argument.
class SB_EXPORT UPCAWriter : public LinearWriter<UPCAWriter, 9> {
public:
	using LinearWriter::encode;
	/// The symbol scaled by a whole number to fit `width` (0: one pixel per module), `height` rows high (at
	/// least 1), centred.
	BitMatrix encode(const std::wstring& contents, int width, int height) const;
};

} // namespace Symbra::OneD
