#pragma once

#include "ODRowReader.h"

namespace Symbra::OneD {

/// Row reader for DataBar Expanded and DataBar Expanded Stacked. The pairs of a symbol are collected over
/// all rows of a scan and combined by their finder sequence and check character.
class DataBarExpandedReader : public RowReader {
public:
	using RowReader::RowReader;

	Result decodePattern(int rowNumber, PatternView& next, std::unique_ptr<DecodingState>& state) const override;
};

} // namespace Symbra::OneD
