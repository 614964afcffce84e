#pragma once

// Eight 8-bit samples widened to 16 bits, for the image filters' loops over eight pixels at once (GCC and
// clang vector extensions: SSE2, NEON or WebAssembly SIMD code, and plain code elsewhere).

#include <cstdint>
#include <cstring>

namespace Symbra {

using U8x8 = uint8_t __attribute__((vector_size(8)));
using U16x8 = uint16_t __attribute__((vector_size(16)));
using I16x8 = int16_t __attribute__((vector_size(16)));

/// The eight bytes at p, widened.
inline U16x8 Load8(const uint8_t* p)
{
	U8x8 v;
	std::memcpy(&v, p, 8);
	return __builtin_convertvector(v, U16x8);
}

/// The eight values (each 0..255) narrowed to bytes at p.
inline void Store8(uint8_t* p, U16x8 v)
{
	const U8x8 b = __builtin_convertvector(v, U8x8);
	std::memcpy(p, &b, 8);
}

/// v clamped to 0..255.
inline I16x8 ClampToByte(I16x8 v)
{
	v &= ~(v >> 15); // below 0: 0
	const I16x8 high = v > 255;
	return (v & ~high) | (255 & high); // above 255: 255
}

} // namespace Symbra
