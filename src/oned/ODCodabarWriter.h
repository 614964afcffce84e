#pragma once

#include "BitMatrix.h"
#include "Export.h"
#include "ODWriterHelper.h"

#include <string>

namespace Symbra::OneD {

/// Writes Codabar. A text without start and stop characters gets A at both ends; T, N, * and E are
/// accepted as the alternative names of A, B, C and D.
/// Invalid input throws std::invalid_argument.
class SB_EXPORT CodabarWriter : public LinearWriter<CodabarWriter, 10> {
public:
	using LinearWriter::encode;
	/// The symbol scaled by a whole number to fit `width` (0: one pixel per module), `height` rows high (at
	/// least 1), centred.
	BitMatrix encode(const std::wstring& contents, int width, int height) const;
};

} // namespace Symbra::OneD
