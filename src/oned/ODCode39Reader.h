#pragma once

#include "ODCode39Common.h"
#include "ODRowReader.h"

#include <string>

namespace Symbra::OneD {

/// Row reader for Code 39, with its optional mod-43 check character and full-ASCII mode.
class Code39Reader : public RowReader {
public:
	using RowReader::RowReader;

	Result decodePattern(int rowNumber, PatternView& next, std::unique_ptr<DecodingState>& state) const override;
};

/// Interprets the full-ASCII shift pairs of Code 39 and Code 93. `shifts` holds the four shift characters
/// (control characters, the second table, punctuation, lower case); each must be followed by a letter A-Z.
/// Returns the empty string when a shift is not followed by a letter.
std::string DecodeCode39AndCode93FullASCII(std::string encoded, const char shifts[4]);

} // namespace Symbra::OneD
