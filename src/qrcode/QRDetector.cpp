// QR Code symbols (Model 2): sampling from three finder patterns, and the pure-symbol detector.

#include "qrcode/QRDetector.h"

#include "BitMatrix.h"
#include "BitMatrixCursor.h"
#include "ConcentricFinder.h"
#include "GridSampler.h"
#include "PerspectiveTransform.h"
#include "RegressionLine.h"
#include "qrcode/QRDetectorCommon.h"
#include "qrcode/QRVersion.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <utility>

namespace Symbra::QRCode {

namespace {

struct DimensionEstimate {
	int dimension = 0;
	double moduleSize = 0;
	int roundingError = 4;
};

// The module size measured across finder a in the direction of b: the outer black runs count once, the
// inner three twice, 12 module widths in all. -1 when there is no finder pattern along that line.
double ModuleSizeAlong(const BitMatrix& image, const ConcentricPattern& a, const ConcentricPattern& b)
{
	const PointF d = b - a;
	if (d.x == 0 && d.y == 0) return -1;
	BitMatrixCursorF cur(image, a, d);
	auto runs = ReadSymmetricPattern<5>(cur, a.extent * 2);
	if (!runs || !IsPattern<true>(ViewOf(runs->data(), 5), QR_FINDER_PATTERN)) return -1;
	return (2 * Sum(*runs) - (*runs)[0] - (*runs)[4]) / 12.0 * length(cur.dir);
}

DimensionEstimate DimensionBetween(const BitMatrix& image, const ConcentricPattern& a, const ConcentricPattern& b)
{
	const double ma = ModuleSizeAlong(image, a, b);
	const double mb = ModuleSizeAlong(image, b, a);
	if (ma < 0 || mb < 0) return {};
	const double moduleSize = (ma + mb) / 2;
	const double modules = distance(PointF(a), PointF(b)) / moduleSize;
	if (!(modules < 1000)) return {};
	const int dim = static_cast<int>(std::lround(modules)) + 7;
	const int r = dim % 4;
	return {dim + 1 - r, moduleSize, std::abs(1 - r)};
}

// The main direction of d: (+-1, 0) or (0, +-1).
PointI MainDirection(PointF d)
{
	if (std::abs(d.x) > std::abs(d.y)) return {d.x > 0 ? 1 : -1, 0};
	return {0, d.y > 0 ? 1 : -1};
}

// Fits a line to the inner (edge 2) or outer (edge 3) border of the black ring of the finder at p, on
// the side facing toward.
RegressionLine TraceFinderEdge(const BitMatrix& image, PointF p, PointF toward, int edge)
{
	const PointF d = toward - p;
	if (d.x == 0 && d.y == 0) return {};
	BitMatrixCursorF cur(image, p, d);
	RegressionLine line;
	line.setDirectionInward(cur.back());

	cur.stepToEdge(edge, 0, edge == 3);
	if (edge == 3) cur.reverse();
	if (!cur.inImage()) return {};

	BitMatrixCursorI curI(image, PointI(cur.pos), MainDirection(cur.dir));
	// Move onto the edge: turn or step back until the colour change is directly behind the cursor.
	for (int guard = image.width() + image.height(); curI.edgeAtBack() == BitMatrixCursorI::OffImage; --guard) {
		if (guard <= 0 || !curI.inImage()) return {};
		if (curI.edgeAtLeft() != BitMatrixCursorI::OffImage)
			curI.turnRight();
		else if (curI.edgeAtRight() != BitMatrixCursorI::OffImage)
			curI.turnLeft();
		else
			curI.step(-1);
	}

	for (Direction side : {TurnLeft, TurnRight}) {
		BitMatrixCursorI c(image, curI.pos, curI.direction(side));
		int n = static_cast<int>(maxAbsComponent(cur.pos - p));
		line.add(centered(c.pos));
		while (--n > 0 && c.stepAlongEdge(side, true)) line.add(centered(c.pos));
	}

	line.evaluate(1.0, true);
	return line;
}

PerspectiveTransform ModuleToPixel(int dimension, double f, PointF tl, PointF tr, PointF br, PointF bl)
{
	const double d = dimension;
	return {QuadrilateralF({3.5, 3.5}, {d - 3.5, 3.5}, {d - 3.5 - f, d - 3.5 - f}, {3.5, d - 3.5}),
			QuadrilateralF(tl, tr, br, bl)};
}

// One 18-bit word of version information through the transform, -1 if a module lies off the image.
int ReadVersionWord(const BitMatrix& image, const PerspectiveTransform& mod2Pix, int dimension, bool transposed)
{
	int bits = 0;
	for (int y = 5; y >= 0; --y)
		for (int x = dimension - 9; x >= dimension - 11; --x) {
			const PointF p = mod2Pix(transposed ? PointF(y + 0.5, x + 0.5) : PointF(x + 0.5, y + 0.5));
			if (!image.isIn(p)) return -1;
			bits = (bits << 1) | (image.get(PointI(p)) ? 1 : 0);
		}
	return bits;
}

} // namespace

DimensionHint EstimateDimension(const BitMatrix& image, const ConcentricPattern& a, const ConcentricPattern& b)
{
	const auto d = DimensionBetween(image, a, b);
	return {d.dimension, d.moduleSize, d.roundingError};
}

std::optional<QRGrid> LocateQR(const BitMatrix& image, const FinderPatternSet& fp, const DimensionHint& hint)
{
	int dimension = hint.dimension;
	int moduleSize = static_cast<int>(hint.moduleSize + 1);
	if (dimension == 0) {
		const auto top = DimensionBetween(image, fp.topLeft, fp.topRight);
		const auto left = DimensionBetween(image, fp.topLeft, fp.bottomLeft);
		if (top.dimension == 0 && left.dimension == 0) return {};
		const auto& best = (top.roundingError == left.roundingError && top.dimension > left.dimension) ||
								   top.roundingError < left.roundingError
							   ? top
							   : left;
		dimension = best.dimension;
		moduleSize = static_cast<int>(best.moduleSize + 1);
	}
	if (dimension < 21 || dimension > 177 + 8)
		return {}; // no Model 2 size, nor one the version information can correct

	const bool seenBL = hint.seen & SeenBottomLeft, seenTL = hint.seen & SeenTopLeft, seenTR = hint.seen & SeenTopRight;
	PointF br = {-1, -1};
	double f = 3;

	if (seenBL && seenTR) {
		auto bl2 = TraceFinderEdge(image, fp.bottomLeft, fp.topLeft, 2);
		auto bl3 = TraceFinderEdge(image, fp.bottomLeft, fp.topLeft, 3);
		auto tr2 = TraceFinderEdge(image, fp.topRight, fp.topLeft, 2);
		auto tr3 = TraceFinderEdge(image, fp.topRight, fp.topLeft, 3);
		if (bl2.isValid() && bl3.isValid() && tr2.isValid() && tr3.isValid()) {
			// The estimated centre of the bottom-right alignment pattern.
			const PointF inter = (Intersect(bl2, tr2) + Intersect(bl3, tr3)) / 2;
			if (dimension > 21)
				if (auto a = FindAlignmentPattern(image, moduleSize, inter)) br = *a;

			const int minExtent = std::min({fp.bottomLeft.extent, fp.topLeft.extent, fp.topRight.extent});
			const int maxExtent = std::max({fp.bottomLeft.extent, fp.topLeft.extent, fp.topRight.extent});
			if (!image.isIn(br) && (maxExtent > 1.1 * minExtent ||
									(bl2.isHighRes() && bl3.isHighRes() && tr2.isHighRes() && tr3.isHighRes())))
				br = inter;
		}
	} else if (dimension > 21) {
		// One finder is inferred, so its edges cannot be traced: look for the alignment pattern where the
		// parallelogram spanned by the three centres puts it.
		const auto guess = ModuleToPixel(dimension, 0, fp.topLeft, fp.topRight,
										 fp.topRight - fp.topLeft + fp.bottomLeft, fp.bottomLeft);
		if (guess.isValid())
			if (auto a = FindAlignmentPattern(image, moduleSize, guess(PointF(dimension - 6.5, dimension - 6.5))))
				br = *a;
	}

	// Without a fourth corner: the parallelogram completion, standing for a virtual finder centre.
	if (!image.isIn(br)) {
		br = fp.topRight - fp.topLeft + fp.bottomLeft;
		f = 0;
	}

	auto mod2Pix = ModuleToPixel(dimension, f, fp.topLeft, fp.topRight, br, fp.bottomLeft);
	if (!mod2Pix.isValid()) return {};

	if (dimension < 45) // below version 7: no version information, at most one alignment pattern
		return QRGrid{dimension, {ROI{0, dimension, 0, dimension, mod2Pix}}};

	const Version* version = Version::DecodeVersionInformation(ReadVersionWord(image, mod2Pix, dimension, false),
															   ReadVersionWord(image, mod2Pix, dimension, true));
	if (!version || std::abs(version->dimension() - dimension) > 8) return {};
	if (version->dimension() != dimension) {
		dimension = version->dimension();
		mod2Pix = ModuleToPixel(dimension, f, fp.topLeft, fp.topRight, br, fp.bottomLeft);
		if (!mod2Pix.isValid()) return {};
	}

	const auto& A = version->alignmentCenters();
	if (A.size() < 2) return {};
	const int N = static_cast<int>(A.size()) - 1;
	std::vector<std::optional<PointF>> P(static_cast<size_t>((N + 1) * (N + 1)));
	auto at = [&](int x, int y) -> std::optional<PointF>& { return P[static_cast<size_t>(y * (N + 1) + x)]; };
	auto project = [&](int x, int y) { return mod2Pix(PointF(A[x] + 0.5, A[y] + 0.5)); };

	// The inner corner of each finder's ring is the centre of the neighbouring alignment position.
	for (auto [x, y, finder, seen] :
		 {std::tuple{0, 0, &fp.topLeft, seenTL}, {0, N, &fp.bottomLeft, seenBL}, {N, 0, &fp.topRight, seenTR}}) {
		const PointF guess = project(x, y);
		at(x, y) = guess;
		if (!seen) continue;
		if (auto corners = FindConcentricPatternCorners(image, *finder, finder->extent, 2))
			for (const auto& corner : *corners)
				if (distance(corner, guess) < finder->extent / 2) at(x, y) = corner;
	}

	auto orProject = [&](int x, int y) { return at(x, y) ? *at(x, y) : project(x, y); };

	// First pass: look for each pattern where its neighbours predict it.
	for (int y = 0; y <= N; ++y)
		for (int x = 0; x <= N; ++x) {
			if (at(x, y)) continue;
			const PointF estimate =
				x * y == 0 ? project(x, y) : orProject(x - 1, y) + orProject(x, y - 1) - orProject(x - 1, y - 1);
			if (auto a = FindAlignmentPattern(image, moduleSize, estimate)) at(x, y) = *a;
		}

	// Second pass: intersect the lines through found patterns in the same row and column.
	for (int y = 0; y <= N; ++y)
		for (int x = 0; x <= N; ++x) {
			if (at(x, y)) continue;
			std::vector<PointF> hori, vert;
			for (int k = 0; k < 2 * N + 2 && (hori.size() < 2 || vert.size() < 2); ++k) {
				const int off = (k / 2 + 1) * (k % 2 ? 1 : -1);
				if (hori.size() < 2 && x + off >= 0 && x + off <= N && at(x + off, y)) hori.push_back(*at(x + off, y));
				if (vert.size() < 2 && y + off >= 0 && y + off <= N && at(x, y + off)) vert.push_back(*at(x, y + off));
			}
			if (hori.size() < 2 || vert.size() < 2) continue;
			const PointF estimate = Intersect(RegressionLine(hori[0], hori[1]), RegressionLine(vert[0], vert[1]));
			if (!IsNearImage(image, estimate)) continue;
			auto a = FindAlignmentPattern(image, moduleSize, estimate);
			at(x, y) = a ? *a : estimate;
		}

	if (at(N, N)) {
		mod2Pix = ModuleToPixel(dimension, 3, fp.topLeft, fp.topRight, *at(N, N), fp.bottomLeft);
		if (!mod2Pix.isValid()) return {};
	}

	// Third pass: whatever is still missing comes from the overall transform.
	for (int y = 0; y <= N; ++y)
		for (int x = 0; x <= N; ++x)
			if (!at(x, y)) at(x, y) = project(x, y);

	QRGrid grid{dimension, {}};
	grid.rois.reserve(static_cast<size_t>(N * N));
	for (int y = 0; y < N; ++y)
		for (int x = 0; x < N; ++x) {
			const int x0 = A[x], x1 = A[x + 1], y0 = A[y], y1 = A[y + 1];
			grid.rois.push_back(
				{x == 0 ? x0 - 6 : x0, x == N - 1 ? x1 + 7 : x1, y == 0 ? y0 - 6 : y0, y == N - 1 ? y1 + 7 : y1,
				 PerspectiveTransform{QuadrilateralF({x0 + 0.5, y0 + 0.5}, {x1 + 0.5, y0 + 0.5}, {x1 + 0.5, y1 + 0.5},
													 {x0 + 0.5, y1 + 0.5}),
									  QuadrilateralF(*at(x, y), *at(x + 1, y), *at(x + 1, y + 1), *at(x, y + 1))}});
		}
	return grid;
}

DetectorResult SampleQR(const BitMatrix& image, const FinderPatternSet& fp)
{
	auto grid = LocateQR(image, fp);
	if (!grid) return {};
	return SampleGrid(image, grid->dimension, grid->dimension, grid->rois);
}

DetectorResult DetectPureQR(const BitMatrix& image)
{
	int left, top, width, height;
	if (!image.findBoundingBox(left, top, width, height, 21) || std::abs(width - height) > 1) return {};
	const int right = left + width - 1, bottom = top + height - 1;

	FinderRuns diagonal = {};
	for (auto [p, d] : {std::pair{PointI{left, top}, PointI{1, 1}}, std::pair{PointI{right, top}, PointI{-1, 1}},
						std::pair{PointI{left, bottom}, PointI{1, -1}}}) {
		diagonal = BitMatrixCursorI(image, p, d).readPatternFromBlack<FinderRuns>(1, width / 3 + 1);
		if (!IsPattern(ViewOf(diagonal.data(), 5), QR_FINDER_PATTERN)) return {};
	}

	const int w = Sum(diagonal);
	const int dimension = DimensionBetween(image, {PointF(PointI{left, top} + w / 2 * PointI{1, 1}), w},
										   {PointF(PointI{right, top} + w / 2 * PointI{-1, 1}), w})
							  .dimension;
	if (!Version::IsValidSize({dimension, dimension}, Type::Model2)) return {};
	const float moduleSize = float(width) / dimension;

	return DeflateChecked(image, dimension, dimension, top + moduleSize / 2, left + moduleSize / 2, moduleSize,
						  {PointI{left, top}, {right, top}, {right, bottom}, {left, bottom}});
}

} // namespace Symbra::QRCode
