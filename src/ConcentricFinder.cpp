/*
 * Refines the centre and finds the corners of concentric patterns by following the edges of their
 * rings. WalkRing does the tracing and hands each pixel to a visitor: CenterOfRing averages these
 * pixels, while TraceRingPoints collects them in walk order for the square fit.
 * FinetuneConcentricPatternCenter combines the ring, square and line methods, going on to the next
 * when one fails. Failure is reported as an empty optional throughout.
 */
#include "ConcentricFinder.h"

#include "RegressionLine.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace Symbra {

namespace {

bool IsBlackAt(const BitMatrix& image, PointF p)
{
	return image.isIn(p) && image.get(static_cast<int>(p.x), static_cast<int>(p.y));
}

// Walks along the edge of ring nth around center (the inner edge for inner), calling visit with every
// pixel position, until the walk is back at its start. Fails if the walk leaves range, runs into the
// centre, takes more than 8 * range steps or, with needRound, did not go round center in all eight
// directions.
template<typename VISIT>
bool WalkRing(const BitMatrix& image, PointI center, int range, int nth, bool inner, bool needRound, VISIT&& visit)
{
	BitMatrixCursorI cur(image, center, {0, 1});
	if (!cur.stepToEdge(nth, range, inner)) return false;
	// The cursor came down from center and now faces left. Without inner it stands just past the
	// edge, which lies above it, on its right; with inner it stopped just before the edge, which
	// lies below, on its left.
	cur.turnRight();
	const Direction edgeSide = inner ? TurnLeft : TurnRight;
	const PointI start = cur.pos;
	uint32_t neighbourMask = 0;
	int n = 0;

	do {
		visit(cur.pos);
		++n;

		// Record in which of the eight directions around center this pixel lies.
		auto d = cur.pos - center;
		// Integer division leaves a nonzero sign only for a component as large as m: d = (5, -3)
		// gives sx 1, sy 0 and bit 5, while (4, 4) gives bit 8. Steps are single and axis-aligned,
		// so a walk round center cannot skip the exact diagonals.
		int m = maxAbsComponent(d);
		int sx = m ? d.x / m : 0, sy = m ? d.y / m : 0;
		neighbourMask |= 1u << (4 + sx + 3 * sy);

		if (!cur.stepAlongEdge(edgeSide)) return false;
		if (maxAbsComponent(cur.pos - center) > range || cur.pos == center || n > 8 * range) return false;
	} while (cur.pos != start);

	// All bits but bit 4, which stands for center itself.
	return !needRound || neighbourMask == 0b111101111;
}

std::optional<std::vector<PointF>> TraceRingPoints(const BitMatrix& image, PointF center, int range, int nth,
												   bool backup)
{
	std::vector<PointF> points;
	points.reserve(static_cast<size_t>(std::clamp(range, 0, 1 << 20)) * 4);
	if (!WalkRing(image, PointI(center), range, nth, backup, true, [&](PointI p) { points.push_back(centered(p)); }))
		return {};
	return points;
}

std::optional<QuadrilateralF> FitQuadToRingPoints(std::vector<PointF>& points, PointF center)
{
	const int n = static_cast<int>(points.size());
	if (n < 8) // a closed walk round all eight directions has at least 8 points
		return {};

	auto closerToCenter = [center](PointF a, PointF b) { return distance(a, center) < distance(b, center); };
	// Makes the point farthest from center the first corner while keeping the walk order, on which
	// the index ranges below rely.
	std::rotate(points.begin(), std::max_element(points.begin(), points.end(), closerToCenter), points.end());

	const auto begin = points.begin();
	std::array<int, 4> corners;
	corners[0] = 0;
	// The opposite corner is sought about halfway round: for n = 80, among points 30 to 49.
	corners[2] = static_cast<int>(std::max_element(begin + n * 3 / 8, begin + n * 5 / 8, closerToCenter) - begin);

	const RegressionLine diagonal(points[corners[0]], points[corners[2]]);
	auto closerToDiagonal = [&diagonal](PointF a, PointF b) { return diagonal.distanceTo(a) < diagonal.distanceTo(b); };
	// The other two corners are the points farthest from the diagonal, one on each side of it: for
	// n = 80, among 10 to 29 and 50 to 69.
	corners[1] = static_cast<int>(std::max_element(begin + n * 1 / 8, begin + n * 3 / 8, closerToDiagonal) - begin);
	corners[3] = static_cast<int>(std::max_element(begin + n * 5 / 8, begin + n * 7 / 8, closerToDiagonal) - begin);

	std::array<RegressionLine, 4> lines;
	for (int i = 0; i < 4; ++i) {
		// A side runs from the point after its corner through the next corner; the fourth stops at
		// the end of the vector, since corner 0 is at its start.
		auto sideBegin = begin + corners[i] + 1;
		auto sideEnd = i < 3 ? begin + corners[i + 1] + 1 : points.end();
		lines[i] = RegressionLine(sideBegin, sideEnd);
		if (!lines[i].isValid()) return {};

		// Every point of a side must lie close to its line, else the ring is no square.
		const auto sidePoints = sideEnd - sideBegin;
		if (sidePoints > 3) {
			// The tolerance is an eighth of the side's point count, held to 1 to 8 pixels: 40
			// points allow 5, 100 points allow 8.
			const double maxDist = std::max(1, std::min(8, static_cast<int>(sidePoints / 8)));
			for (auto it = sideBegin; it != sideEnd; ++it)
				if (lines[i].distanceTo(*it) > maxDist) return {};
		}
	}

	QuadrilateralF res;
	// Sides i and i + 1 meet near corners[i + 1], so the result starts at the second corner and
	// ends at the first.
	for (int i = 0; i < 4; ++i) res[i] = Intersect(lines[i], lines[(i + 1) % 4]);
	return res;
}

bool IsPlausibleSquare(const QuadrilateralF& q, int lineIndex)
{
	double m = distance(q[0], q[3]), M = m;
	for (int i = 1; i < 4; ++i) {
		double d = distance(q[i - 1], q[i]);
		m = std::min(m, d);
		M = std::max(M, d);
	}
	return m >= lineIndex * 2 && m > M / 3;
}

std::optional<QuadrilateralF> FitSquareToRing(const BitMatrix& image, PointF center, int range, int lineIndex,
											  bool backup)
{
	auto points = TraceRingPoints(image, center, range, lineIndex, backup);
	if (!points) return {};
	auto quad = FitQuadToRingPoints(*points, center);
	// With backup the ring index is one higher for the same run, so subtracting it keeps the
	// minimum side length equal for both traces.
	if (!quad || !IsPlausibleSquare(*quad, lineIndex - backup)) return {};
	return quad;
}

} // namespace

