#include "BitArray.h"

#include <algorithm>

namespace Symbra {

void BitArray::bitwiseXOR(const BitArray& other)
{
	if (size() != other.size()) throw std::invalid_argument("BitArray::xor(): Sizes don't match");
	for (size_t i = 0; i < _bits.size(); ++i) _bits[i] ^= other._bits[i];
}

ByteArray BitArray::toBytes(int bitOffset, int numBytes) const
{
	// Without an explicit byte count the array is padded with zero bits to a whole byte; with one,
	// every bit read has to exist.
	const bool padded = numBytes == -1;
	if (padded) numBytes = std::max(0, (size() - bitOffset + 7) / 8);
	ByteArray res(numBytes);
	for (int i = 0; i < numBytes; ++i) {
		int byte = 0;
		for (int j = 0; j < 8; ++j, ++bitOffset) {
			bool bit = padded ? (bitOffset >= 0 && bitOffset < size() && _bits[bitOffset])
							  : _bits.at(static_cast<size_t>(bitOffset)) != 0;
			byte = (byte << 1) | bit;
		}
		res[i] = static_cast<uint8_t>(byte);
	}
	return res;
}

std::vector<int> ToInts(const BitArray& bits, int wordSize, int totalWords, int offset)
{
	std::vector<int> res(std::max(0, totalWords), 0);
	if (offset < 0 || offset >= bits.size() || wordSize < 1) return res;
	// Words beyond totalWords are dropped and bits past the end read as 0, so that a caller breaking the
	// size contract cannot make us write or read out of bounds.
	for (int i = offset; i < bits.size(); i += wordSize) {
		size_t word = (i - offset) / wordSize;
		if (word >= res.size()) break;
		int value = 0;
		for (int j = 0, n = std::min(wordSize, bits.size()); j < n; ++j)
			value = (value << 1) | (i + j < bits.size() && bits.get(i + j));
		res[word] = value;
	}
	return res;
}

} // namespace Symbra
