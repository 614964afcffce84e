#pragma once

// Character table of Codabar, shared by its reader and writer.

#include <iterator>

namespace Symbra::OneD {

namespace Codabar {

inline constexpr char ALPHABET[] = "0123456789-$:/.+ABCD";

// The seven elements of each character as bits (first element most significant, 1 = wide).
inline constexpr int CHARACTER_ENCODINGS[] = {
	0x003, 0x006, 0x009, 0x060, 0x012, 0x042, 0x021, 0x024, 0x030, 0x048, // 0-9
	0x00c, 0x018, 0x045, 0x051, 0x054, 0x015, 0x01A, 0x029, 0x00B, 0x00E, // -$:/.+ABCD
};
static_assert(std::size(CHARACTER_ENCODINGS) == std::size(ALPHABET) - 1, "one pattern per character");

} // namespace Codabar

} // namespace Symbra::OneD
