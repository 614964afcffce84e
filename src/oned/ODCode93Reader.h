#pragma once

#include "ODCode93Common.h"
#include "ODRowReader.h"

namespace Symbra::OneD {

/// Row reader for Code 93 with its two check characters and full-ASCII shifts.
class Code93Reader : public RowReader {
public:
	using RowReader::RowReader;

	Result decodePattern(int rowNumber, PatternView& next, std::unique_ptr<DecodingState>& state) const override;
};

} // namespace Symbra::OneD
