// Micro QR Code symbols: sampling from their one finder pattern, and the pure-symbol detector.

#include "qrcode/QRDetector.h"

#include "BitMatrix.h"
#include "BitMatrixCursor.h"
#include "ConcentricFinder.h"
#include "GridSampler.h"
#include "PerspectiveTransform.h"
#include "qrcode/QRDetectorCommon.h"
#include "qrcode/QRFormatInformation.h"
#include "qrcode/QRVersion.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <utility>

namespace Symbra::QRCode {

namespace {

// (0, 8) and (8, 0) are the innermost timing modules, the 15 between them the format information.
constexpr PointI FORMAT_INFO_COORDS[] = {{0, 8}, {1, 8}, {2, 8}, {3, 8}, {4, 8}, {5, 8}, {6, 8}, {7, 8}, {8, 8},
										 {8, 7}, {8, 6}, {8, 5}, {8, 4}, {8, 3}, {8, 2}, {8, 1}, {8, 0}};

// The format information read through mod2Pix; unusable when the timing modules at its ends are not dark.
FormatInformation ReadFormat(const BitMatrix& image, const PerspectiveTransform& mod2Pix)
{
	auto pix = [&](PointI m) { return mod2Pix(centered(m)); };
	if (!IsBlack(image, pix(FORMAT_INFO_COORDS[0])) || !image.isIn(pix(FORMAT_INFO_COORDS[8])) ||
		!IsBlack(image, pix(FORMAT_INFO_COORDS[16])))
		return {};
	uint32_t bits = 0;
	for (int k = 1; k <= 15; ++k) bits = (bits << 1) | (IsBlack(image, pix(FORMAT_INFO_COORDS[k])) ? 1 : 0);
	return FormatInformation::DecodeMQR(bits);
}

// The grid of the symbol whose finder's corners, turned so that the outer corner comes first, map to
// `finder`, fitted to the symbol's outer sides: the top row and the left column are timing patterns whose
// outer edges and ends fix three corners; the fourth is where the lines of the right and bottom sides meet
// (or the parallelogram completion). The size follows from the length of the timing rows, not from the
// format information, which is then read through the fitted grid and must agree with it.
std::optional<std::pair<PerspectiveTransform, int>> FitToSides(const BitMatrix& image,
															   const PerspectiveTransform& finder)
{
	const PointF o = finder(PointF(0, 0));
	const double mx = distance(o, finder(PointF(7, 0))) / 7, my = distance(o, finder(PointF(0, 7))) / 7;
	if (!(mx > 0) || !(my > 0)) return {};
	// The sides are first fitted along the finder and the shortest symbol's timing patterns, then, once the
	// timing rows' ends are known, along their whole length, and the ends are looked for again.
	std::optional<RegressionLine> top, left;
	std::optional<PointF> trEnd, blEnd;
	PointF tl;
	double lenX = 10.5, lenY = 10.5;
	int runsX = 0, runsY = 0;
	for (int pass = 0; pass < 2; ++pass) {
		top = FitSide(image, finder, {0.5, 0}, {lenX, 0}, {0, 1}, 2, mx);
		left = FitSide(image, finder, {0, 0.5}, {0, lenY}, {1, 0}, 2, my);
		if (!top || !left) return {};
		tl = Intersect(*left, *top);
		if (!IsNearImage(image, tl)) return {};
		const PointF along = AlongLine(*top, finder(PointF(7, 0)) - o),
					 down = AlongLine(*left, finder(PointF(0, 7)) - o);
		trEnd = RowEnd(image, *top, tl + 0.5 * my * down + 7.5 * mx * along, along, mx, 12 * mx, &runsX);
		blEnd = RowEnd(image, *left, tl + 0.5 * mx * along + 7.5 * my * down, down, my, 12 * my, &runsY);
		if (!trEnd || !blEnd) return {};
		lenX = std::clamp(distance(tl, *trEnd) / mx, 10.5, 16.5);
		lenY = std::clamp(distance(tl, *blEnd) / my, 10.5, 16.5);
	}
	const PointF tr = top->project(*trEnd), bl = left->project(*blEnd);
	const double dx = distance(tl, tr) / mx, dy = distance(tl, bl) / my;
	// The timing modules from (8, 0) and (0, 8) on are dark at even positions: the dark runs passed count
	// the modules exactly where the binarization kept them apart; perspective makes the lengths measured in
	// finder modules less exact.
	int dim = 2 * runsX + 7;
	if (runsX != runsY || std::abs(dx - dim) > 2.5 || std::abs(dy - dim) > 2.5) {
		dim = 2 * static_cast<int>(std::lround(((dx + dy) / 2 - 1) / 2)) + 1;
		if (std::abs(dx - dim) > 1.5 || std::abs(dy - dim) > 1.5) return {};
	}
	if (dim < 11 || dim > 17) return {};

	const double d = dim;
	PointF br = tr + bl - tl;
	const PerspectiveTransform affine(RectangleQuad(dim, dim), QuadrilateralF(tl, tr, br, bl));
	if (!affine.isValid()) return {};
	const auto right = FitSide(image, affine, {d, 0.5}, {d, d - 0.5}, {-1, 0}, 2, (mx + my) / 2);
	const auto bottom = FitSide(image, affine, {0.5, d}, {d - 0.5, d}, {0, -1}, 2, (mx + my) / 2);
	if (right && bottom) {
		// Keystone moves the fourth corner from the parallelogram's by a few modules; a corner further off
		// comes from a side fitted to something else.
		const PointF fitted = Intersect(*right, *bottom);
		if (IsNearImage(image, fitted) && distance(fitted, br) < 4 * (mx + my) / 2) br = fitted;
	}
	PerspectiveTransform res(RectangleQuad(dim, dim), QuadrilateralF(tl, tr, br, bl));
	if (!res.isValid()) return {};
	return std::pair{res, dim};
}

} // namespace

DetectorResult SampleMQR(const BitMatrix& image, const ConcentricPattern& fp, bool fitSides,
						 PerspectiveTransform* mod2PixOut)
{
	// The second attempt also takes finders whose outer ring a scratch or a spot broke.
	auto fpQuad = FinderRingCorners(image, fp, fitSides);
	if (!fpQuad) return {};

	const auto srcQuad = RectangleQuad(7, 7, 0.5);

	FormatInformation bestFI;
	PerspectiveTransform bestPT;
	for (int i = 0; i < 4; ++i) {
		PerspectiveTransform mod2Pix(srcQuad, RotatedCorners(*fpQuad, i));
		if (!mod2Pix.isValid()) continue;
		int fittedDim = 0;
		if (fitSides) {
			auto fitted = FitToSides(image, mod2Pix);
			if (!fitted) continue;
			mod2Pix = fitted->first;
			fittedDim = fitted->second;
		}
		auto fi = ReadFormat(image, mod2Pix);
		if (fittedDim && fi.isUsable() && Version::SymbolSize(fi.formatVersion, Type::Micro).x != fittedDim) continue;
		if (fi.distance < bestFI.distance) {
			bestFI = fi;
			bestPT = mod2Pix;
		}
	}

	if (!bestFI.isUsable()) return {};
	const int dim = Version::SymbolSize(bestFI.formatVersion, Type::Micro).x;
	if (dim <= 0) return {};

	// A Micro QR finder must not be the corner of a larger QR Code symbol: the row and column just outside
	// the symbol are mostly light.
	int blackCount = 0;
	for (int i = 0; i < dim; ++i)
		if (IsBlack(image, bestPT(centered(PointI{i, dim}))) && IsBlack(image, bestPT(centered(PointI{dim, i}))))
			++blackCount;
	if (blackCount > 2 * dim / 3) return {};

	if (mod2PixOut) *mod2PixOut = bestPT;
	return SampleGrid(image, dim, dim, bestPT);
}

DetectorResult DetectPureMQR(const BitMatrix& image)
{
	int left, top, width, height;
	if (!image.findBoundingBox(left, top, width, height, 11) || std::abs(width - height) > 1) return {};
	const int right = left + width - 1, bottom = top + height - 1;

	auto diagonal = BitMatrixCursorI(image, {left, top}, {1, 1}).readPatternFromBlack<FinderRuns>(1);
	if (!IsPattern(ViewOf(diagonal.data(), 5), QR_FINDER_PATTERN)) return {};

	const float moduleSize = float(Sum(diagonal)) / 7;
	const int dimension = static_cast<int>(std::lround(width / moduleSize));
	if (dimension < 11 || dimension > 17 || dimension % 2 == 0) return {};

	return DeflateChecked(image, dimension, dimension, top + moduleSize / 2, left + moduleSize / 2, moduleSize,
						  {PointI{left, top}, {right, top}, {right, bottom}, {left, bottom}});
}

} // namespace Symbra::QRCode
