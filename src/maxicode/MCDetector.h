#pragma once

#include "Point.h"
#include "Quadrilateral.h"

#include <functional>
#include <optional>

namespace Symbra {

class BitMatrix;
class ImageView;

namespace MaxiCode {

/// Finds a symbol turned by any angle, and seen at a moderate slant, around a bullseye found in `bits` (the black
/// matrix of `luminance`) near `centre` with rings about `diameter` pixels across. The orientation comes from
/// the orientation modules around the bullseye, the scale and slant from the rings' ellipse, and the fit is
/// refined on the contrast of the whole module grid. Candidate samplings of the 30 x 33 grid (black = 1) are
/// handed to `accept` until it returns true (at most a few dozen); returns the symbol's corners in the image for
/// the accepted one (top-left, top-right, bottom-right, bottom-left of the upright symbol), nothing otherwise.
std::optional<CornerQuad> DetectTurned(const ImageView& luminance, const BitMatrix& bits, PointF centre,
									   double diameter, const std::function<bool(const BitMatrix&)>& accept);

} // namespace MaxiCode
} // namespace Symbra
