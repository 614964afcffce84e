#pragma once

#include "BitMatrix.h"
#include "Export.h"
#include "ODWriterHelper.h"

#include <string>

namespace Symbra::OneD {

/// Writes Code 39 without a check character; texts outside its 43 characters are written in full ASCII.
/// Invalid input throws std::invalid_argument.
class SB_EXPORT Code39Writer : public LinearWriter<Code39Writer, 10> {
public:
	using LinearWriter::encode;
	/// The symbol scaled by a whole number to fit `width` (0: one pixel per module), `height` rows high (at
	/// least 1), centred.
	BitMatrix encode(const std::wstring& contents, int width, int height) const;
};

} // namespace Symbra::OneD
