#pragma once

// Helpers shared by the QR Code, Micro QR Code and rMQR Code detectors (QRDetector.cpp, QRMicroDetector.cpp,
// QRRectMicroDetector.cpp); the finder pattern search and grouping is in QRFinderPatterns.cpp.

#include "BitMatrix.h"
#include "DetectorResult.h"
#include "OuterSides.h"
#include "Pattern.h"
#include "Point.h"
#include "Quadrilateral.h"

#include <array>
#include <numeric>
#include <optional>

namespace Symbra::QRCode {

/// The five runs of a finder pattern crossed through its centre.
using FinderRuns = std::array<PatternType, 5>;

inline PatternView ViewOf(const PatternType* data, int n) { return {data, n, data, data + n}; }

/// The sum of the runs.
template<typename ARRAY>
int Sum(const ARRAY& a)
{
	return std::accumulate(a.begin(), a.end(), 0);
}

/// Points computed from image content (line intersections, extrapolations) may be far off or not finite;
/// only those within a generous margin around the image are turned into integer pixel positions.
bool IsNearImage(const BitMatrix& image, PointF p);

inline bool IsBlack(const BitMatrix& image, PointF p) { return image.isIn(p) && image.get(PointI(p)); }

inline bool IsWhite(const BitMatrix& image, PointF p) { return image.isIn(p) && !image.get(PointI(p)); }

/// The corners renumbered so that corner n comes first.
template<typename P>
Quadrilateral<P> RotatedCorners(const Quadrilateral<P>& q, int n)
{
	Quadrilateral<P> res;
	for (int i = 0; i < 4; ++i) res[i] = q[(i + n) % 4];
	return res;
}

/// The corners of the middle of a finder pattern's black ring (module positions 0.5 and 6.5 of its 7 x 7), fitted
/// to the ring's edges. With `fallback`, where a scratch or a spot breaks those edges, the square (turned in steps
/// of 3 degrees, 0.7 to 1.05 times the pattern's extent) whose 7 x 7 modules the black matrix matches best, if at
/// least 40 of the 49 match.
std::optional<QuadrilateralF> FinderRingCorners(const BitMatrix& image, const ConcentricPattern& fp, bool fallback);

/// The centre of an alignment pattern (or rMQR sub-finder) near estimate, trying the estimate and eight
/// positions around it.
std::optional<PointF> FindAlignmentPattern(const BitMatrix& image, int moduleSize, PointF estimate);

/// The width x height module grid of an upright symbol sampled at moduleSize pixels per module from (left, top);
/// an empty result when the grid would leave the image.
DetectorResult DeflateChecked(const BitMatrix& image, int width, int height, float top, float left, float moduleSize,
							  CornerQuad corners);

} // namespace Symbra::QRCode
