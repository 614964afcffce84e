#pragma once

#include "Image.h"
#include "ImageView.h"

namespace Symbra {

/// `lum` at twice its width and height: pixel (2x, 2y) of the result is pixel (x, y) of the input and the
/// pixels between are cubic (Catmull-Rom) interpolations of their four neighbours along the row, then along
/// the column, clamped to 0..255. A symbol whose modules are only one and a half or two pixels wide, turned
/// off the pixel grid, mixes each module with its neighbours in almost every pixel; at twice the size the
/// binarizer and the detectors see whole modules again. A point (x, y) of the result lies at (x / 2, y / 2)
/// in the input. Cost: a few additions per output pixel; memory: the result, four times the input's pixels.
LumImage Enlarged(const ImageView& lum);

} // namespace Symbra
