#pragma once

#include "Image.h"
#include "ImageView.h"

namespace Symbra {

/// `lum` with its fine detail amplified: out = in + 1.5 (in - G(in)), G a Gaussian blur of standard deviation
/// 2 pixels, clamped to 0..255 (an unsharp mask). A symbol blurred so much that its single modules fade into
/// their neighbours' grey gets them back far enough for a local threshold to see them again. Cost: about 30
/// additions and multiplications per pixel in vectorisable loops; memory: two images of the input's size.
LumImage UnsharpMasked(const ImageView& lum);

} // namespace Symbra
