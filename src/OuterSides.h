#pragma once

// Fitting the outer sides of a matrix symbol whose grid is roughly known: rays cast from the quiet zone
// inward across a side give its line, walks along a timing row give the row's end. Far-reaching geometry
// from the whole symbol rather than from a small finder pattern.

#include "Point.h"
#include "RegressionLine.h"

#include <optional>

namespace Symbra {

class BitMatrix;
class PerspectiveTransform;

/// Where the ray from a to b first meets a dark pixel (between the last light and the first dark sample);
/// nothing when it starts on a dark pixel, leaves the image or meets nothing dark.
std::optional<PointF> FirstDark(const BitMatrix& image, PointF a, PointF b);

/// The line of one outer side of a symbol from rays cast inward across it, every half module from module
/// position `from` to `to`, starting `out` modules outside along `inward` and going 2 * out modules deep.
/// The line is fitted to the outer envelope of the hits: light modules on the side let rays run deeper.
std::optional<RegressionLine> FitSide(const BitMatrix& image, const PerspectiveTransform& mod2Pix, PointF from,
									  PointF to, PointF inward, double out, double moduleSize);

/// The unit direction of line pointing to the side of `towards`.
PointF AlongLine(const RegressionLine& line, PointF towards);

/// The end of a timing row (no light run longer than a module): walking from start along edge (towards the
/// side of `towards`) the point just past the last dark pixel before a light gap of more than 1.75 modules.
/// darkRuns, if given, receives the number of dark runs passed.
std::optional<PointF> RowEnd(const BitMatrix& image, const RegressionLine& edge, PointF start, PointF towards,
							 double moduleSize, double maxLen, int* darkRuns = nullptr);

} // namespace Symbra
