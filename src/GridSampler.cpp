#include "GridSampler.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Symbra {

namespace {

bool IsInside(const BitMatrix& image, PointF p)
{
	// Written so that NaN fails.
	return 0 <= p.x && p.x < image.width() && 0 <= p.y && p.y < image.height();
}

// Truncation toward zero that stays defined for values outside the int range (and NaN).
int ToInt(double v)
{
	if (!(v > std::numeric_limits<int>::min())) return std::isnan(v) ? 0 : std::numeric_limits<int>::min();
	if (!(v < std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
	return static_cast<int>(v);
}

} // namespace

DetectorResult SampleGrid(const BitMatrix& image, int width, int height, const std::vector<ROI>& rois)
{
	if (width <= 0 || height <= 0) return {};

	for (const auto& roi : rois) {
		if (!roi.toPixel.isValid()) return {};
		// Modules outside the grid cannot be stored.
		if (roi.xBegin < 0 || roi.xBegin > roi.xEnd || roi.xEnd > width || roi.yBegin < 0 || roi.yBegin > roi.yEnd ||
			roi.yEnd > height)
			return {};
		// Reject hopeless candidates before allocating: the centres of the corner modules must project
		// into the image.
		const PointF cornerModules[] = {{roi.xBegin + 0.5, roi.yBegin + 0.5},
										{roi.xEnd - 0.5, roi.yBegin + 0.5},
										{roi.xEnd - 0.5, roi.yEnd - 0.5},
										{roi.xBegin + 0.5, roi.yEnd - 0.5}};
		for (auto p : cornerModules)
			if (!IsInside(image, roi.toPixel(p))) return {};
	}

	BitMatrix res(width, height);
	for (const auto& roi : rois) {
		for (int y = roi.yBegin; y < roi.yEnd; ++y) {
			for (int x = roi.xBegin; x < roi.xEnd; ++x) {
				auto p = roi.toPixel(PointF{x + 0.5, y + 0.5});
				if (!IsInside(image, p)) return {};
				// Assign both colours so that a later ROI really replaces what an earlier one sampled.
				res.set(x, y, image.get(static_cast<int>(p.x), static_cast<int>(p.y)));
			}
		}
	}

	CornerQuad corners;
	const PointI gridCorners[] = {{0, 0}, {width, 0}, {width, height}, {0, height}};
	for (int i = 0; i < 4; ++i) {
		const PointI g = gridCorners[i];
		for (const auto& roi : rois) {
			if (roi.xBegin <= g.x && g.x <= roi.xEnd && roi.yBegin <= g.y && g.y <= roi.yEnd) {
				auto p = roi.toPixel(PointF(g)) + PointF(0.5, 0.5);
				// Under a steep perspective a grid corner can project far outside the image even though every
				// module centre lies inside it. Keeping positions within one image size around the image
				// keeps later arithmetic on them (scaling to the full image, centres) in range.
				corners[i] = {std::clamp(ToInt(p.x), -image.width(), 2 * image.width()),
							  std::clamp(ToInt(p.y), -image.height(), 2 * image.height())};
				break;
			}
		}
	}

	return DetectorResult(std::move(res), std::move(corners));
}

DetectorResult SampleGrid(const BitMatrix& image, int width, int height, const PerspectiveTransform& toPixel)
{
	return SampleGrid(image, width, height, std::vector<ROI>{{0, width, 0, height, toPixel}});
}

} // namespace Symbra
