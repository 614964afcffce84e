#pragma once

#include "BitMatrix.h"
#include "ImageView.h"

namespace Symbra::Aztec {

/// A black matrix of `lum` in which a pixel is dark when its 3 x 3 mean lies more than `offset` grey levels
/// below the mean of the (2 radius + 1) square window around it (light when `inverted`). It keeps the
/// modules under a bright spot or glare, where the light changes little over a few modules but the contrast
/// falls below what a block binarizer takes for a symbol. Empty for an empty view or a radius below 1.
BitMatrix LocalThresholdMatrix(const ImageView& lum, int radius, int offset, bool inverted);

} // namespace Symbra::Aztec
