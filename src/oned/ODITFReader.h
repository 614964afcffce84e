#pragma once

#include "ODRowReader.h"

namespace Symbra::OneD {

/// Row reader for Interleaved 2 of 5 (including ITF-14).
class ITFReader : public RowReader {
public:
	using RowReader::RowReader;

	Result decodePattern(int rowNumber, PatternView& next, std::unique_ptr<DecodingState>& state) const override;
};

} // namespace Symbra::OneD
