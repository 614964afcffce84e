// rMQR Code symbols: sampling from the finder pattern and the sub-finder in the opposite corner, fitted
// to the timing patterns, and the pure-symbol detector.

#include "qrcode/QRDetector.h"

#include "BitMatrix.h"
#include "BitMatrixCursor.h"
#include "ConcentricFinder.h"
#include "GridSampler.h"
#include "PerspectiveTransform.h"
#include "RegressionLine.h"
#include "qrcode/QRDetectorCommon.h"
#include "qrcode/QRFormatInformation.h"
#include "qrcode/QRVersion.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

namespace Symbra::QRCode {

namespace {

template<typename P>
P CenterOf(const Quadrilateral<P>& q)
{
	return (q[0] + q[1] + q[2] + q[3]) / 4.0;
}

// How many modules of the top and bottom rows of an rMQR symbol (its timing patterns, black at even x)
// the transform samples with the right colour. Invalid transforms score -1.
int TimingScore(const BitMatrix& image, const PerspectiveTransform& mod2Pix, int width, int height)
{
	if (!mod2Pix.isValid()) return -1;
	int score = 0;
	for (int y : {0, height - 1})
		for (int x = 8; x < width - 8; ++x) {
			const PointF p = mod2Pix(centered(PointI{x, y}));
			if (image.isIn(p) && image.get(PointI(p)) == (x % 2 == 0)) ++score;
		}
	return score;
}

// Moves the destination corners 1..3 of the transform from src to dst by up to a few steps of half a
// module while that makes the timing patterns fit better (corner 0, the finder centre, stays).
PerspectiveTransform RefineByTiming(const BitMatrix& image, const QuadrilateralF& src, QuadrilateralF dst, int width,
									int height, double moduleSize)
{
	PerspectiveTransform best(src, dst);
	int bestScore = TimingScore(image, best, width, height);
	if (bestScore < 0) return best;
	const double step = std::max(0.5, moduleSize / 2);
	static constexpr PointF DIRS[] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {-1, -1}, {1, -1}, {-1, 1}};
	for (int round = 0; round < 16; ++round) {
		bool improved = false;
		for (int corner = 1; corner < 4; ++corner)
			for (auto d : DIRS) {
				auto moved = dst;
				moved[corner] = moved[corner] + step * d;
				PerspectiveTransform t(src, moved);
				const int score = TimingScore(image, t, width, height);
				if (score > bestScore) {
					bestScore = score;
					best = t;
					dst = moved;
					improved = true;
				}
			}
		if (!improved) break;
	}
	return best;
}

// The transform refitted to the four outer sides of the symbol, found by casting rays inward from the
// quiet zone around the grid that `mod2Pix` predicts. Unlike the finder and the small sub-finder, the sides
// span the whole symbol, so their lines fix the far end even at small module sizes and under perspective.
std::optional<PerspectiveTransform> FitToSides(const BitMatrix& image, const PerspectiveTransform& mod2Pix, int W,
											   int H)
{
	const double moduleSize = distance(mod2Pix(PointF(0, 0)), mod2Pix(PointF(W, 0))) / W;
	if (!(moduleSize > 0)) return {};
	constexpr double OUT = 3;
	const double w = W, h = H;
	auto top = FitSide(image, mod2Pix, {1, 0}, {w - 1, 0}, {0, 1}, OUT, moduleSize);
	auto bottom = FitSide(image, mod2Pix, {1, h}, {w - 1, h}, {0, -1}, OUT, moduleSize);
	auto left = FitSide(image, mod2Pix, {0, 0.5}, {0, h - 0.5}, {1, 0}, OUT, moduleSize);
	if (!top || !bottom || !left) return {};
	const PointF tl = Intersect(*left, *top), bl = Intersect(*bottom, *left);
	if (!IsNearImage(image, tl) || !IsNearImage(image, bl)) return {};

	// The far side: the top and bottom rows are timing patterns (no light run longer than a module) that
	// end at the symbol's right edge, so walking along each from the finder side the last dark pixel before
	// a wide light gap is the end of the row. This does not depend on how well the prediction guessed the
	// symbol's length.
	const PointF down = (bl - tl) / h;
	const double module = std::sqrt(dot(down, down));
	const PointF predicted = mod2Pix(PointF(w, 0)) - mod2Pix(PointF(0, 0));
	auto rowEnd = [&](const RegressionLine& edge, PointF rowStart) {
		return RowEnd(image, edge, rowStart + 4 * module * AlongLine(edge, predicted), predicted, module,
					  1.5 * std::sqrt(dot(predicted, predicted)) + 4 * module);
	};
	std::optional<RegressionLine> right;
	auto tr = rowEnd(*top, tl + 0.5 * down), br = rowEnd(*bottom, bl - 0.5 * down);
	if (tr && br) {
		// Plausible only when the rows come out about as long as W modules.
		const double lt = distance(tl + 0.5 * down, *tr) / module, lb = distance(bl - 0.5 * down, *br) / module;
		if (std::abs(lt - w) < 0.1 * w && std::abs(lb - w) < 0.1 * w) right = RegressionLine(*tr, *br);
	}
	if (!right) right = FitSide(image, mod2Pix, {w, 0.5}, {w, h - 0.5}, {-1, 0}, OUT, moduleSize);
	if (!right || !right->isValid()) return {};
	const QuadrilateralF corners(tl, Intersect(*top, *right), Intersect(*right, *bottom), bl);
	for (const auto& c : corners)
		if (!IsNearImage(image, c)) return {};
	PerspectiveTransform res(RectangleQuad(W, H), corners);
	if (!res.isValid()) return {};
	return res;
}

} // namespace

