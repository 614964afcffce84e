#pragma once

// Byte-parallel helpers shared by the binarizers. They use the compiler's generic vector types, which map
// to the target's SIMD registers (SSE2, NEON) without depending on any one instruction set.

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace Symbra::Kernels {

using U8x16 = uint8_t __attribute__((vector_size(16)));

inline U8x16 Load16(const uint8_t* p)
{
	U8x16 v;
	std::memcpy(&v, p, 16);
	return v;
}

inline void Store16(uint8_t* p, U8x16 v) { std::memcpy(p, &v, 16); }

inline U8x16 Min16(U8x16 a, U8x16 b) { return a < b ? a : b; }

inline U8x16 Max16(U8x16 a, U8x16 b) { return a > b ? a : b; }

/// dst[i] = 255 where src[i] <= threshold, else 0.
inline void ThresholdBytes(const uint8_t* src, uint8_t* dst, size_t n, uint8_t threshold)
{
	size_t i = 0;
	const U8x16 t = U8x16{} + threshold;
	for (; i + 16 <= n; i += 16) Store16(dst + i, reinterpret_cast<U8x16>(Load16(src + i) <= t));
	for (; i < n; ++i) dst[i] = src[i] <= threshold ? 0xFF : 0;
}

/// dst[i] = 255 where src[i] <= thresholds[i], else 0.
inline void ThresholdBytes(const uint8_t* src, const uint8_t* thresholds, uint8_t* dst, size_t n)
{
	size_t i = 0;
	for (; i + 16 <= n; i += 16) Store16(dst + i, reinterpret_cast<U8x16>(Load16(src + i) <= Load16(thresholds + i)));
	for (; i < n; ++i) dst[i] = src[i] <= thresholds[i] ? 0xFF : 0;
}

} // namespace Symbra::Kernels
