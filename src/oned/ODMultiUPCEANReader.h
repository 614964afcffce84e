#pragma once

#include "ODRowReader.h"

namespace Symbra::OneD {

/// Row reader for EAN-13, UPC-A, EAN-8 and UPC-E, with their 2- and 5-digit add-on symbols.
class MultiUPCEANReader : public RowReader {
public:
	using RowReader::RowReader;

	Result decodePattern(int rowNumber, PatternView& next, std::unique_ptr<DecodingState>& state) const override;
};

} // namespace Symbra::OneD
