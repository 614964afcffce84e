#pragma once

#include "Image.h"
#include "ImageView.h"

namespace Symbra {

/// `lum` with its fine detail amplified: out = in + 1.5 (in - G(in)), G a Gaussian blur of standard deviation
/// 2 pixels, clamped to 0..255 (an unsharp mask). A symbol blurred so much that its single modules fade into
/// their neighbours' grey gets them back far enough for a local threshold to see them again. Cost: about 30
/// additions and multiplications per pixel in vectorisable loops; memory: two images of the input's size.
LumImage UnsharpMasked(const ImageView& lum);

/// The fine detail of `lum`: the mean absolute response to a 3 x 3 kernel that cancels flat areas, linear
/// gradients and straight edges (1 -2 1 / -2 4 -2 / 1 -2 1), scaled so that Gaussian pixel noise of standard
/// deviation s scores s. Pixel noise and sharp structures of a few pixels (small modules, the corners of larger
/// ones) raise it; blur lowers it: a strongly blurred image scores below 1. Every second row is measured; 0 for
/// images of fewer than 3 x 3 pixels.
double FineDetail(const ImageView& lum);

} // namespace Symbra
