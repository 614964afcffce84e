#include "GreyModules.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>

namespace Symbra {

BitMatrix ThresholdModuleGreys(const std::vector<int>& value, int width, int height, int radius, bool inverted,
							   BitMatrix* unreliable)
{
	if (width <= 0 || height <= 0 || radius < 0 || value.size() != static_cast<size_t>(width) * height) return {};
	constexpr int SATURATED = 250;
	// Summed-area table of the module values.
	const int w = width + 1;
	std::vector<int> table(static_cast<size_t>(w) * (height + 1), 0);
	auto at = [&table, w](int x, int y) -> int& { return table[static_cast<size_t>(y) * w + x]; };
	for (int y = 0; y < height; ++y)
		for (int x = 0; x < width; ++x)
			at(x + 1, y + 1) = at(x, y + 1) + at(x + 1, y) - at(x, y) + value[static_cast<size_t>(y) * width + x];

	BitMatrix res(width, height);
	if (unreliable) *unreliable = BitMatrix(width, height);
	for (int y = 0; y < height; ++y)
		for (int x = 0; x < width; ++x) {
			const int v = value[static_cast<size_t>(y) * width + x];
			bool dark = false;
			if (v >= SATURATED) { // washed out: nothing to tell, taken as light
				if (unreliable) unreliable->set(x, y);
			} else {
				const int x0 = std::max(0, x - radius), x1 = std::min(width, x + radius + 1);
				const int y0 = std::max(0, y - radius), y1 = std::min(height, y + radius + 1);
				const int s = at(x1, y1) - at(x0, y1) - at(x1, y0) + at(x0, y0);
				const int n = (x1 - x0) * (y1 - y0);
				dark = v * n < s;
				// Within a few grey levels of the threshold (a module in the glow of a bright spot, or blurred
				// into its neighbours) the colour is a guess as well.
				if (unreliable && std::abs(v * n - s) < 12 * n) unreliable->set(x, y);
			}
			if (dark != inverted) res.set(x, y);
		}
	return res;
}

} // namespace Symbra
