#include "UnsharpMask.h"

#include "BitMatrix.h"
#include "Vector8.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace Symbra {

namespace {

constexpr int RADIUS = 6; // three standard deviations
constexpr int TAPS = 2 * RADIUS + 1;

// Gaussian weights of standard deviation 2 in 1/256 units, summing to exactly 256 so that a 16-bit sum of 8-bit
// samples never overflows (255 * 256 = 65280) and a flat area keeps its value.
const std::array<uint16_t, TAPS>& Weights()
{
	static const auto weights = [] {
		std::array<double, TAPS> g;
		double sum = 0;
		for (int i = 0; i < TAPS; ++i) sum += g[i] = std::exp(-(i - RADIUS) * (i - RADIUS) / 8.0);
		std::array<uint16_t, TAPS> w;
		int total = 0;
		for (int i = 0; i < TAPS; ++i) total += w[i] = static_cast<uint16_t>(std::lround(g[i] / sum * 256));
		w[RADIUS] = static_cast<uint16_t>(w[RADIUS] + 256 - total); // rounding rest to the centre
		return w;
	}();
	return weights;
}

} // namespace

LumImage UnsharpMasked(const ImageView& lum)
{
	const int width = lum.width(), height = lum.height();
	const auto& w = Weights();
	const ptrdiff_t pixStride = lum.pixelStride();

	// The weights are symmetric, so the two samples of each pair of taps are added before weighting. The sums
	// stay below 65281 and so are exact in 16 bits. `at(i)` is the sample under tap i; for blurred8 it points to
	// the samples of eight neighbouring pixels, which are blurred at once.
	auto blurred = [&w](auto at) {
		uint16_t sum = static_cast<uint16_t>(w[RADIUS] * at(RADIUS));
		for (int i = 0; i < RADIUS; ++i) sum = static_cast<uint16_t>(sum + w[i] * (at(i) + at(TAPS - 1 - i)));
		return static_cast<uint8_t>((sum + 128) >> 8);
	};
	auto blurred8 = [&w](auto at) {
		U16x8 sum = Load8(at(RADIUS)) * w[RADIUS];
		for (int i = 0; i < RADIUS; ++i) sum += (Load8(at(i)) + Load8(at(TAPS - 1 - i))) * w[i];
		return (sum + 128) >> 8;
	};

	// Horizontal pass into `blurX`: each row padded by repeating its end pixels.
	std::vector<uint8_t, Detail::DefaultInitAllocator<uint8_t>> blurX(static_cast<size_t>(width) * height);
	std::vector<uint8_t> padded(width + 2 * RADIUS);
	for (int y = 0; y < height; ++y) {
		const uint8_t* src = lum.data(0, y);
		for (int x = 0; x < width + 2 * RADIUS; ++x) padded[x] = src[std::clamp(x - RADIUS, 0, width - 1) * pixStride];
		const uint8_t* p = padded.data();
		uint8_t* row = blurX.data() + static_cast<size_t>(y) * width;
		int x = 0;
		for (; x + 8 <= width; x += 8) Store8(row + x, blurred8([p, x](int i) { return p + x + i; }));
		for (; x < width; ++x) row[x] = blurred([p, x](int i) { return p[x + i]; });
	}

	// Vertical pass over the rows of `blurX` (the image's first and last rows repeated past its ends) into
	// `blur`, then the mask applied: out = in + 3 (in - blur) / 2.
	LumImage out(width, height, false);
	std::vector<uint8_t> blur(width);
	for (int y = 0; y < height; ++y) {
		std::array<const uint8_t*, TAPS> rows;
		for (int i = 0; i < TAPS; ++i)
			rows[i] = blurX.data() + static_cast<size_t>(std::clamp(y + i - RADIUS, 0, height - 1)) * width;
		int x = 0;
		for (; x + 8 <= width; x += 8) Store8(blur.data() + x, blurred8([&rows, x](int i) { return rows[i] + x; }));
		for (; x < width; ++x) blur[x] = blurred([&rows, x](int i) { return rows[i][x]; });

		const uint8_t* src = lum.data(0, y);
		uint8_t* dst = out.data() + static_cast<size_t>(y) * width;
		x = 0;
		if (pixStride == 1) {
			for (; x + 8 <= width; x += 8) {
				const I16x8 in = reinterpret_cast<I16x8>(Load8(src + x));
				const I16x8 d = 3 * (in - reinterpret_cast<I16x8>(Load8(blur.data() + x)));
				const I16x8 v = in + ((d - (d >> 15)) >> 1); // d / 2, rounded toward zero
				Store8(dst + x, reinterpret_cast<U16x8>(ClampToByte(v)));
			}
		}
		for (; x < width; ++x) {
			const int in = src[x * pixStride];
			dst[x] = static_cast<uint8_t>(std::clamp(in + (3 * (in - blur[x])) / 2, 0, 255));
		}
	}
	return out;
}

} // namespace Symbra
