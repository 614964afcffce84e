// Second attempts for QR Code symbols that the regular detection located badly or not at all: candidate
// symbols around two finder patterns whose third one is lost, and sampling from the grey image where a bright
// spot or uneven light fooled the black matrix.

#include "qrcode/QRDetector.h"

#include "BitMatrix.h"
#include "ConcentricFinder.h"
#include "GreyModules.h"
#include "qrcode/QRDetectorCommon.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace Symbra::QRCode {

namespace {

// How far the sides of the finder square at p turn away from the direction d, in degrees from 0 (a side runs
// along d) to 45 (d runs along a diagonal); negative when the square's corners are not found.
double SideAngle(const BitMatrix& image, const ConcentricPattern& p, PointF d)
{
	const auto corners = FindConcentricPatternCorners(image, p, p.extent, 2);
	if (!corners) return -1;
	const PointF side = (*corners)[1] - (*corners)[0];
	const double a = std::abs(std::atan2(cross(side, d), dot(side, d))) * 180 / 3.14159265358979323846;
	const double m = std::fmod(a, 90.0);
	return std::min(m, 90 - m);
}

// The share of timing modules that alternate as they should on the line 3 modules from the centres of the
// neighbouring finders a and b toward `side` (a unit vector), for a symbol of `dimension` modules. The timing
// pattern runs from module 8 to module dimension - 9 and starts dark.
double TimingScore(const BitMatrix& image, PointF a, PointF b, PointF side, int dimension, double moduleSize)
{
	const int n = dimension - 16;
	if (n <= 0) return 0;
	int good = 0;
	for (int i = 0; i < n; ++i) {
		const double t = (i + 8 + 0.5 - 3.5) / (dimension - 7);
		const PointF p = a + t * (b - a) + 3 * moduleSize * side;
		if (!image.isIn(p)) return 0;
		good += image.get(PointI(p)) == (i % 2 == 0);
	}
	return double(good) / n;
}

// The set with the given top-left corner and the other two named by the turn from one to the other.
FinderPatternSet Oriented(const ConcentricPattern& tl, const ConcentricPattern& x, const ConcentricPattern& y)
{
	if (cross(PointF(x) - PointF(tl), PointF(y) - PointF(tl)) >= 0) return {y, tl, x};
	return {x, tl, y};
}

unsigned SeenExcept(const FinderPatternSet& set, PointF missing)
{
	if (PointF(set.bottomLeft) == missing) return SeenTopLeft | SeenTopRight;
	if (PointF(set.topRight) == missing) return SeenTopLeft | SeenBottomLeft;
	return SeenBottomLeft | SeenTopRight;
}

} // namespace

std::vector<InferredSet> InferFinderPatternSets(const BitMatrix& image, const ConcentricPattern& a,
												const ConcentricPattern& b)
{
	std::vector<InferredSet> res;
	if (a.extent <= 0 || b.extent <= 0 || a.extent > 3 * b.extent / 2 || b.extent > 3 * a.extent / 2) return res;
	const PointF d = b - a;
	if (d.x == 0 && d.y == 0) return res;
	const DimensionHint est = EstimateDimension(image, a, b);
	if (est.dimension == 0) return res;

	// The sides of both finder squares tell whether the pair shares a side of the symbol or a diagonal of it.
	const double angleA = SideAngle(image, a, d), angleB = SideAngle(image, b, d);
	double angle = angleA < 0 ? angleB : angleB < 0 ? angleA : (angleA + angleB) / 2;
	// An angle not measured (-1) tries both.
	const bool neighbours = angle < 30;
	const bool opposite = angle < 0 || angle > 15;
	const int extent = (a.extent + b.extent) / 2;
	const PointF perp = {-d.y, d.x};

	if (neighbours && est.dimension >= 21 && est.dimension <= 177) {
		const PointF unit = normalized(perp);
		double score[2];
		for (int i = 0; i < 2; ++i)
			score[i] = TimingScore(image, a, b, (i ? -1.0 : 1.0) * unit, est.dimension, est.moduleSize);
		for (int i = 0; i < 2; ++i) {
			// The timing pattern between the two finders lies on the symbol's side; where it is clear on one side
			// only, the other is not tried.
			if (score[i] < 0.7 && score[1 - i] >= 0.8) continue;
			const PointF s = (i ? -1.0 : 1.0) * perp;
			for (int k = 0; k < 2; ++k) {
				const ConcentricPattern& tl = k ? b : a;
				const ConcentricPattern& other = k ? a : b;
				const ConcentricPattern missing(PointF(tl) + s, extent);
				InferredSet c{Oriented(tl, other, missing), est};
				c.hint.seen = SeenExcept(c.set, missing);
				res.push_back(c);
			}
		}
	}

	if (opposite) {
		// Read along the diagonal, the distance between the centres in module sizes measured along it is the
		// module count between them on a side.
		DimensionHint hint = est;
		hint.moduleSize = est.moduleSize / std::sqrt(2.0);
		if (hint.dimension >= 21 && hint.dimension <= 177) {
			const PointF mid = (PointF(a) + PointF(b)) / 2;
			for (double side : {1.0, -1.0}) {
				const ConcentricPattern tl(mid + side / 2 * perp, extent);
				InferredSet c{Oriented(tl, a, b), hint};
				c.hint.seen = SeenBottomLeft | SeenTopRight;
				res.push_back(c);
			}
		}
	}
	return res;
}

