#pragma once

// Bit-level building blocks for the test encoders: a bit stream written most significant bit first, and
// module grids given as rows of hexadecimal digits (as printed by other encoders).

#include "BitMatrix.h"
#include "ByteArray.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Symbra::Testing {

/// The number of set modules of `m`.
inline int CountSet(const BitMatrix& m)
{
	int n = 0;
	for (int y = 0; y < m.height(); ++y)
		for (int x = 0; x < m.width(); ++x) n += m.get(x, y);
	return n;
}

/// Bits appended most significant first.
struct BitStream {
	std::vector<bool> bits;

	BitStream& put(int value, int count)
	{
		for (int i = count - 1; i >= 0; --i) bits.push_back((value >> i) & 1);
		return *this;
	}
	/// Appends a string of '0' and '1' (other characters are ignored).
	BitStream& put(const std::string& binary)
	{
		for (char c : binary)
			if (c == '0' || c == '1') bits.push_back(c == '1');
		return *this;
	}
	int size() const { return static_cast<int>(bits.size()); }

	/// Packs the bits into bytes, zero-padded at the end.
	ByteArray toBytes() const
	{
		ByteArray res((size() + 7) / 8);
		for (int i = 0; i < size(); ++i)
			if (bits[i]) res[i / 8] |= static_cast<uint8_t>(0x80 >> (i % 8));
		return res;
	}
};

/// A module grid of `width` columns from rows of hexadecimal digits (upper case), most significant bit first;
/// spaces are ignored and bits beyond `width` dropped.
inline BitMatrix ParseHexSymbol(const std::vector<std::string>& rows, int width)
{
	BitMatrix m(width, static_cast<int>(rows.size()));
	for (int y = 0; y < m.height(); ++y) {
		int x = 0;
		for (char c : rows[y]) {
			if (c == ' ') continue;
			const int v = c <= '9' ? c - '0' : c - 'A' + 10;
			for (int b = 3; b >= 0 && x < width; --b, ++x) m.set(x, y, (v >> b) & 1);
		}
	}
	return m;
}

} // namespace Symbra::Testing
