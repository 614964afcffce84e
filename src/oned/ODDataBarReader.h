#pragma once

#include "ODRowReader.h"

namespace Symbra::OneD {

/// Row reader for DataBar (omnidirectional, truncated, stacked and stacked omnidirectional). The two
/// halves of a symbol are collected over all rows of a scan, so halves on different rows combine.
class DataBarReader : public RowReader {
public:
	using RowReader::RowReader;

	Result decodePattern(int rowNumber, PatternView& next, std::unique_ptr<DecodingState>& state) const override;
};

} // namespace Symbra::OneD