int TimingErrors(const BitMatrix& bits)
{
	const int dim = bits.width();
	if (dim < 21 || bits.height() != dim) return -1;
	int errors = 0;
	for (int i = 8; i <= dim - 9; ++i) errors += (bits.get(i, 6) != (i % 2 == 0)) + (bits.get(6, i) != (i % 2 == 0));
	return errors;
}

InferredSet RefineInferredSet(const BitMatrix& image, const InferredSet& c, int& errors)
{
	ConcentricPattern FinderPatternSet::*missing = !(c.hint.seen & SeenTopLeft)    ? &FinderPatternSet::topLeft
												   : !(c.hint.seen & SeenTopRight) ? &FinderPatternSet::topRight
																				   : &FinderPatternSet::bottomLeft;
	// The timing errors of the grid through the candidate's corners, from the timing modules alone.
	auto score = [&image](const InferredSet& s) {
		auto grid = LocateQR(image, s.set, s.hint);
		if (!grid || grid->rois.size() != 1) return -1;
		const auto& toPixel = grid->rois.front().toPixel;
		const int dim = grid->dimension;
		int e = 0;
		for (int i = 8; i <= dim - 9; ++i)
			for (PointF m : {PointF(i + 0.5, 6.5), PointF(6.5, i + 0.5)}) {
				const PointF p = toPixel(m);
				if (!image.isIn(p)) return -1;
				e += image.get(PointI(p)) != (i % 2 == 0);
			}
		return e;
	};
	InferredSet best = c;
	// Above version 6 the alignment patterns place the grid; the cheap single-transform grid is what moves here.
	errors = c.hint.dimension < 45 ? score(c) : -1;
	if (errors < 0) return best;
	// Step the missing centre toward fewer timing errors, in ever smaller steps.
	const double module = std::max(1.0, c.hint.moduleSize);
	static constexpr PointF STEPS[] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {-1, -1}, {1, -1}, {-1, 1}};
	for (double step : {1.5, 0.75, 0.375}) {
		if (errors == 0) break;
		const InferredSet centre = best;
		for (auto d : STEPS) {
			InferredSet t = centre;
			static_cast<PointF&>(t.set.*missing) = PointF(centre.set.*missing) + step * module * d;
			const int e = score(t);
			if (e >= 0 && e < errors) {
				errors = e;
				best = t;
			}
		}
	}
	return best;
}

BitMatrix SampleGreyGrid(const ImageView& lum, int width, int height, const std::vector<ROI>& rois, int radius,
						 bool inverted, BitMatrix* unreliable)
{
	if (width <= 0 || width > 200 || height <= 0 || height > 200 || radius <= 0 || !lum.data() || lum.width() <= 0 ||
		lum.height() <= 0)
		return {};
	const size_t n = static_cast<size_t>(width) * height;
	std::vector<int> value(n, 0);
	std::vector<uint8_t> sampled(n, 0);

	// The green channel of colour images, as the binarizers read them.
	const int channel = GreenIndex(lum.format());
	for (const auto& roi : rois) {
		if (!roi.toPixel.isValid() || roi.xBegin < 0 || roi.xEnd > width || roi.yBegin < 0 || roi.yEnd > height)
			return {};
		for (int y = roi.yBegin; y < roi.yEnd; ++y)
			for (int x = roi.xBegin; x < roi.xEnd; ++x) {
				const int v = ModuleGrey(lum, channel, roi.toPixel, PointF(x + 0.5, y + 0.5));
				if (v < 0) return {};
				const size_t i = static_cast<size_t>(y) * width + x;
				value[i] = v;
				sampled[i] = 1;
			}
	}
	if (std::find(sampled.begin(), sampled.end(), 0) != sampled.end()) return {};
	return ThresholdModuleGreys(value, width, height, radius, inverted, unreliable);
}

} // namespace Symbra::QRCode
