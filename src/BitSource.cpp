/*
 * Extracts bit fields that may start and end inside a byte. readBits and peakBits share
 * ReadBitsImpl, which advances the offsets it is given by reference: readBits passes the members,
 * peakBits passes local copies.
 */
#include "BitSource.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>

namespace Symbra {

int BitSource::available() const { return 8 * (static_cast<int>(_bytes.size()) - _byteOffset) - _bitOffset; }

static uint32_t ReadBitsImpl(const ByteArray& bytes, int& byteOffset, int& bitOffset, int numBits)
{
	// Checked before any offset changes, so a throw leaves the cursor in place and the indexing
	// below stays in bounds.
	if (numBits < 1 || numBits > 32 || numBits > 8 * (static_cast<int>(bytes.size()) - byteOffset) - bitOffset)
		throw std::out_of_range("BitSource::readBits: out of range");

	uint32_t result = 0;
	// The rest of a partly read byte first.
	if (bitOffset > 0) {
		int bitsLeft = 8 - bitOffset;
		int toRead = std::min(numBits, bitsLeft);
		// Reading 2 bits at bitOffset 3: bitsLeft is 5, bitsToNotRead is 3 and the mask is 0x18.
		int bitsToNotRead = bitsLeft - toRead;
		uint32_t mask = (0xFFu >> (8 - toRead)) << bitsToNotRead;
		result = (bytes[byteOffset] & mask) >> bitsToNotRead;
		numBits -= toRead;
		bitOffset += toRead;
		if (bitOffset == 8) {
			bitOffset = 0;
			byteOffset++;
		}
	}
	// Then whole bytes.
	for (; numBits >= 8; numBits -= 8) result = (result << 8) | bytes[byteOffset++];
	// Then the leading bits of the next byte.
	if (numBits > 0) {
		int bitsToNotRead = 8 - numBits;
		uint32_t mask = (0xFFu >> bitsToNotRead) << bitsToNotRead;
		result = (result << numBits) | ((bytes[byteOffset] & mask) >> bitsToNotRead);
		// Here bitOffset was 0 and numBits is below 8, so no carry into byteOffset is needed.
		bitOffset += numBits;
	}
	return result;
}

int BitSource::readBits(int numBits)
{
	return static_cast<int>(ReadBitsImpl(_bytes, _byteOffset, _bitOffset, numBits));
}

int BitSource::peakBits(int numBits) const
{
	int byteOffset = _byteOffset;
	int bitOffset = _bitOffset;
	return static_cast<int>(ReadBitsImpl(_bytes, byteOffset, bitOffset, numBits));
}

} // namespace Symbra
