#pragma once

#include "ODRowReader.h"

namespace Symbra::OneD {

/// Row reader for DataBar Limited: a single-row symbol of a left and a right data character around a check
/// character.
class DataBarLimitedReader : public RowReader {
public:
	using RowReader::RowReader;

	Result decodePattern(int rowNumber, PatternView& next, std::unique_ptr<DecodingState>& state) const override;
};

} // namespace Symbra::OneD
