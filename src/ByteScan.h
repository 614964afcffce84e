#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace Symbra {

/// The index of the first nonzero byte of p[0, n), or -1. Eight bytes at a time while they are all zero: the
/// searches for black modules in a bit matrix cross wide white areas.
inline ptrdiff_t FirstNonZero(const uint8_t* p, ptrdiff_t n)
{
	ptrdiff_t i = 0;
	for (; i + 8 <= n; i += 8) {
		uint64_t v;
		std::memcpy(&v, p + i, 8);
		if (v) break;
	}
	for (; i < n; ++i)
		if (p[i]) return i;
	return -1;
}

/// The index of the last nonzero byte of p[0, n), or -1.
inline ptrdiff_t LastNonZero(const uint8_t* p, ptrdiff_t n)
{
	ptrdiff_t i = n;
	for (; i >= 8; i -= 8) {
		uint64_t v;
		std::memcpy(&v, p + i - 8, 8);
		if (v) break;
	}
	while (i-- > 0)
		if (p[i]) return i;
	return -1;
}

} // namespace Symbra
