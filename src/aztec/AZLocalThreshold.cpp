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

	// Row by row: the sums of each column over the window's rows (and over the 3 rows of the mean), kept up
	// to date as the window moves down, then their running sums along the row. Memory grows with the width
	// only. Green channel, as the binarizers read it.
	const int channel = GreenIndex(lum.format());
	const ptrdiff_t step = lum.pixelStride();
	auto row = [&](int y) { return lum.data(0, y) + channel; };
	std::vector<int> window(width, 0), near(width, 0);
	// Running sums along the row, unsigned so that they may wrap around: every window sum taken as a difference
	// of two of them is below 2^32 and comes out exact.
	std::vector<uint32_t> windowRun(width + 1, 0), nearRun(width + 1, 0);
	auto addRow = [&](std::vector<int>& sums, int y, int sign) {
		const uint8_t* p = row(y);
		for (int x = 0; x < width; ++x, p += step) sums[x] += sign * *p;
	};
	for (int y = 0; y < std::min(height, radius); ++y) addRow(window, y, 1);
	addRow(near, 0, 1);

	const uint8_t darkValue = inverted ? BitMatrix::UNSET_V : BitMatrix::SET_V;
	const uint8_t lightValue = inverted ? BitMatrix::SET_V : BitMatrix::UNSET_V;
	BitMatrix res(width, height);
	for (int y = 0; y < height; ++y) {
		// the window's rows are max(0, y - radius) .. min(height - 1, y + radius), the mean's y - 1 .. y + 1
		if (y + radius < height) addRow(window, y + radius, 1);
		if (y - radius - 1 >= 0) addRow(window, y - radius - 1, -1);
		if (y + 1 < height) addRow(near, y + 1, 1);
		if (y - 2 >= 0) addRow(near, y - 2, -1);
		for (int x = 0; x < width; ++x) {
			windowRun[x + 1] = windowRun[x] + static_cast<uint32_t>(window[x]);
			nearRun[x + 1] = nearRun[x] + static_cast<uint32_t>(near[x]);
		}
		const int windowRows = std::min(height, y + radius + 1) - std::max(0, y - radius);
		const int nearRows = std::min(height, y + 2) - std::max(0, y - 1);
		uint8_t* out = res.row(y).begin();
		// s / sn < m / wn - offset, in 64 bits near the borders where the window is cut
		auto edgePixel = [&](int x) {
			const int sx0 = std::max(0, x - 1), sx1 = std::min(width, x + 2);
			const int wx0 = std::max(0, x - radius), wx1 = std::min(width, x + radius + 1);
			const int64_t sn = (sx1 - sx0) * nearRows, wn = (wx1 - wx0) * windowRows;
			const int64_t s = nearRun[sx1] - nearRun[sx0], m = windowRun[wx1] - windowRun[wx0];
			out[x] = s * wn < (m - offset * wn) * sn ? darkValue : lightValue;
		};
		// Inside, both windows are whole and the products stay within 32 bits for windows of up to 63 x 63
		// pixels: a plain loop the compiler vectorises.
		const int inFrom = std::min(width, radius), inTo = std::max(inFrom, width - radius - 1);
		for (int x = 0; x < inFrom; ++x) edgePixel(x);
		if (radius <= 31) {
			const int32_t sn = 3 * nearRows, wn = (2 * radius + 1) * windowRows, offsetN = offset * wn;
			const uint32_t* __restrict nr = nearRun.data();
			const uint32_t* __restrict wr = windowRun.data();
			for (int x = inFrom; x < inTo; ++x) {
				const auto s = static_cast<int32_t>(nr[x + 2] - nr[x - 1]);
				const auto m = static_cast<int32_t>(wr[x + radius + 1] - wr[x - radius]);
				out[x] = s * wn < (m - offsetN) * sn ? darkValue : lightValue;
			}
		} else {
			for (int x = inFrom; x < inTo; ++x) edgePixel(x);
		}
		for (int x = inTo; x < width; ++x) edgePixel(x);
	}
	return res;
}

} // namespace Symbra::Aztec
