#pragma once

#include "ODRowReader.h"

namespace Symbra::OneD {

/// Row reader for the DX code on the edge of 35 mm film: a clock track (a long bar, a run of one-module
/// elements and a closing bar) next to a data track with the product number, the generation and, in the
/// longer form, the frame number. Clock tracks are remembered in the decoding state as the scan meets
/// them; a data track is decoded only where such a clock lies just above or below it.
class DXFilmEdgeReader : public RowReader {
public:
	using RowReader::RowReader;

	Result decodePattern(int rowNumber, PatternView& next, std::unique_ptr<DecodingState>& state) const override;
};

} // namespace Symbra::OneD
