#pragma once

// The image loader of the tests, the benchmarks and the tool is libSymbraImageIO; the tests keep their short
// names for it.

#include "ImageIO.h"

namespace Symbra::Support {

using ImageIO::DecodeImage;
using ImageIO::LoadedImage;
using ImageIO::LoadImage;
using ImageIO::MAX_IMAGE_PIXELS;
using ImageIO::MAX_IMAGE_SIDE;

} // namespace Symbra::Support
