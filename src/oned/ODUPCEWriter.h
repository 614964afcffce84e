#pragma once

#include "BitMatrix.h"
#include "Export.h"
#include "ODWriterHelper.h"

#include <string>

namespace Symbra::OneD {

/// Writes UPC-E from the number system (0 or 1) and six digits, optionally followed by the check digit
/// (computed over the expanded UPC-A number).
/// Invalid input throws std::invalid_argument.
class SB_EXPORT UPCEWriter : public LinearWriter<UPCEWriter, 9> {
public:
	using LinearWriter::encode;
	/// The symbol scaled by a whole number to fit `width` (0: one pixel per module), `height` rows high (at
	/// least 1), centred.
	BitMatrix encode(const std::wstring& contents, int width, int height) const;
};

} // namespace Symbra::OneD
