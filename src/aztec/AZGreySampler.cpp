#include "aztec/AZGreySampler.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace Symbra::Aztec {

std::optional<GreyModules> SampleGreyModules(const ImageView& lum, const std::function<PointF(PointF)>& toPixel,
											 PointF first, int n, int radius, bool inverted, bool cut)
{
	if (n <= 0 || n > 200 || radius <= 0 || !toPixel || !lum.data() || lum.width() <= 0 || lum.height() <= 0) return {};
	constexpr int SATURATED = 250;
	const int channel = GreenIndex(lum.format());
	std::vector<int> value(static_cast<size_t>(n) * n);
	for (int y = 0; y < n; ++y)
		for (int x = 0; x < n; ++x) {
			// The centre of the module counts twice, four points a quarter module away from it once each.
			static constexpr double OFFSETS[][2] = {{0, 0}, {0, 0}, {-0.25, 0}, {0.25, 0}, {0, -0.25}, {0, 0.25}};
			int sum = 0;
			for (const auto& o : OFFSETS) {
				const PointF p = toPixel(PointF(first.x + x + o[0], first.y + y + o[1]));
				if (!(p.x >= 0 && p.y >= 0 && p.x < lum.width() && p.y < lum.height())) {
					if (!cut) return {};
					sum = -6; // outside
					break;
				}
				sum += lum.data(static_cast<int>(p.x), static_cast<int>(p.y))[channel];
			}
			value[static_cast<size_t>(y) * n + x] = sum / 6;
		}

	GreyModules res{BitMatrix(n, n), BitMatrix(n, n)};
	for (int y = 0; y < n; ++y)
		for (int x = 0; x < n; ++x) {
			const int v = value[static_cast<size_t>(y) * n + x];
			bool dark = false;
			if (v < 0 || v >= SATURATED) { // outside the image or washed out: nothing to tell, taken as light
				res.unreliable.set(x, y);
			} else {
				const int x0 = std::max(0, x - radius), x1 = std::min(n, x + radius + 1);
				const int y0 = std::max(0, y - radius), y1 = std::min(n, y + radius + 1);
				int s = 0, lo = 255, hi = 0;
				int count = 0;
				for (int yy = y0; yy < y1; ++yy)
					for (int xx = x0; xx < x1; ++xx) {
						const int u = value[static_cast<size_t>(yy) * n + xx];
						if (u < 0) continue;
						s += u;
						++count;
						lo = std::min(lo, u);
						hi = std::max(hi, u);
					}
				dark = v * count < s;
				// Within a few grey levels of the threshold (a fifth of the window's contrast, at most 12 levels)
				// the colour is a guess: a module in the glow of a bright spot, or blurred into its neighbours.
				const int margin = std::min(12, (hi - lo) / 5);
				if (std::abs(v * count - s) < margin * count) res.unreliable.set(x, y);
			}
			if (dark != inverted) res.bits.set(x, y);
		}
	return res;
}

} // namespace Symbra::Aztec