std::optional<PointF> CenterOfDoubleCross(const BitMatrix& image, PointI center, int range, int edgeCount)
{
	PointF sum{};
	for (PointI d : {PointI{0, 1}, PointI{1, 0}, PointI{1, 1}, PointI{1, -1}}) {
		auto a = AverageEdgePixels(BitMatrixCursorI(image, center, d), range, edgeCount);
		auto b = AverageEdgePixels(BitMatrixCursorI(image, center, -d), range, edgeCount);
		if (!a || !b) return {};
		// Each line is followed both ways from center, giving eight averages over the four lines.
		sum += *a + *b;
	}
	return sum / 8.0;
}

std::optional<PointF> CenterOfRing(const BitMatrix& image, PointI center, int range, int nth, bool needRound)
{
	PointF sum{};
	int n = 0;
	if (!WalkRing(image, center, range, std::abs(nth), nth < 0, needRound, [&](PointI p) {
			sum += centered(p);
			++n;
		}))
		return {};
	return sum / static_cast<double>(n);
}

std::optional<PointF> CenterOfRings(const BitMatrix& image, PointF center, int range, int ringCount)
{
	PointF sum = center;
	int n = 1;
	for (int i = 2; i <= ringCount; ++i) {
		auto c = CenterOfRing(image, PointI(center), range, i);
		if (!c) {
			// A missing ring ends the search: without ring 2 there is no result, later the mean so
			// far is returned.
			if (n == 1) return {};
			return sum / static_cast<double>(n);
		}
		// Integer arithmetic: range 50 with 3 rings allows a drift of 50 / 3 / 2 = 8 pixels.
		if (distance(*c, center) > range / ringCount / 2) return {};
		sum += *c;
		++n;
	}
	return sum / static_cast<double>(n);
}

std::optional<QuadrilateralF> FindConcentricPatternCorners(const BitMatrix& image, PointF center, int range,
														   int lineIndex)
{
	auto inner = FitSquareToRing(image, center, range, lineIndex, false);
	if (!inner) return {};
	// The first trace follows the pixels just past edge lineIndex, this one the last pixels before
	// the next edge, so the two squares bound the same run from both sides.
	auto outer = FitSquareToRing(image, center, range, lineIndex + 1, true);
	if (!outer) return {};
	return Blend(*inner, *outer);
}

std::optional<PointF> FinetuneConcentricPatternCenter(const BitMatrix& image, PointF center, int range,
													  int patternModules)
{
	auto r1 = CenterOfRing(image, PointI(center), range, 1);
	if (!r1 || !IsBlackAt(image, *r1)) return {};

	// For 7 modules this averages up to 3 rings; the cross below uses 4 edges in each direction.
	if (auto r2 = CenterOfRings(image, *r1, range, patternModules / 2); r2 && IsBlackAt(image, *r2)) return r2;

	// The square only confirms the shape; its corners are dropped and the first ring's centre is
	// kept.
	if (FitSquareToRing(image, *r1, range, 1, false)) return r1;

	if (auto r3 = CenterOfDoubleCross(image, PointI(*r1), range, patternModules / 2 + 1); r3 && IsBlackAt(image, *r3))
		return r3;

	return {};
}

} // namespace Symbra
