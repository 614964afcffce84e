#pragma once

#include "ByteArray.h"

namespace Symbra {

/// A read cursor over a ByteArray that reads bit fields of 1 to 32 bits, most significant bit first.
class BitSource {
	const ByteArray& _bytes;
	int _byteOffset = 0;
	int _bitOffset = 0;

public:
	explicit BitSource(const ByteArray& bytes)
		: _bytes(bytes)
	{
	}

	/// Index of the next byte to be read from.
	int byteOffset() const { return _byteOffset; }

	/// Index of the next bit in the current byte, counted from the most significant bit (0-7).
	int bitOffset() const { return _bitOffset; }

	/// Number of bits that can still be read.
	int available() const;

	/// Reads numBits bits (1-32) and advances; throws std::out_of_range (cursor unchanged) when numBits is
	/// outside 1-32 or more than available().
	int readBits(int numBits);

	/// As readBits() but without advancing.
	int peakBits(int numBits) const;
};

} // namespace Symbra
