#pragma once

#include "BitMatrix.h"
#include "Export.h"
#include "ODWriterHelper.h"

#include <string>

namespace Symbra::OneD {

/// Writes Code 128, choosing code sets A, B and C to keep the symbol short. The characters 241-244
/// stand for FNC1-FNC4.
/// Invalid input throws std::invalid_argument.
class SB_EXPORT Code128Writer : public LinearWriter<Code128Writer, 10> {
public:
	using LinearWriter::encode;
	/// The symbol scaled by a whole number to fit `width` (0: one pixel per module), `height` rows high (at
	/// least 1), centred.
	BitMatrix encode(const std::wstring& contents, int width, int height) const;
};

} // namespace Symbra::OneD