DetectorResult SampleRMQR(const BitMatrix& image, const ConcentricPattern& fp, bool fitSides,
						  PerspectiveTransform* mod2PixOut)
{
	auto sample = [&](const PerspectiveTransform& mod2Pix, int W, int H) -> DetectorResult {
		if (!fitSides) {
			if (mod2PixOut) *mod2PixOut = mod2Pix;
			return SampleGrid(image, W, H, mod2Pix);
		}
		auto fitted = FitToSides(image, mod2Pix, W, H);
		if (!fitted) return {};
		if (mod2PixOut) *mod2PixOut = *fitted;
		return SampleGrid(image, W, H, *fitted);
	};

	// The second attempt also takes finders whose outer ring a scratch or a spot broke.
	auto fpQuad = FinderRingCorners(image, fp, fitSides);
	if (!fpQuad) return {};

	// The first four timing modules right of the finder, then the 18 format modules beside it.
	static constexpr PointI TIMING_COORDS[] = {{8, 0}, {9, 0}, {10, 0}, {11, 0}};
	static constexpr PointI FORMAT_INFO_COORDS[] = {{11, 3}, {11, 2}, {11, 1}, {10, 5}, {10, 4}, {10, 3},
													{10, 2}, {10, 1}, {9, 5},  {9, 4},  {9, 3},  {9, 2},
													{9, 1},  {8, 5},  {8, 4},  {8, 3},  {8, 2},  {8, 1}};
	const auto srcQuad = RectangleQuad(7, 7, 0.5);

	FormatInformation bestFI;
	PerspectiveTransform bestPT;
	QuadrilateralF bestQuad;
	bool stretched = false;
	for (int i = 0; i < 4; ++i) {
		PerspectiveTransform mod2Pix(srcQuad, RotatedCorners(*fpQuad, i));
		if (!mod2Pix.isValid()) continue;
		// The second attempt follows the timing row beside the finder: on a curved surface its modules may be
		// wider than the finder's, and the format information beside it is off the finder's grid.
		bool stretch = false;
		if (fitSides)
			if (auto t = StretchAlongTopRow(image, mod2Pix, 16)) {
				mod2Pix = *t;
				stretch = true;
			}
		auto pix = [&](PointI m) { return mod2Pix(centered(m)); };
		if (!IsBlack(image, pix(TIMING_COORDS[0])) || !IsWhite(image, pix(TIMING_COORDS[1])) ||
			!IsBlack(image, pix(TIMING_COORDS[2])) || !IsWhite(image, pix(TIMING_COORDS[3])))
			continue;
		uint32_t bits = 0;
		for (auto m : FORMAT_INFO_COORDS) bits = (bits << 1) | (IsBlack(image, pix(m)) ? 1 : 0);
		auto fi = FormatInformation::DecodeRMQR(bits, 0);
		if (fi.distance < bestFI.distance) {
			bestFI = fi;
			bestPT = mod2Pix;
			bestQuad = RotatedCorners(*fpQuad, i);
			stretched = stretch;
		}
	}

	if (!bestFI.isUsable()) return {};
	const auto size = Version::SymbolSize(bestFI.formatVersion, Type::rMQR);
	const int W = size.x, H = size.y;
	if (W <= 0 || H <= 0) return {};

	// The sub-finder in the bottom-right corner fixes the far end of the symbol.
	// The finder alone fixes the far end only roughly: when the sub-finder is not where it predicts, the
	// transform is first aligned with the timing patterns of the top and bottom rows.
	const QuadrilateralF centers({3.5, 3.5}, {W - 2.5, 3.5}, {W - 2.5, H - 2.5}, {3.5, H - 2.5});
	// Far from the finder its perspective is unreliable: a fraction of a pixel of perspective in the
	// measured corners becomes modules over the symbol's width. The affine map of the parallelogram that
	// best fits the corners extrapolates safely.
	{
		const auto& q = bestQuad;
		const PointF u = (q[1] - q[0] + q[2] - q[3]) / 2, v = (q[3] - q[0] + q[2] - q[1]) / 2;
		const PointF m = CenterOf(q);
		const PerspectiveTransform affine(
			srcQuad, QuadrilateralF(m - u / 2 - v / 2, m + u / 2 - v / 2, m + u / 2 + v / 2, m - u / 2 + v / 2));
		if (affine.isValid() && !stretched) bestPT = affine;
	}
	// The search ranges derive from the module size: rounded up, so that at fractional module sizes
	// (1.5 px: a finder of 10 or 11 pixels) the rings of the sub-finder stay within them.
	const int searchModule = static_cast<int>(fp.extent / 7.0 + 1);
	auto s = FindAlignmentPattern(image, searchModule, bestPT(centers[2]));
	if (!s) {
		bestPT = RefineByTiming(
			image, centers,
			QuadrilateralF(bestPT(centers[0]), bestPT(centers[1]), bestPT(centers[2]), bestPT(centers[3])), W, H,
			fp.extent / 7.0);
		s = FindAlignmentPattern(image, searchModule, bestPT(centers[2]));
	}
	if (s) {
		if (auto sq = FindConcentricPatternCorners(image, *s, fp.extent / 2, 1)) {
			// The finder's corners are ordered by the rotation its format information was read in (corner 0
			// at the symbol's top-left). The sub-finder's are turned to point the same ways from its centre.
			// (Picking the corners nearest to and farthest from the other pattern instead is a guess at a
			// tie for symbols 7 modules high: there the two patterns' centres are one module apart vertically,
			// and a small tilt of a long symbol changes which corner is nearer.)
			const auto& quad = bestQuad;
			const PointF sqCenter = CenterOf(*sq), quadCenter = CenterOf(quad);
			int turn = 0;
			double bestFit = -4;
			for (int k = 0; k < 4; ++k) {
				double fit = 0;
				for (int i = 0; i < 4; ++i)
					fit += dot(normalized((*sq)[(i + k) % 4] - sqCenter), normalized(quad[i] - quadCenter));
				if (fit > bestFit) {
					bestFit = fit;
					turn = k;
				}
			}
			const auto sub = RotatedCorners(*sq, turn);

			auto line = [](PointF a, PointF b) { return RegressionLine(a, b); };
			PerspectiveTransform mod2Pix;
			if (H > 9) {
				const PointF tr = (Intersect(line(quad[0], quad[1]), line(sub[1], sub[2])) +
								   Intersect(line(quad[3], quad[2]), line(sub[0], sub[3]))) /
								  2;
				const PointF bl = (Intersect(line(quad[0], quad[3]), line(sub[2], sub[3])) +
								   Intersect(line(quad[1], quad[2]), line(sub[0], sub[1]))) /
								  2;
				const QuadrilateralF src({3.5, 3.5}, {W - 2.5, 3.5}, {W - 2.5, H - 2.5}, {3.5, H - 2.5});
				const PointF c = fp;
				mod2Pix = PerspectiveTransform(src, QuadrilateralF(c, tr, *s, bl));
				// The sub-finder is small, so the lines through its sides are extrapolated over the whole
				// symbol width and at small module sizes may miss the bottom-left corner by a module or more.
				// The parallelogram completions are tried as well and the one that fits the timing
				// patterns of the top and bottom rows best wins.
				int bestScore = TimingScore(image, mod2Pix, W, H);
				// The affine completion: lines through the finder centre and the sub-finder centre along the
				// directions of the finder's sides, which are longer and so more reliable than the sub-finder's.
				const RegressionLine hFinder(c, c + (quad[1] - quad[0])), vFinder(c, c + (quad[3] - quad[0]));
				const RegressionLine hSub(*s, *s + (quad[1] - quad[0])), vSub(*s, *s + (quad[3] - quad[0]));
				const PointF trAffine = Intersect(hFinder, vSub), blAffine = Intersect(vFinder, hSub);
				for (auto alt : {PerspectiveTransform(src, QuadrilateralF(c, trAffine, *s, blAffine)),
								 PerspectiveTransform(src, QuadrilateralF(c, tr, *s, c + *s - tr)),
								 PerspectiveTransform(src, QuadrilateralF(c, c + *s - bl, *s, bl))}) {
					const int score = TimingScore(image, alt, W, H);
					if (score > bestScore) {
						bestScore = score;
						mod2Pix = alt;
					}
				}
			} else {
				mod2Pix =
					PerspectiveTransform(QuadrilateralF({6.5, 0.5}, {W - 1.5, H - 3.5}, {W - 1.5, H - 1.5}, {6.5, 6.5}),
										 QuadrilateralF(quad[1], sub[1], sub[2], quad[2]));
			}
			if (!mod2Pix.isValid()) return {};
			if (H > 9) {
				const QuadrilateralF src({3.5, 3.5}, {W - 2.5, 3.5}, {W - 2.5, H - 2.5}, {3.5, H - 2.5});
				mod2Pix = RefineByTiming(
					image, src, QuadrilateralF(mod2Pix(src[0]), mod2Pix(src[1]), mod2Pix(src[2]), mod2Pix(src[3])), W,
					H, fp.extent / 7.0);
			}
			return sample(mod2Pix, W, H);
		}
	}

	return sample(bestPT, W, H);
}

