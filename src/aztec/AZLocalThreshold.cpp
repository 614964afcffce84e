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
	std::vector<int64_t> windowRun(width + 1, 0), nearRun(width + 1, 0);
	auto addRow = [&](std::vector<int>& sums, int y, int sign) {
		const uint8_t* p = row(y);
		for (int x = 0; x < width; ++x, p += step) sums[x] += sign * *p;
	};
	for (int y = 0; y < std::min(height, radius); ++y) addRow(window, y, 1);
	addRow(near, 0, 1);

	BitMatrix res(width, height);
	for (int y = 0; y < height; ++y) {
		// the window's rows are max(0, y - radius) .. min(height - 1, y + radius), the mean's y - 1 .. y + 1
		if (y + radius < height) addRow(window, y + radius, 1);
		if (y - radius - 1 >= 0) addRow(window, y - radius - 1, -1);
		if (y + 1 < height) addRow(near, y + 1, 1);
		if (y - 2 >= 0) addRow(near, y - 2, -1);
		for (int x = 0; x < width; ++x) {
			windowRun[x + 1] = windowRun[x] + window[x];
			nearRun[x + 1] = nearRun[x] + near[x];
		}
		const int windowRows = std::min(height, y + radius + 1) - std::max(0, y - radius);
		const int nearRows = std::min(height, y + 2) - std::max(0, y - 1);
		for (int x = 0; x < width; ++x) {
			const int sx0 = std::max(0, x - 1), sx1 = std::min(width, x + 2);
			const int wx0 = std::max(0, x - radius), wx1 = std::min(width, x + radius + 1);
			const int64_t sn = (sx1 - sx0) * nearRows, wn = (wx1 - wx0) * windowRows;
			const int64_t s = nearRun[sx1] - nearRun[sx0], m = windowRun[wx1] - windowRun[wx0];
			// s / sn < m / wn - offset
			const bool dark = s * wn < (m - offset * wn) * sn;
			if (dark != inverted) res.set(x, y);
		}
	}
	return res;
}

} // namespace Symbra::Aztec
