#pragma once

#include "ODCodabarCommon.h"
#include "ODRowReader.h"

namespace Symbra::OneD {

/// Row reader for Codabar. The start and stop characters (A-D) are kept in the text unless the options
/// say otherwise.
class CodabarReader : public RowReader {
public:
	using RowReader::RowReader;

	Result decodePattern(int rowNumber, PatternView& next, std::unique_ptr<DecodingState>& state) const override;

	/// Whether the 7 elements of `view`, with `spaceInPixel` of white in front, are a start character.
	static bool IsLeftGuard(const PatternView& view, int spaceInPixel);
};

} // namespace Symbra::OneD