DetectorResult DetectPureRMQR(const BitMatrix& image)
{
	int left, top, width, height;
	if (!image.findBoundingBox(left, top, width, height, 7) || height >= width) return {};
	const int right = left + width - 1, bottom = top + height - 1;

	auto evenRuns = [](const auto& runs) {
		const double m = double(Sum(runs)) / runs.size();
		if (m == 0) return false;
		return std::all_of(runs.begin(), runs.end(), [m](int r) { return std::abs(r - m) <= m * 0.5 + 0.5; });
	};

	auto finder = BitMatrixCursorI(image, {left, top}, {1, 1}).readPatternFromBlack<FinderRuns>(1);
	if (!IsPattern(ViewOf(finder.data(), 5), QR_FINDER_PATTERN)) return {};

	using SubRuns = std::array<PatternType, 4>;
	auto subFinder = BitMatrixCursorI(image, {right, bottom}, {-1, -1}).readPatternFromBlack<SubRuns>(1);
	if (!evenRuns(subFinder)) return {};

	using TimingRuns = std::array<PatternType, 10>;
	int timingSum = 0;
	for (auto [p, d] : {std::pair{PointI{right, top}, PointI{-1, 0}}, std::pair{PointI{left, bottom}, PointI{1, 0}},
						std::pair{PointI{left, top}, PointI{1, 0}}, std::pair{PointI{right, bottom}, PointI{-1, 0}}}) {
		BitMatrixCursorI cur(image, p, d);
		cur.stepToEdge(2 + (cur.isWhite() ? 1 : 0));
		auto timing = cur.readPattern<TimingRuns>();
		if (!evenRuns(timing)) return {};
		timingSum += Sum(timing);
	}

	const float moduleSize = float(Sum(finder) + Sum(subFinder) + timingSum) / (7 + 4 + 4 * 10);
	const int W = static_cast<int>(std::lround(width / moduleSize));
	const int H = static_cast<int>(std::lround(height / moduleSize));
	if (!Version::IsValidSize({W, H}, Type::rMQR)) return {};

	return DeflateChecked(image, W, H, top + moduleSize / 2, left + moduleSize / 2, moduleSize,
						  {PointI{left, top}, {right, top}, {right, bottom}, {left, bottom}});
}

} // namespace Symbra::QRCode
