#pragma once

#include "Image.h"
#include "ImageView.h"
#include "ReaderOptions.h"

#include <vector>

namespace Symbra {

/// Returns the 8-bit luminance view to binarize for `view`. Packed luminance input and every input for the
/// threshold binarizers are returned unchanged (no copy); other layouts are converted into `lum` with the
/// integer weights (306 R + 601 G + 117 B + 512) >> 10 and the view of `lum` is returned.
/// Throws std::invalid_argument "Invalid image format" for format None or a format whose channel indices do not
/// lie inside its pixel.
ImageView SetupLumImageView(ImageView view, LumImage& lum, const ReaderOptions& options);

/// The downscale pyramid of a luminance view: layer 0 is the view itself, each further layer the previous one
/// reduced by `factor` (2, 3 or 4) with rounded block averages.
class LumImagePyramid {
	std::vector<LumImage> buffers;

	template<int N>
	void addLayer();

public:
	std::vector<ImageView> layers;

	/// Adds layers while the last one's larger side exceeds `threshold` (none when it is <= 0) and its smaller side
	/// is at least `factor`. Throws std::invalid_argument "Invalid ReaderOptions::downscaleFactor" for a factor
	/// below 2, or outside 2-4 once a layer has to be added.
	LumImagePyramid(const ImageView& iv, int threshold, int factor);

	/// Appends the last layer reduced by `factor`; throws for a factor outside 2-4.
	void addLayer(int factor);
};

} // namespace Symbra
