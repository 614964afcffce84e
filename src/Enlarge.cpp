#include "Enlarge.h"

#include "Vector8.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace Symbra {

namespace {

// The cubic interpolation halfway between b and c, with a and d their outer neighbours:
// (-a + 9b + 9c - d) / 16, rounded and clamped.
inline uint8_t Midway(int a, int b, int c, int d)
{
	return static_cast<uint8_t>(std::clamp((9 * (b + c) - a - d + 8) >> 4, 0, 255));
}

// Midway() on eight columns: the sums stay within -510 .. 4590, exact in 16 bits.
void Midway8(const uint8_t* a, const uint8_t* b, const uint8_t* c, const uint8_t* d, uint8_t* out)
{
	auto load = [](const uint8_t* p) { return reinterpret_cast<I16x8>(Load8(p)); };
	const I16x8 v = (9 * (load(b) + load(c)) - load(a) - load(d) + 8) >> 4;
	Store8(out, reinterpret_cast<U16x8>(ClampToByte(v)));
}

// Doubles the `n` samples of `padded` (which holds them from index 1 on, its first sample repeated once
// before them and its last twice after them, and room for 8 more) into `out` (2n samples); `mid` is scratch
// space for n + 8 samples.
void EnlargeRow(const uint8_t* padded, int n, uint8_t* mid, uint8_t* out)
{
	int i = 0;
	for (; i + 8 <= n; i += 8) Midway8(padded + i, padded + i + 1, padded + i + 2, padded + i + 3, mid + i);
	for (; i < n; ++i) mid[i] = Midway(padded[i], padded[i + 1], padded[i + 2], padded[i + 3]);
	for (i = 0; i < n; ++i) {
		out[2 * i] = padded[i + 1];
		out[2 * i + 1] = mid[i];
	}
}

} // namespace

LumImage Enlarged(const ImageView& lum)
{
	const int width = lum.width(), height = lum.height();
	const int w2 = 2 * width, h2 = 2 * height;
	LumImage out(w2, h2, false);
	uint8_t* dst = out.data();
	const ptrdiff_t pixStride = lum.pixelStride();

	// The even rows are the input's rows doubled along x; each odd row lies halfway between two of them.
	std::vector<uint8_t> padded(width + 3 + 8), mid(width + 8);
	for (int y = 0; y < height; ++y) {
		const uint8_t* src = lum.data(0, y);
		for (int x = 0; x < width; ++x) padded[x + 1] = src[x * pixStride];
		padded[0] = padded[1];
		padded[width + 1] = padded[width + 2] = padded[width];
		EnlargeRow(padded.data(), width, mid.data(), dst + static_cast<ptrdiff_t>(2 * y) * w2);
	}
	auto even = [dst, w2, height](int y) {
		return dst + static_cast<ptrdiff_t>(2 * std::clamp(y, 0, height - 1)) * w2;
	};
	for (int y = 0; y < height; ++y) {
		const uint8_t *a = even(y - 1), *b = even(y), *c = even(y + 1), *d = even(y + 2);
		uint8_t* row = dst + static_cast<ptrdiff_t>(2 * y + 1) * w2;
		int x = 0;
		for (; x + 8 <= w2; x += 8) Midway8(a + x, b + x, c + x, d + x, row + x);
		for (; x < w2; ++x) row[x] = Midway(a[x], b[x], c[x], d[x]);
	}
	return out;
}

} // namespace Symbra
