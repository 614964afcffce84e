#include "datamatrix/DMDetector.h"

#include "BitMatrix.h"
#include "BitMatrixCursor.h"
#include "GridSampler.h"
#include "Matrix.h"
#include "PerspectiveTransform.h"
#include "Reader.h"
#include "ResultPoint.h"
#include "WhiteRectDetector.h"
#include "datamatrix/DMEdgeTracer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <utility>

namespace Symbra::DataMatrix {

namespace {

// Counts the colour edges on the next `range` steps of the cursor (which ends up range steps further).
int CountEdges(BitMatrixCursorI& cur, int range)
{
	int edges = 0;
	while (range > 0) {
		const int steps = cur.stepToEdge(1, range);
		if (!steps) break;
		range -= steps;
		++edges;
	}
	return edges;
}

// An unrotated symbol that fills the bounding box of all black pixels.
DetectorResult FindPureSymbol(const BitMatrix& image)
{
	int left, top, width, height;
	if (!image.findBoundingBox(left, top, width, height, 8)) return {};

	// Walk round the box: down the left side, right along the bottom, up the right side, left along the top.
	BitMatrixCursorI cur(image, {left, top}, {0, 1});
	const int sides[4] = {height - 1, width - 1, height - 1, width - 1};
	int edges[4];
	for (int i = 0; i < 4; ++i) {
		edges[i] = CountEdges(cur, sides[i]);
		cur.setDir({cur.dir.y, -cur.dir.x});
	}
	const int R = edges[2], T = edges[3];
	if (edges[0] != 0 || edges[1] != 0) return {};
	if (T % 2 == 0 || T < 9 || T > 143 || R % 2 == 0 || R < 7 || R > 143) return {};

	const float mw = static_cast<float>(width) / static_cast<float>(T + 1);
	const float mh = static_cast<float>(height) / static_cast<float>(R + 1);
	if (std::abs(mw - mh) > 1) return {};
	const float m = (mw + mh) / 2;
	const float lastX = static_cast<float>(left) + mw / 2 + static_cast<float>(T) * m;
	const float lastY = static_cast<float>(top) + mh / 2 + static_cast<float>(R) * m;
	if (!(lastX >= 0 && lastX < static_cast<float>(image.width()) && lastY >= 0 &&
		  lastY < static_cast<float>(image.height())))
		return {};

	auto bits = Deflate(image, T + 1, R + 1, static_cast<float>(top) + mh / 2, static_cast<float>(left) + mw / 2, m);
	if (bits.empty()) return {};
	const int right = left + width - 1, bottom = top + height - 1;
	return DetectorResult(std::move(bits), {PointI{left, top}, {right, top}, {right, bottom}, {left, bottom}});
}

PointF MoveInward(PointF p, PointF q1, PointF q2, double s)
{
	return p + s * normalized(normalized(q1 - p) + normalized(q2 - p));
}

// The candidate at a scan-line transition: the tracer stands on the first white pixel after a black
// run that lies in direction -dir. Traces the two solid edges of the L and the two timing edges,
// counts the modules and samples the grid. Corner names assume the L on the left and bottom.
// The four lines are the caller's, reset here: kept from candidate to candidate, their point buffers are
// allocated once per scan rather than once per candidate.
struct CandidateLines {
	DMRegressionLine left, bottom, right, top;
};

Candidate TraceCandidate(const BitMatrix& image, const EdgeTracer& startTracer, CandidateLines& lines)
{
	auto& [left, bottom, right, top] = lines;
	for (auto* l : {&left, &bottom, &right, &top}) l->reset();
	PointF A, B, C, D; // top-left, bottom-left, bottom-right, top-right

	// The edges are marked in the history with the start tracer's mark plus 1 (left), 2 (bottom), 3 (right).
	const int markBase = startTracer.mark;

	// Follow the solid edge one way to its end and turn there.
	EdgeTracer t = startTracer;
	t.mark = markBase + 1;
	const PointF d = startTracer.dir;
	t.setDir({-d.y, d.x});
	if (!t.traceLine(-d, left) || !t.traceCorner({-t.dir.y, t.dir.x}, A)) return {};

	std::reverse(left.linePoints.begin(), left.linePoints.end());
	EdgeTracer t2 = t; // at A, heading along the top edge

	// The other way along the same edge.
	const bool bridged = t.bridged;
	t = startTracer;
	t.mark = markBase + 1;
	t.bridged = bridged;
	t.setDir(PointF(-t2.dir.y, t2.dir.x));
	if (!t.traceLine(bresenhamDirection(t2.dir), left)) return {};

	if (left.truncateIfLShape()) t.pos = left.points().back();
	t.updateDirectionFromOrigin(A);
	const PointF p = t.dir;
	if (!t.traceCorner({t.dir.y, -t.dir.x}, B)) return {};

	t.mark = markBase + 2;
	if (!t.traceLine({t.dir.y, -t.dir.x}, bottom)) return {};
	t.updateDirectionFromOrigin(B);
	const PointF q = t.dir;
	if (!t.traceCorner({t.dir.y, -t.dir.x}, C)) return {};

	const double leftLength = distance(A, B) - 1;
	const double bottomLength = distance(B, C) - 1;
	if (!(bottomLength <= 18 * leftLength && bottomLength >= 0.25 * leftLength && leftLength >= 8 &&
		  bottomLength >= 10))
		return {};

	// The first half of the top timing edge. Where the solid edges are traced past gaps, the timing edges may
	// jump half as far again over theirs (the damage that broke the L runs on across them).
	const double gapFactor = startTracer.bridgeGaps ? 1.5 : 1.0;
	t2.setDir(q);
	if (!t2.traceGaps({-t2.dir.y, t2.dir.x}, top, static_cast<int>(gapFactor * bottomLength / 5 + 1), RegressionLine(),
					  bottomLength * 0.5))
		return {};

	const int a =
		top.points().size() < 2 ? 0 : static_cast<int>(distance(top.points().front(), top.points().back())) / 3;
	const int step = static_cast<int>(gapFactor * 2 * std::min(a, static_cast<int>(leftLength / 5)));

	// The right timing edge up to the top one.
	t.mark = markBase + 3;
	t.setDir(-p);
	const PointF pn = bresenhamDirection(p);
	if (!t.traceGaps({-pn.y, pn.x}, right, step, top) || !t.traceCorner({t.dir.y, -t.dir.x}, D)) return {};

	if (!(std::abs(distance(A, D) - 1 - bottomLength) / bottomLength < 0.5 &&
		  std::abs(distance(D, C) - 1 - leftLength) / leftLength < 0.5 && top.points().size() >= 5 &&
		  right.points().size() >= 5))
		return {};

	// The rest of the top edge.
	if (!t2.traceGaps({-t2.dir.y, t2.dir.x}, top, step, right)) return {};

	for (auto* l : {&left, &bottom, &top, &right})
		if (!l->evaluate(1.0)) return {};

	B = Intersect(left, bottom);
	A = Intersect(left, top);
	D = Intersect(right, top);
	C = Intersect(bottom, right);

	const double topCount = top.modules(A, D);
	const double rightCount = right.modules(C, D);
	auto estimate = [](double x) -> std::pair<int, double> {
		if (!std::isnormal(x) || x < 0 || x > 1000) return {0, INFINITY};
		const int r = static_cast<int>(x + 0.5);
		return {2 * r, std::abs(x - r)};
	};
	const auto [nTop, errTop] = estimate(topCount);
	const auto [nRight, errRight] = estimate(rightCount);
	int width, height;
	if (std::abs(nTop - nRight) < 10)
		width = height = errRight < errTop ? nRight : nTop; // square: the better estimate for both
	else
		width = nTop, height = nRight;
	if (width % 2 || width < 10 || width > 144 || height < 8 || height > 144) return {};

	const PointF A2 = MoveInward(A, D, B, 0.5);
	const PointF D2 = MoveInward(D, C, A, static_cast<double>(0.3f));
	const PointF C2 = MoveInward(C, B, D, 0.5);
	const PointF B2 = MoveInward(B, A, C, 0.5);
	const PerspectiveTransform toPixel({PointF(0, 0), PointF(width, 0), PointF(width, height), PointF(0, height)},
									   {A2, D2, C2, B2});
	return {SampleGrid(image, width, height, toPixel), {width, height, toPixel}};
}

Generator<Candidate> TraceSymbols(const BitMatrix& image, bool searchHard, bool scanRotated,
								  const std::vector<CornerQuad>& taken, bool bridgeGaps)
{
	std::optional<TraceHistory> history;
	if (searchHard) history.emplace(image.width(), image.height());

	const PointI half(image.width() / 2, image.height() / 2);
	CandidateLines lines;
	// Each direction marks its traces with its own values (markBase + 1 .. 3), so the marks left by the directions
	// before never match and the history needs no clearing between them.
	int markBase = -3;
	for (PointI d : {PointI(-1, 0), PointI(1, 0), PointI(0, -1), PointI(0, 1)}) {
		markBase += 3;
		const PointF start(std::floor(d.x * 8.0 + (half.x - d.x * half.x)),
						   std::floor(d.y * 8.0 + (half.y - d.y * half.y)));

		for (int i = 1;; ++i) {
			const int offset = (8 * i) / 16 * 16 * (i % 2 ? -1 : 1);
			EdgeTracer startTracer(image, start + PointF(0.5, 0.5) + offset * PointF(-d.y, d.x), PointF(d));
			startTracer.visited = history ? &*history : nullptr;
			startTracer.taken = taken.empty() ? nullptr : &taken;
			startTracer.mark = markBase;
			startTracer.bridgeGaps = bridgeGaps;
			if (!startTracer.inImage()) break;

			while (startTracer.moveToNextWhiteAfterBlack()) {
				// No symbol lies where another reader found one: its edges (the bars of a linear symbol, which
				// cross every scan line) are not followed.
				if (!taken.empty() && InTakenPlace(taken, startTracer.pos)) continue;
				auto res = TraceCandidate(image, startTracer, lines);
				if (res.detected.isValid()) co_yield std::move(res);
			}
			if (!searchHard) break;
		}
		if (!scanRotated) break;
	}
}

// Bresenham walk from `from` to `to` counting colour changes.
int CountTransitions(const BitMatrix& image, PointF from, PointF to)
{
	int fromX = static_cast<int>(from.x), fromY = static_cast<int>(from.y);
	int toX = static_cast<int>(to.x), toY = static_cast<int>(to.y);
	const bool steep = std::abs(toY - fromY) > std::abs(toX - fromX);
	if (steep) {
		std::swap(fromX, fromY);
		std::swap(toX, toY);
	}
	const int dx = std::abs(toX - fromX), dy = std::abs(toY - fromY);
	int error = -dx / 2;
	const int ystep = fromY < toY ? 1 : -1, xstep = fromX < toX ? 1 : -1;
	int transitions = 0;
	bool inBlack = image.get(steep ? fromY : fromX, steep ? fromX : fromY);
	for (int x = fromX, y = fromY; x != toX; x += xstep) {
		const int px = steep ? y : x, py = steep ? x : y;
		if (!image.isIn(px, py)) break;
		const bool isBlack = image.get(px, py);
		if (isBlack != inBlack) {
			++transitions;
			inBlack = isBlack;
		}
		error += dy;
		if (error > 0) {
			if (y == toY) break;
			y += ystep;
			error -= dx;
		}
	}
	return transitions;
}

int RoundHalfAway(float v) { return static_cast<int>(std::lround(v)); }

// The fallback: the corners of the white rectangle round the symbol near the image centre.
DetectorResult FindByWhiteRect(const BitMatrix& image)
{
	ResultPoint pts[4];
	if (!DetectWhiteRect(image, pts[0], pts[1], pts[2], pts[3])) return {};
	for (auto& p : pts)
		if (!image.isIn(PointI(static_cast<int>(p.x), static_cast<int>(p.y)))) return {};

	auto count = [&image](PointF a, PointF b) { return CountTransitions(image, a, b); };

	struct Transitions {
		int from, to, count;
	};
	std::array<Transitions, 4> trans = {{{0, 1, count(pts[0], pts[1])},
										 {0, 2, count(pts[0], pts[2])},
										 {1, 3, count(pts[1], pts[3])},
										 {2, 3, count(pts[2], pts[3])}}};
	std::stable_sort(trans.begin(), trans.end(), [](auto& a, auto& b) { return a.count < b.count; });
	if (trans[1].count > 2) return {};

	// The point that ends both of the two solid sides is the corner of the L.
	int hits[4] = {};
	for (int i = 0; i < 2; ++i) {
		++hits[trans[i].from];
		++hits[trans[i].to];
	}
	int o = -1, u = -1, tt = -1;
	for (int i = 0; i < 4; ++i) {
		if (hits[i] == 2)
			o = i;
		else if (hits[i] == 1)
			(u < 0 ? u : tt) = i;
	}
	if (o < 0 || u < 0 || tt < 0) return {};

	PointF pO = pts[o], pU = pts[u], pT = pts[tt];
	PointF bottomLeft, topLeft, bottomRight;
	const double dUO = distance(pU, pO), dOT = distance(pO, pT), dUT = distance(pU, pT);
	if (dOT >= dUO && dOT >= dUT) {
		bottomLeft = pU, topLeft = pO, bottomRight = pT;
	} else if (dUT >= dUO && dUT >= dOT) {
		bottomLeft = pO, topLeft = pU, bottomRight = pT;
	} else {
		bottomLeft = pT, topLeft = pU, bottomRight = pO;
	}
	if (cross(bottomRight - bottomLeft, topLeft - bottomLeft) >= 0) std::swap(topLeft, bottomRight);

	int topRightIndex = -1;
	for (int i = 0; i < 4 && topRightIndex < 0; ++i)
		if (i != trans[0].from && i != trans[0].to && i != trans[1].from && i != trans[1].to) topRightIndex = i;
	if (topRightIndex < 0) return {};
	PointF topRight = pts[topRightIndex];

	auto even = [](int v) { return v + (v & 1); };
	int topDim = even(count(topLeft, topRight));
	int rightDim = even(count(bottomRight, topRight));
	if (topDim < 8 || topDim > 142 || rightDim < 6 || rightDim > 142) return {};
	topDim += 2;
	rightDim += 2;

	auto isUsable = [&image](PointF p) { return p.x >= 0 && p.x < image.width() && p.y > 0 && p.y < image.height(); };
	auto unit = [](PointF v) {
		return PointF(normalized(PointT<float>(static_cast<float>(v.x), static_cast<float>(v.y))));
	};
	auto dist = [](PointF a, PointF b) {
		return static_cast<float>(RoundHalfAway(static_cast<float>(distance(a, b))));
	};

	if (4 * topDim < 7 * rightDim && 4 * rightDim < 7 * topDim) {
		// Square: both dimensions from the better corner.
		const int dim = std::min(topDim, rightDim);
		const PointF cTop = topRight + unit(topRight - topLeft) * (dist(bottomLeft, bottomRight) / dim);
		const PointF cRight = topRight + unit(topRight - bottomRight) * (dist(bottomLeft, topLeft) / dim);
		if (!isUsable(cTop)) {
			if (isUsable(cRight)) topRight = cRight;
		} else if (!isUsable(cRight)) {
			topRight = cTop;
		} else {
			const int l1 = std::abs(count(topLeft, cRight) - count(bottomRight, cRight));
			const int l2 = std::abs(count(topLeft, cTop) - count(bottomRight, cTop));
			topRight = l1 < l2 ? cRight : cTop;
		}
		const int tr = std::max(count(topLeft, topRight), count(bottomRight, topRight));
		topDim = rightDim = (tr & ~1) + 2;
	} else {
		const PointF c1 = topRight + unit(topRight - topLeft) * (dist(bottomLeft, bottomRight) / topDim);
		const PointF c2 = topRight + unit(topRight - bottomRight) * (dist(bottomLeft, topLeft) / rightDim);
		if (!isUsable(c1)) {
			if (isUsable(c2)) topRight = c2;
		} else if (!isUsable(c2)) {
			topRight = c1;
		} else {
			const int l1 = std::abs(topDim - count(topLeft, c1)) + std::abs(rightDim - count(bottomRight, c1));
			const int l2 = std::abs(topDim - count(topLeft, c2)) + std::abs(rightDim - count(bottomRight, c2));
			topRight = l1 <= l2 ? c1 : c2;
		}
		topDim = even(count(topLeft, topRight));
		rightDim = even(count(bottomRight, topRight));
	}

	const PerspectiveTransform toPixel({PointF(0.5, 0.5), PointF(topDim - 0.5, 0.5),
										PointF(topDim - 0.5, rightDim - 0.5), PointF(0.5, rightDim - 0.5)},
									   {topLeft, topRight, bottomRight, bottomLeft});
	return SampleGrid(image, topDim, rightDim, toPixel);
}

} // namespace

Generator<Candidate> DetectCandidates(const BitMatrix& image, bool searchHard, bool scanRotated, bool pureSymbol,
									  std::vector<CornerQuad> taken, bool bridgeGaps)
{
	// (A named candidate: a braced temporary in co_yield is not reliably destroyed once by every compiler.)
	Candidate pure;
	pure.detected = FindPureSymbol(image);
	if (pure.detected.isValid()) {
		co_yield std::move(pure);
		co_return;
	}
	if (pureSymbol) co_return;

	bool found = false;
	for (auto& res : TraceSymbols(image, searchHard, scanRotated, taken, bridgeGaps)) {
		found = true;
		co_yield std::move(res);
	}

	if (!found && searchHard) {
		Candidate rect;
		rect.detected = FindByWhiteRect(image);
		if (rect.detected.isValid()) co_yield std::move(rect);
	}
}

Generator<DetectorResult> Detect(const BitMatrix& image, bool searchHard, bool scanRotated, bool pureSymbol,
								 std::vector<CornerQuad> taken)
{
	for (auto& c : DetectCandidates(image, searchHard, scanRotated, pureSymbol, std::move(taken)))
		co_yield std::move(c.detected);
}

} // namespace Symbra::DataMatrix
