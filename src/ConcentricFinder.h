#pragma once

#include "BitMatrix.h"
#include "BitMatrixCursor.h"
#include "Pattern.h"
#include "Point.h"
#include "Quadrilateral.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <numeric>
#include <optional>

namespace Symbra {

/// A concentric finder pattern (QR finder square, Aztec bullseye): its refined centre and its size,
/// the mean of the smallest and largest total pattern width measured through the centre, in pixels.
struct ConcentricPattern : public PointF {
	int extent = 0;

	ConcentricPattern() = default;
	ConcentricPattern(PointF center, int extent)
		: PointF(center)
		, extent(extent)
	{
	}
};

/// The mean position of the pixels on both sides of each of the next edgeCount edges along the
/// cursor's direction.
template<typename CURSOR>
std::optional<PointF> AverageEdgePixels(CURSOR cur, int range, int edgeCount)
{
	PointF sum{};
	for (int i = 0; i < edgeCount; ++i) {
		if (!cur.inImage()) return {};
		cur.stepToEdge(1, range);
		sum += centered(cur.pos) + centered(cur.pos - cur.dir);
	}
	return sum / (2.0 * edgeCount);
}

/// The centre of the edges crossed along the horizontal, vertical and both diagonal lines through center.
std::optional<PointF> CenterOfDoubleCross(const BitMatrix& image, PointI center, int range, int edgeCount);

/// The mean of the pixels along the outer edge of the nth ring around center (the inner edge of ring
/// |nth| for negative nth). With needRound, the walk must have gone round center in all eight directions.
std::optional<PointF> CenterOfRing(const BitMatrix& image, PointI center, int range, int nth, bool needRound = true);

/// The mean of center and the centres of rings 2 .. ringCount around it.
std::optional<PointF> CenterOfRings(const BitMatrix& image, PointF center, int range, int ringCount);

/// The corners of the middle of the edge pair between ring lineIndex and ring lineIndex + 1, each side
/// fitted by a regression line.
std::optional<QuadrilateralF> FindConcentricPatternCorners(const BitMatrix& image, PointF center, int range,
														   int lineIndex);

/// The centre of a concentric pattern of patternModules modules around a rough center estimate.
std::optional<PointF> FinetuneConcentricPatternCenter(const BitMatrix& image, PointF center, int range,
													  int patternModules);

/// Reads the N (odd) runs of a pattern centred at the cursor position, stepping outward in both
/// directions. The cursor ends on the far edge.
template<int N, typename CURSOR>
std::optional<std::array<PatternType, N>> ReadSymmetricPattern(CURSOR& cur, int range)
{
	static_assert(N % 2 == 1, "a symmetric pattern has an odd number of runs");
	constexpr int h = N / 2;
	std::array<PatternType, N> res = {};
	auto back = cur.reversed();

	auto next = [&](CURSOR& c, int i) {
		int v = c.stepToEdge(1, range);
		res[h + i] += static_cast<PatternType>(v);
		if (range) range -= v;
		return v;
	};

	for (int i = 0; i <= h; ++i)
		if (!next(cur, i) || !next(back, -i)) return {};
	res[h] -= 1; // the start pixel was counted in both directions
	return res;
}

/// Measures the runs of a symmetric pattern through the cursor position and checks them against
/// pattern. Returns the total width in pixels, or 0 if it does not match. With recentre, the cursor
/// moves to the middle of the centre run.
template<bool PER_PARITY, typename PATTERN>
int CheckSymmetricPattern(BitMatrixCursorI& cur, const PATTERN& pattern, int range, bool recentre)
{
	constexpr int N = PATTERN::size();
	constexpr int h = N / 2;

	FastEdgeToEdgeCounter fwd(cur);
	FastEdgeToEdgeCounter bwd(cur.reversed());

	int cf = fwd.stepToNextEdge(range);
	if (!cf) return 0;
	int cb = bwd.stepToNextEdge(range);
	if (!cb) return 0;

	std::array<PatternType, N> res = {};
	res[h] = static_cast<PatternType>(cf + cb - 1);
	range -= res[h];

	for (int i = 1; i <= h; ++i) {
		int v = fwd.stepToNextEdge(range);
		if (!v) return 0;
		res[h + i] = static_cast<PatternType>(v);
		range -= v;

		v = bwd.stepToNextEdge(range);
		if (!v) return 0;
		res[h - i] = static_cast<PatternType>(v);
		range -= v;
	}

	if (!IsPattern<PER_PARITY>(PatternView(res.data(), N, res.data(), res.data() + N), pattern)) return 0;

	if (recentre) cur.step(res[h] / 2 - (cb - 1));

	return std::accumulate(res.begin(), res.end(), 0);
}

/// Confirms a concentric pattern near center by checking it horizontally, vertically and along both
/// diagonals, then refines its centre.
template<bool PER_PARITY, typename PATTERN>
std::optional<ConcentricPattern> LocateConcentricPattern(const BitMatrix& image, const PATTERN& pattern, PointF center,
														 int range)
{
	BitMatrixCursorI cur(image, PointI(center), {});
	int spreadMin = image.width(), spreadMax = 0;
	auto update = [&](int spread) {
		spreadMin = std::min(spreadMin, spread);
		spreadMax = std::max(spreadMax, spread);
	};

	for (PointI d : {PointI{0, 1}, PointI{1, 0}}) {
		cur.setDir(d);
		int spread = CheckSymmetricPattern<PER_PARITY>(cur, pattern, range, true);
		if (!spread) return {};
		update(spread);
	}

	for (PointI d : {PointI{1, 1}, PointI{1, -1}}) {
		cur.setDir(d);
		int spread = CheckSymmetricPattern<true>(cur, pattern, range * 2, false);
		if (!spread) return {};
		update(spread);
	}

	if (spreadMax > 5 * spreadMin) return {};

	auto c = FinetuneConcentricPatternCenter(image, PointF(cur.pos), range, PATTERN::size());
	if (!c) return {};

	return ConcentricPattern{*c, (spreadMin + spreadMax) / 2};
}

} // namespace Symbra
