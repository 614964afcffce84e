#pragma once

#include "Point.h"
#include "Quadrilateral.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace Symbra {

class BitMatrix;
class ImageView;

namespace MaxiCode {

/// A bullseye found in the grey image: its centre and the outer diameter of its rings in pixels.
struct GreyBullseye {
	PointF centre;
	double diameter;
};

/// Up to `maxCount` bullseyes found in the grey image itself, where the binarizer lost them (blur, glare, a
/// washed-out part of the rings): on every second row, a run of 11 alternating grey extremes spaced as the
/// rings and the centre, confirmed by the column through its centre.
std::vector<GreyBullseye> FindGreyBullseyes(const ImageView& luminance, int maxCount);

/// Finds a symbol turned by any angle, and seen at a moderate slant, around a bullseye found in `bits` (the black
/// matrix of `luminance`) near `centre` with rings about `diameter` pixels across. The orientation comes from
/// the orientation modules around the bullseye, the scale and slant from the rings' ellipse, and the fit is
/// refined on the contrast of the whole module grid; where that gives no symbol, the fit is made again with a bend
/// along one image direction (a label on a curved surface). Rings too blurred for clean edges are measured
/// between their grey extremes. Candidate samplings of the 30 x 33 grid (black = 1), each
/// with the doubt of each module (row by row, 0 ... 255, high for those sampled close to their threshold), are
/// handed to `accept` until it
/// returns true (at most a few dozen); returns the symbol's corners in the image for the accepted one (top-left,
/// top-right, bottom-right, bottom-left of the upright symbol), nothing otherwise.
std::optional<CornerQuad> DetectTurned(const ImageView& luminance, const BitMatrix& bits, PointF centre,
									   double diameter,
									   const std::function<bool(const BitMatrix&, std::span<const uint8_t>)>& accept);

} // namespace MaxiCode
} // namespace Symbra
