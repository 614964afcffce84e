#pragma once

#include "BitArray.h"

#include <cstdint>
#include <string>

namespace Symbra::Aztec {

/// One piece of the encoded bit stream: either a fixed code (the low `-count` bits of value) or a binary-shift
/// run of `count` bytes of the text starting at byte index value.
class Token {
	int16_t _value;
	int16_t _count;

	constexpr Token(int value, int count)
		: _value(static_cast<int16_t>(value))
		, _count(static_cast<int16_t>(count))
	{
	}

public:
	static constexpr Token CreateSimple(int value, int bitCount) { return {value, -bitCount}; }
	static constexpr Token CreateBinaryShift(int start, int byteCount) { return {start, byteCount}; }

	bool isBinaryShift() const { return _count > 0; }
	int value() const { return static_cast<uint16_t>(_value); }
	int count() const { return _count; }

	/// Appends the token's bits; a binary-shift run writes its B/S headers and the bytes taken from text.
	void appendTo(BitArray& bits, const std::string& text) const;
};

static_assert(sizeof(Token) == 4);

} // namespace Symbra::Aztec
