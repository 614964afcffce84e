#pragma once

#include "BitMatrix.h"
#include "DetectorResult.h"
#include "PerspectiveTransform.h"

#include <vector>

namespace Symbra {

/// A rectangle of modules, xBegin <= x < xEnd and yBegin <= y < yEnd, with the transform from module
/// coordinates to image pixels that is valid inside it.
struct ROI {
	int xBegin, xEnd, yBegin, yEnd;
	PerspectiveTransform toPixel;
};

/// Samples a width x height module grid out of image, one pixel at the projected centre of each
/// module, and reports the grid's corners in the image. Later ROIs overwrite earlier ones where they
/// overlap. Returns an empty DetectorResult if the size is not positive, a transform is invalid, an
/// ROI does not lie within the grid, or a sampled point falls outside the image.
DetectorResult SampleGrid(const BitMatrix& image, int width, int height, const std::vector<ROI>& rois);

/// The same with one transform for the whole grid.
DetectorResult SampleGrid(const BitMatrix& image, int width, int height, const PerspectiveTransform& toPixel);

} // namespace Symbra
