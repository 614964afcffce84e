#pragma once

// Byte-parallel helpers shared by the binarizers. They use the compiler's generic vector types, which map
// to the target's SIMD registers (SSE2, NEON) without depending on any one instruction set.

#include <bit>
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

/// Minimum and maximum of each 8-byte half of mn / mx: lane 0 holds the first half's, lane 8 the second's
/// (other lanes are left undefined). Folds with shifts of wider lanes, which every SIMD set has.
inline void MinMaxOfHalves(U8x16& mn, U8x16& mx)
{
	static_assert(std::endian::native == std::endian::little, "lane order assumes a little-endian target");
	using U16x8 = uint16_t __attribute__((vector_size(16)));
	using U32x4 = uint32_t __attribute__((vector_size(16)));
	using U64x2 = uint64_t __attribute__((vector_size(16)));
	mn = Min16(mn, reinterpret_cast<U8x16>(reinterpret_cast<U16x8>(mn) >> 8));
	mx = Max16(mx, reinterpret_cast<U8x16>(reinterpret_cast<U16x8>(mx) >> 8));
	mn = Min16(mn, reinterpret_cast<U8x16>(reinterpret_cast<U32x4>(mn) >> 16));
	mx = Max16(mx, reinterpret_cast<U8x16>(reinterpret_cast<U32x4>(mx) >> 16));
	mn = Min16(mn, reinterpret_cast<U8x16>(reinterpret_cast<U64x2>(mn) >> 32));
	mx = Max16(mx, reinterpret_cast<U8x16>(reinterpret_cast<U64x2>(mx) >> 32));
}

/// Writes 8 copies of value at dst.
inline void Fill8(uint8_t* dst, uint8_t value)
{
	uint64_t v = value * 0x0101010101010101ull;
	std::memcpy(dst, &v, 8);
}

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
