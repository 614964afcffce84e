#pragma once

#include "ODRowReader.h"

namespace Symbra::OneD {

/// Row reader for Code 128 (including GS1-128).
class Code128Reader : public RowReader {
public:
	using RowReader::RowReader;

	Result decodePattern(int rowNumber, PatternView& next, std::unique_ptr<DecodingState>& state) const override;
};

} // namespace Symbra::OneD
