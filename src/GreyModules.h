#pragma once

#include "BitMatrix.h"
#include "ImageView.h"
#include "Point.h"

#include <vector>

namespace Symbra {

/// The grey level of the module whose centre `toPixel` maps into the image (`channel` of each pixel): its centre
/// counting twice, four points a quarter module away from it once each; -1 when a point lies outside the image.
/// `toPixel` takes module coordinates (centre at `centre`) to pixels.
template<typename ToPixel>
int ModuleGrey(const ImageView& lum, int channel, const ToPixel& toPixel, PointF centre)
{
	static constexpr double OFFSETS[][2] = {{0, 0}, {0, 0}, {-0.25, 0}, {0.25, 0}, {0, -0.25}, {0, 0.25}};
	int sum = 0;
	for (const auto& o : OFFSETS) {
		const PointF p = toPixel(PointF(centre.x + o[0], centre.y + o[1]));
		if (!(p.x >= 0 && p.y >= 0 && p.x < lum.width() && p.y < lum.height())) return -1;
		sum += lum.data(static_cast<int>(p.x), static_cast<int>(p.y))[channel];
	}
	return sum / 6;
}

/// Modules from their grey levels `value` (width x height, row by row, 0-255): dark where darker than the mean
/// of the (2 radius + 1) square window of modules around (light when `inverted`); the light falling on a symbol,
/// and a bright spot's glow, change little over a few modules, which are about half dark. `unreliable` (if not
/// null) is set where the module is washed out (taken as light) or within a few grey levels of its threshold.
BitMatrix ThresholdModuleGreys(const std::vector<int>& value, int width, int height, int radius, bool inverted,
							   BitMatrix* unreliable);

} // namespace Symbra
