#include "aztec/AZToken.h"

#include <algorithm>

namespace Symbra::Aztec {

void Token::appendTo(BitArray& bits, const std::string& text) const
{
	if (_count < 0) {
		bits.appendBits(value(), -_count);
		return;
	}
	const int start = value();
	const int n = _count;
	for (int i = 0; i < n; ++i) {
		// Runs up to 62 bytes are written as one or two short B/S runs of at most 31 bytes; longer runs use
		// the long form (5 zero bits and an 11-bit length above 31).
		if (i == 0 || (i == 31 && n <= 62)) {
			bits.appendBits(31, 5); // B/S
			if (n > 62)
				bits.appendBits(n - 31, 16);
			else if (i == 0)
				bits.appendBits(std::min(n, 31), 5);
			else
				bits.appendBits(n - 31, 5);
		}
		bits.appendBits(static_cast<uint8_t>(text[start + i]), 8);
	}
}

} // namespace Symbra::Aztec
