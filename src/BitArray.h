#pragma once

#include "ByteArray.h"
#include "Range.h"

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace Symbra {

/// A sequence of bits, one byte (0 or 1) per bit, in order of appending.
class BitArray {
	std::vector<uint8_t> _bits;

public:
	using Iterator = std::vector<uint8_t>::const_iterator;

	BitArray() = default;
	explicit BitArray(int size)
		: _bits(size, 0)
	{
	}

	int size() const noexcept { return static_cast<int>(_bits.size()); }
	int sizeInBytes() const noexcept { return (size() + 7) / 8; }
	bool empty() const noexcept { return _bits.empty(); }

	bool get(int i) const { return _bits[i] != 0; }
	void set(int i, bool val) { _bits[i] = val; }

	Iterator begin() const noexcept { return _bits.cbegin(); }
	Iterator end() const noexcept { return _bits.cend(); }

	void reserve(int numBits) { _bits.reserve(numBits); }
	void clear() { _bits.clear(); }

	void appendBit(bool bit) { _bits.push_back(bit); }

	/// Appends the low numBits bits of value, most significant first.
	void appendBits(int value, int numBits)
	{
		for (; numBits > 0; --numBits) _bits.push_back((static_cast<uint32_t>(value) >> (numBits - 1)) & 1);
	}

	void appendBitArray(const BitArray& other) { _bits.insert(_bits.end(), other.begin(), other.end()); }

	/// Each bit becomes the exclusive or with the same bit of other; throws when the sizes differ.
	void bitwiseXOR(const BitArray& other);

	/// Packs the bits, most significant first, into bytes (see the .cpp for the exact rules).
	ByteArray toBytes(int bitOffset = 0, int numBytes = -1) const;

	bool operator==(const BitArray& other) const { return _bits == other._bits; }
};

/// A read cursor over a BitArray.
class BitArrayView {
	const BitArray& _bits;
	BitArray::Iterator _cur;

public:
	explicit BitArrayView(const BitArray& bits)
		: _bits(bits)
		, _cur(bits.begin())
	{
	}

	/// Moves the cursor by n bits; throws std::out_of_range when that would leave the array.
	BitArrayView& skipBits(int n)
	{
		if (n < 0 || n > size()) throw std::out_of_range("BitArrayView::skipBits() out of range.");
		_cur += n;
		return *this;
	}

	/// The next n bits (n <= 32) as an int, most significant first, without moving.
	int peakBits(int n) const
	{
		if (n < 0 || n > size()) throw std::out_of_range("BitArrayView::peakBits() out of range.");
		uint32_t res = 0;
		for (auto i = _cur, e = _cur + n; i != e; ++i) res = (res << 1) | *i;
		return static_cast<int>(res);
	}

	int readBits(int n)
	{
		int res = peakBits(n);
		_cur += n;
		return res;
	}

	/// Number of bits left.
	int size() const { return static_cast<int>(_bits.end() - _cur); }

	explicit operator bool() const { return size() > 0; }
};

/// Cuts bits[offset..] into totalWords words of wordSize bits each, most significant bit first.
std::vector<int> ToInts(const BitArray& bits, int wordSize, int totalWords, int offset = 0);

} // namespace Symbra
