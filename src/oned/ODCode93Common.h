#pragma once

// Character table of Code 93, shared by its reader and writer.

#include <algorithm>
#include <iterator>
#include <string_view>

namespace Symbra::OneD {

namespace Code93 {

// a, b, c, d stand for the four shift characters ($), (%), (/) and (+).
inline constexpr char ALPHABET[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%abcd*";

// The six elements (three bars, three spaces, 9 modules) of each character as module bits, 1 = bar.
inline constexpr int CHARACTER_ENCODINGS[] = {
	0x114, 0x148, 0x144, 0x142, 0x128, 0x124, 0x122, 0x150, 0x112, 0x10A, // 0-9
	0x1A8, 0x1A4, 0x1A2, 0x194, 0x192, 0x18A, 0x168, 0x164, 0x162, 0x134, // A-J
	0x11A, 0x158, 0x14C, 0x146, 0x12C, 0x116, 0x1B4, 0x1B2, 0x1AC, 0x1A6, // K-T
	0x196, 0x19A, 0x16C, 0x166, 0x136, 0x13A,                             // U-Z
	0x12E, 0x1D4, 0x1D2, 0x1CA, 0x16E, 0x176, 0x1AE,                      // - . space $ / + %
	0x126, 0x1DA, 0x1D6, 0x132, 0x15E,                                    // a b c d *
};
static_assert(std::size(CHARACTER_ENCODINGS) == std::size(ALPHABET) - 1, "one pattern per character");

/// The check character over `text`: the mod-47 sum of the character values weighted 1 .. maxWeight from the
/// right, starting over after maxWeight (20 for the first check character, 15 for the second).
inline char CheckCharacter(std::string_view text, int maxWeight)
{
	int weight = 1, total = 0;
	for (auto it = text.rbegin(); it != text.rend(); ++it) {
		total += static_cast<int>(std::find(ALPHABET, ALPHABET + 47, *it) - ALPHABET) * weight;
		if (++weight > maxWeight) weight = 1;
	}
	return ALPHABET[total % 47];
}

} // namespace Code93

} // namespace Symbra::OneD
