#include "datamatrix/DMEdgeTracer.h"

#include "Reader.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

namespace Symbra::DataMatrix {

namespace {

// Keeps the larger component (the y component on a tie) and zeroes the other.
PointF DominantAxis(PointF v) { return std::abs(v.x) > std::abs(v.y) ? PointF(v.x, 0) : PointF(0, v.y); }

bool IsFinite(PointF p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// Truncation toward zero, clamped to the int range (NaN gives INT_MIN).
// Whether every position within `reach` (in each axis) of p lies in the image, with a pixel to spare for the
// rounding of the sums that lead there; false for a non-finite p or reach.
bool WithinImage(const BitMatrix& image, PointF p, double reach)
{
	const double m = reach + 1;
	return p.x >= m && p.x + m < image.width() && p.y >= m && p.y + m < image.height();
}

// Truncation toward zero, clamped to the int range (NaN gives INT_MIN).
int ClampToInt(double v)
{
	// The negated test also catches NaN, for which every ordering comparison is false. Both limits
	// are checked before the cast because converting an out-of-range double to int is undefined.
	if (!(v > INT_MIN)) return INT_MIN;
	if (!(v < INT_MAX)) return INT_MAX;
	return static_cast<int>(v);
}

} // namespace

bool DMRegressionLine::truncateIfLShape()
{
	auto& pts = linePoints;
	if (pts.size() < 16) return false;
	const RegressionLine chord(pts.front(), pts.back());
	if (!chord.isValid() || chord.distanceTo(pts[pts.size() / 2]) < 5) return false;

	auto corner = std::max_element(pts.begin(), pts.end(),
								   [&chord](PointF a, PointF b) { return chord.distanceTo(a) < chord.distanceTo(b); });
	const double dmax = chord.distanceTo(*corner);
	// The bend must be deep compared with its shorter leg. Two legs of 20 at a right angle put the
	// corner about 14.1 from the chord, above 0.5 * 19 = 9.5; a shallow bend of depth 6 is
	// rejected.
	if (dmax < 0.5 * std::min(distance(*corner, pts.back()) - 1, distance(pts.front(), *corner) - 1)) return false;

	// Must precede the resize, which removes both the corner and the end of the other leg.
	setDirectionInward(pts.back() - *corner);
	const auto index = corner - pts.begin();
	// Drops the corner and the point before it; the max keeps index 0 from becoming a huge
	// unsigned size.
	pts.resize(std::max<std::ptrdiff_t>(index - 1, 0));
	return true;
}

double DMRegressionLine::modules(PointF beg, PointF end)
{
	evaluate(1.2, true);
	const auto& pts = linePoints;
	if (pts.size() < 2 || !isValid()) return 0;

	const double unit = length(bresenhamDirection(pts.back() - pts.front()));
	if (!std::isfinite(unit)) return 0;

	// Module-pair lengths, measured alternately between the ends and between the starts of the black
	// modules; a gap wider than about two pixels is a white module.
	std::vector<double> sizes;
	double s = distance(beg, project(pts.front())) - unit;
	double r = 0;
	// s runs from the end of the last gap, r from its start. With points at 0..3, 7..10 and 14,
	// the second gap stores r = 4 + 3 and s = 3 + 4, both 7.
	for (size_t i = 1; i < pts.size(); ++i) {
		const double g = distance(project(pts[i]), project(pts[i - 1]));
		s += g;
		if (g > 1.9 * unit) {
			sizes.push_back(r);
			sizes.push_back(s);
			r = g;
			s = 0;
		} else {
			r += g;
		}
	}
	if (sizes.empty()) return 0;
	sizes.push_back(s + distance(end, project(pts.back())));
	sizes[0] = 0; // the part before the first gap is no whole module pair

	auto average = [&sizes] {
		double sum = 0;
		int n = 0;
		for (double v : sizes)
			if (v > 0) {
				sum += v;
				++n;
			}
		return n ? sum / n : 0.0;
	};
	double avg = average();
	if (sizes.size() > 1) {
		const auto [mn, mx] = std::minmax_element(sizes.begin() + 1, sizes.end());
		if (*mx > 2 * *mn) {
			// Merge pieces of a module pair split by a spurious gap, drop outliers.
			for (size_t i = 1; i + 2 < sizes.size(); ++i) {
				// Entries two apart are neighbouring stretches of the same kind. With an average
				// of 10, 6 and 5 merge into 11, while 17 is dropped; zeroed entries no longer
				// count in the average.
				if (sizes[i] > 0 && sizes[i] + sizes[i + 2] < 1.4 * avg) {
					sizes[i] += sizes[i + 2];
					sizes[i + 2] = 0;
				} else if (sizes[i] > 1.6 * avg) {
					sizes[i] = 0;
				}
			}
			avg = average();
		}
	}
	return (distance(beg, end) - unit) / avg;
}

bool EdgeTracer::moveToNextWhiteAfterBlack()
{
	// Uses floor because a cast would turn -0.5 into 0 and take a position outside the image for
	// one inside.
	const BitMatrixCursorI cur(*image, PointI(static_cast<int>(std::floor(pos.x)), static_cast<int>(std::floor(pos.y))),
							   PointI(static_cast<int>(dir.x), static_cast<int>(dir.y)));
	if (!cur.inImage() || (cur.dir.x == 0 && cur.dir.y == 0)) return false;
	FastEdgeToEdgeCounter e2e(cur);
	pos += e2e.stepToNextEdge(INT_MAX) * dir;
	if (isWhite()) return true;
	pos += e2e.stepToNextEdge(INT_MAX) * dir;
	return inImage();
}

bool EdgeTracer::markVisited()
{
	return !visited || visited->visit(static_cast<int>(pos.x), static_cast<int>(pos.y), mark, bridged);
}

EdgeTracer::Step EdgeTracer::findEdgeStep(PointF dEdge, int kMax, int wBegin, int wEnd, bool gapOffsets,
										  int backoffLimit)
{
	const PointF e = DominantAxis(dEdge);
	auto offsets = [gapOffsets](int w, int k) { return gapOffsets ? w * (2 * (k / 4) + 2) + 1 : 2 * w + 1; };
	for (int w = wBegin; w <= wEnd; ++w) {
		for (int k = 1; k <= kMax; ++k) {
			const int count = offsets(w, k);
			// A wider pass repeats the offsets of the narrower one first: those were all white (a black one
			// ends the search), so it starts after them.
			for (int i = w > wBegin ? offsets(w - 1, k) : 0; i < count; ++i) {
				const int o = (i + 1) / 2 * (i % 2 ? 1 : -1); // 0, +1, -1, +2, -2, ...
				PointF q = pos + k * dir + o * e;
				if (!blackAt(q + e)) continue;
				// Back off from the black pixel to the white one next to the edge.
				for (int b = 0; b < backoffLimit; ++b) {
					if (!isIn(q)) return Step::Failed;
					if (whiteAt(q)) {
						// q lies in the image, so truncation is the floor that centered() takes.
						pos = {static_cast<int>(q.x) + 0.5, static_cast<int>(q.y) + 0.5};
						return Step::Found;
					}
					q = blackAt(q - e - dir) ? q - (e + dir) : q - e;
				}
				return Step::Failed;
			}
		}
	}
	return Step::None;
}

bool EdgeTracer::updateDirectionFromOrigin(PointF origin)
{
	const PointF old = dir;
	const PointF d = pos - origin;
	if (!IsFinite(d) || (d.x == 0 && d.y == 0)) return false;
	setDir(d);
	// dir has already been replaced here, so a caller that gets false must not rely on the old
	// direction.
	if (dot(old, dir) < 0) return false;
	// Keep the old main axis dominant, so that a trace does not flip between two axes.
	const PointF oldAxis = DominantAxis(old);
	// For an old axis (1, 0), a new direction (1, 1) becomes (1, 0.99).
	if (std::abs(dir.x) == std::abs(dir.y))
		dir = oldAxis + (dir - oldAxis) * static_cast<double>(0.99f);
	else if (DominantAxis(dir) != oldAxis)
		dir = oldAxis + DominantAxis(dir) * static_cast<double>(0.99f);
	return true;
}

bool EdgeTracer::updateDirectionFromLine(RegressionLine& line)
{
	if (!line.evaluate(1.5) || line.points().empty()) return false;
	// Shifting the origin by the offset of pos keeps that offset from tilting dir: on a line along
	// x from (0, 0), pos (10, 1) gives (10, 0).
	return updateDirectionFromOrigin(line.points().front() + line.normal() * line.signedDistanceTo(pos));
}

bool EdgeTracer::bridgeGap(PointF dEdge, const RegressionLine& line)
{
	const auto& pts = line.points();
	const int n = static_cast<int>(pts.size());
	// A piece of edge long enough to give its direction (the ends of text strokes and clutter are passed over: they
	// are many, and cost the search), and how far the edge may be gone: a few modules of a symbol of a usual size,
	// the same wherever the trace started (so that the history of earlier traces keeps its meaning).
	if (n < 10) return false;
	constexpr int MAX_GAP = 28;
	// The way on: along the line fitted to the edge traced so far (the last pixels may have rounded the corner
	// of a module eaten away by the damage).
	RegressionLine fitted(pts.front(), pts.back());
	fitted.setDirectionInward(dEdge);
	if (!fitted.evaluate(pts) || !fitted.isValid()) return false;
	const PointF along(-fitted.normal().y, fitted.normal().x);
	const PointF u = dot(along, pos - pts.front()) < 0 ? -along : along;
	const PointF from = fitted.project(pos);
	if (!IsFinite(u) || !IsFinite(from)) return false;
	const PointF e = DominantAxis(dEdge);
	// The search reads the pixels up to MAX_GAP + 3 steps along u and three across from `from`: where all of them lie
	// in the image (most searches), it reads them without the border tests.
	auto search = [&](auto test, auto in) {
		// The edge resumes at q: white there, black next to it inwards, and so on for a few pixels along the way.
		// At each of these, the edge may lie one pixel to either side: each of the four pixels across is read once.
		auto resumes = [&](PointF q) {
			for (int j = 0; j < 4; ++j) {
				const PointF r = q + j * u;
				const Value m = test(r + -1 * e), c = test(r + 0 * e), p = test(r + 1 * e);
				const bool edge = (c == White && p == Black) || (m == White && c == Black) ||
								  (p == White && test(r + 2 * e) == Black);
				if (!edge) return false;
			}
			return true;
		};
		for (int k = 2; k <= MAX_GAP; ++k)
			for (int o : {0, 1, -1}) {
				const PointF q = from + k * u + o * e;
				if (!in(q) || !in(q + 3 * u)) return false;
				if (!resumes(q)) continue;
				pos = {std::floor(q.x) + 0.5, std::floor(q.y) + 0.5};
				bridged = true;
				return true;
			}
		return false;
	};
	if (WithinImage(*image, from, (MAX_GAP + 3) * maxAbsComponent(u) + 3 * maxAbsComponent(e)))
		return search(
			[img = image](PointF q) { return img->get(static_cast<int>(q.x), static_cast<int>(q.y)) ? Black : White; },
			[](PointF) { return true; });
	return search([this](PointF q) { return testAt(q); }, [this](PointF q) { return isIn(q); });
}

bool EdgeTracer::traceLine(PointF dEdge, RegressionLine& line)
{
	line.setDirectionInward(dEdge);
	while (true) {
		line.add(pos);
		const int n = static_cast<int>(line.points().size());
		if (n > maxTraceLength()) return false;
		if (n % 50 == 10 && !updateDirectionFromOrigin(line.centroid())) return false;

		switch (findEdgeStep(dEdge, 1, 1, 2, false, 3)) {
		case Step::Failed:
			return false;
		case Step::None:
			if (bridgeGaps && bridgeGap(dEdge, line)) break;
			return n > 1 && updateDirectionFromOrigin(line.centroid());
		case Step::Found:
			if (!markVisited()) return false;
			// every eighth point: the test is cheap but not free, and an edge crossing into a symbol runs on
			if (taken && n % 8 == 0 && InTakenPlace(*taken, pos)) return false;
			break;
		}
	}
}

bool EdgeTracer::traceCorner(PointF newDir, PointF& corner)
{
	step();
	corner = pos;
	const PointF old = dir;
	setDir(newDir);
	// The result is ignored: if no edge is found, pos stays at the corner and only the image
	// bounds decide.
	findEdgeStep(-old, 2, 1, 3, false, 3);
	return isIn(corner) && isIn(pos);
}

bool EdgeTracer::traceGaps(PointF dEdge, RegressionLine& line, int stepLimit, const RegressionLine& stopLine,
						   double minDist)
{
	line.setDirectionInward(dEdge);
	int gaps = 0, steps = 0, limit = stepLimit;
	while (true) {
		// The budget grows with the gaps found: for a stepLimit of 10 it is 20 steps up to one
		// gap, then 30 for two.
		if (steps > stepLimit * (gaps == 0 ? 2 : gaps + 1)) return false;
		if (static_cast<int>(line.points().size()) > maxTraceLength() || steps > maxTraceLength()) return false;

		double d = line.isValid() ? line.signedDistanceTo(pos) : 0;
		if (line.isValid() && d < -5) {
			if (!line.evaluate()) return false;
			d = line.signedDistanceTo(pos);
			if (d < -5) return false;
		}

		if (line.isValid() && d > 3) {
			// The trace went inward across a gap: put it back onto the line, past its last point.
			if (std::abs(dot(normalized(dir), line.normal())) > 0.7 || !line.evaluate(1.5)) return false;
			PointF np = line.project(pos);
			const PointF lp = line.project(line.points().back());
			for (int i = 0; distance(np, lp) < 1; ++i) {
				if (i > 10) return false;
				np += dir;
			}
			pos = centered(np);
		} else {
			const bool hasPrev = !line.points().empty();
			const PointF prev = hasPrev ? line.points().back() : PointF();
			line.add(pos);
			const PointF diff = pos - prev;
			const bool gap = hasPrev && (dot(DominantAxis(dir), diff) > 1 || maxAbsComponent(diff) >= 2);
			if (!gap) {
				if (gaps == 0 && static_cast<int>(line.points().size()) >= 2 * limit) return false; // solid edge
			} else {
				if ((gaps > 0 || line.points().size() > 5) && !updateDirectionFromLine(line)) return false;
				if (minDist != 0 && gaps > 2 && distance(line.points().front(), pos) > minDist) {
					line.linePoints.pop_back();
					return true;
				}
				++gaps;
			}
		}

		if (stopLine.isValid()) {
			// limit only shrinks. At a distance of 0.4 it becomes 0, the search tries nothing and
			// returns None, and the trace ends successfully.
			limit = std::min(limit, ClampToInt(stopLine.signedDistanceTo(pos)));
		}

		++steps;
		const PointF oldPos = pos;
		const int wEnd = limit == 1 ? 2 : line.isValid() ? 1 : 3;
		switch (findEdgeStep(dEdge, limit, 1, wEnd, true, std::max(3, limit))) {
		case Step::Failed:
			return false;
		case Step::None:
			// Running out of edge counts as success only near a valid stopLine. The wider type
			// keeps limit + 1 from overflowing.
			return stopLine.isValid() &&
				   ClampToInt(stopLine.signedDistanceTo(pos)) <= static_cast<long long>(limit) + 1;
		case Step::Found:
			if (limit == 1 && !markVisited()) return false;
			// Backing off can lead to the starting pixel, which would repeat the same step.
			if (pos == oldPos) return false;
			break;
		}
	}
}

} // namespace Symbra::DataMatrix
