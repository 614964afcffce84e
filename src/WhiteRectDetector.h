#pragma once

#include "ResultPoint.h"

namespace Symbra {

class BitMatrix;

/// Grows a rectangle from a start point until all four of its sides run through white pixels only,
/// then finds the black pixel nearest to each of its corners. On success p0 lies near the top-left,
/// p1 near the bottom-left, p2 near the top-right and p3 near the bottom-right corner of the enclosed
/// region (each moved one pixel inward); on failure the outputs are unspecified.
bool DetectWhiteRect(const BitMatrix& image, int startSize, int x, int y, ResultPoint& p0, ResultPoint& p1,
					 ResultPoint& p2, ResultPoint& p3);

/// The same from the image centre with a start size of 10.
bool DetectWhiteRect(const BitMatrix& image, ResultPoint& p0, ResultPoint& p1, ResultPoint& p2, ResultPoint& p3);

} // namespace Symbra
