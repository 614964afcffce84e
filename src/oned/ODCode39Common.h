#pragma once

// Character table of Code 39, shared by its reader and writer.

#include <iterator>

namespace Symbra::OneD {

namespace Code39 {

inline constexpr char ALPHABET[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%*";

// The nine elements of each character as bits (first element most significant, 1 = wide).
inline constexpr int CHARACTER_ENCODINGS[] = {
	0x034, 0x121, 0x061, 0x160, 0x031, 0x130, 0x070, 0x025, 0x124, 0x064, // 0-9
	0x109, 0x049, 0x148, 0x019, 0x118, 0x058, 0x00D, 0x10C, 0x04C, 0x01C, // A-J
	0x103, 0x043, 0x142, 0x013, 0x112, 0x052, 0x007, 0x106, 0x046, 0x016, // K-T
	0x181, 0x0C1, 0x1C0, 0x091, 0x190, 0x0D0, 0x085, 0x184, 0x0C4, 0x0A8, // U-$
	0x0A2, 0x08A, 0x02A, 0x094,                                           // /-*
};
static_assert(std::size(CHARACTER_ENCODINGS) == std::size(ALPHABET) - 1, "one pattern per character");

} // namespace Code39

} // namespace Symbra::OneD
