#pragma once

#include "BitMatrix.h"
#include "ImageView.h"
#include "Point.h"

#include <functional>
#include <optional>

namespace Symbra::Aztec {

/// Modules read from the grey levels of the image rather than from its black matrix.
struct GreyModules {
	BitMatrix bits;       ///< set where the module is dark
	BitMatrix unreliable; ///< set where the grey level is too close to the threshold (or washed out) to tell
};

/// Samples the n x n modules whose centres in the coordinates of `toPixel` are first + (i, j), i, j = 0 .. n - 1,
/// from the grey levels of `lum` (the centre and four points a quarter module around it). A module is dark
/// when it is darker than the mean of the (2 radius + 1) square window of modules around it (light when
/// `inverted`): the light falling on a symbol, and a bright spot's glow, change little over a few modules,
/// which are about half dark. Nothing when a sample point lies outside the image, unless `cut`: then such
/// modules are light and unreliable and take no part in their neighbours' thresholds.
std::optional<GreyModules> SampleGreyModules(const ImageView& lum, const std::function<PointF(PointF)>& toPixel,
											 PointF first, int n, int radius, bool inverted, bool cut = false);

} // namespace Symbra::Aztec
