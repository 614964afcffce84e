#pragma once

// Byte-parallel helpers shared by the binarizers. They use the compiler's generic vector types, which map
// to the target's SIMD registers (SSE2, NEON) without depending on any one instruction set.

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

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

/// The `width` x `height` bytes at `data` (`pixStride` apart, rows `rowStride` apart) as rows of consecutive
/// bytes, for the loops that step through them: `data` itself where the bytes already are, else a copy packed
/// into `buffer` (then `rowStride` becomes `width`).
inline const uint8_t* PackedRows(const uint8_t* data, ptrdiff_t& rowStride, ptrdiff_t pixStride, int width, int height,
								 std::vector<uint8_t>& buffer)
{
	if (pixStride == 1) return data;
	buffer.resize(static_cast<size_t>(width) * height);
	for (int y = 0; y < height; ++y)
		for (int x = 0; x < width; ++x)
			buffer[static_cast<size_t>(y) * width + x] = data[y * rowStride + x * pixStride];
	rowStride = width;
	return buffer.data();
}

/// Calls out(bx, by, min, max) with the darkest and the lightest pixel of every block of 8 x 8 pixels of the
/// `width` x `height` bytes at `data` (rows `rowStride` apart, both sizes at least 8), row by row. The last block of
/// a row or column overlaps its neighbour instead of running past the image's edge.
template<typename Out>
void ForEachBlockMinMax(const uint8_t* data, ptrdiff_t rowStride, int width, int height, Out&& out)
{
	constexpr int BLOCK = 8;
	const int w = width;
	const int blocksX = (width + BLOCK - 1) / BLOCK, blocksY = (height + BLOCK - 1) / BLOCK;
	std::vector<uint8_t> colMin(w), colMax(w);
	for (int by = 0; by < blocksY; ++by) {
		const int top = std::min(by * BLOCK, height - BLOCK);
		const uint8_t* first = data + top * rowStride;

		// Column-wise minimum and maximum over the block row's 8 pixel rows, 16 columns at a time.
		std::memcpy(colMin.data(), first, w);
		std::memcpy(colMax.data(), first, w);
		for (int dy = 1; dy < BLOCK; ++dy) {
			const uint8_t* src = first + dy * rowStride;
			int x = 0;
			for (; x + 16 <= w; x += 16) {
				U8x16 v = Load16(src + x);
				Store16(colMin.data() + x, Min16(Load16(colMin.data() + x), v));
				Store16(colMax.data() + x, Max16(Load16(colMax.data() + x), v));
			}
			for (; x < w; ++x) {
				colMin[x] = std::min(colMin[x], src[x]);
				colMax[x] = std::max(colMax[x], src[x]);
			}
		}

		// Then across the 8 columns of each block, two blocks at a time.
		const int alignedBlocks = blocksX - 1; // all but the last one start at 8 * bx
		int bx = 0;
		for (; bx + 2 <= alignedBlocks; bx += 2) {
			U8x16 mn = Load16(colMin.data() + bx * BLOCK);
			U8x16 mx = Load16(colMax.data() + bx * BLOCK);
			MinMaxOfHalves(mn, mx);
			out(bx, by, mn[0], mx[0]);
			out(bx + 1, by, mn[8], mx[8]);
		}
		for (; bx < blocksX; ++bx) {
			const int left = std::min(bx * BLOCK, w - BLOCK);
			const uint8_t* mins = colMin.data() + left;
			const uint8_t* maxs = colMax.data() + left;
			uint8_t mn = mins[0], mx = maxs[0];
			for (int i = 1; i < BLOCK; ++i) {
				mn = std::min(mn, mins[i]);
				mx = std::max(mx, maxs[i]);
			}
			out(bx, by, mn, mx);
		}
	}
}

} // namespace Symbra::Kernels
