#pragma once

#include "BitArray.h"

#include <array>
#include <cstdint>
#include <string>

namespace Symbra::Aztec {

/// Character modes of the encoder (the order differs from the decoder's tables).
enum EncoderMode : int { MODE_UPPER = 0, MODE_LOWER = 1, MODE_DIGIT = 2, MODE_MIXED = 3, MODE_PUNCT = 4 };

/// CHAR_MAP[mode][byte]: the code of the byte in the mode, 0 when the mode cannot write it.
extern const std::array<std::array<int8_t, 256>, 5>* const CHAR_MAP;
/// SHIFT_TABLE[from][to]: the shift code from one mode to another, -1 when there is none.
extern const std::array<std::array<int8_t, 6>, 6>* const SHIFT_TABLE;

class HighLevelEncoder {
public:
	/// The shortest character-mode bit stream for text (bytes), found by a search over all mode, shift,
	/// latch and binary-shift choices. The time taken is linear in the length of the text.
	static BitArray Encode(const std::string& text);

	/// The same, preceded by FLG(0) when gs1 is set (GS1 data; a byte 29 in the text may then also be
	/// written as FLG(0)) and by the FLG(n) designator of eci when eci is 0..999999.
	static BitArray Encode(const std::string& text, int eci, bool gs1);
};

} // namespace Symbra::Aztec
