#include "aztec/AZLocalThreshold.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Symbra::Aztec {

BitMatrix LocalThresholdMatrix(const ImageView& lum, int radius, int offset, bool inverted)
{
	const int width = lum.width(), height = lum.height();
	if (!lum.data() || width <= 0 || height <= 0 || radius < 1) return {};

	// Summed-area table of the green channel (as the binarizers read it). Sums of windows are differences of
	// four entries; unsigned arithmetic keeps them exact as long as a window's true sum fits in 32 bits.
	const int channel = GreenIndex(lum.format());
	const size_t w1 = static_cast<size_t>(width) + 1;
	std::vector<uint32_t> table(w1 * (height + 1), 0);
	for (int y = 0; y < height; ++y) {
		uint32_t rowSum = 0;
		const uint8_t* p = lum.data(0, y) + channel;
		const ptrdiff_t step = lum.pixelStride();
		for (int x = 0; x < width; ++x, p += step) {
			rowSum += *p;
			table[(y + 1) * w1 + x + 1] = table[y * w1 + x + 1] + rowSum;
		}
	}
	auto boxSum = [&](int x0, int y0, int x1, int y1) { // [x0, x1) x [y0, y1)
		return table[y1 * w1 + x1] - table[y0 * w1 + x1] - table[y1 * w1 + x0] + table[y0 * w1 + x0];
	};

	BitMatrix res(width, height);
	for (int y = 0; y < height; ++y) {
		const int sy0 = std::max(0, y - 1), sy1 = std::min(height, y + 2);
		const int wy0 = std::max(0, y - radius), wy1 = std::min(height, y + radius + 1);
		for (int x = 0; x < width; ++x) {
			const int sx0 = std::max(0, x - 1), sx1 = std::min(width, x + 2);
			const int wx0 = std::max(0, x - radius), wx1 = std::min(width, x + radius + 1);
			const int64_t sn = (sx1 - sx0) * (sy1 - sy0), wn = (wx1 - wx0) * (wy1 - wy0);
			const int64_t s = boxSum(sx0, sy0, sx1, sy1), m = boxSum(wx0, wy0, wx1, wy1);
			// s / sn < m / wn - offset
			const bool dark = s * wn < (m - offset * wn) * sn;
			if (dark != inverted) res.set(x, y);
		}
	}
	return res;
}

} // namespace Symbra::Aztec
