// Fitting the outer sides of a matrix symbol: rays cast from the quiet zone inward, and walks along timing rows.

#include "OuterSides.h"

#include "BitMatrix.h"
#include "PerspectiveTransform.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Symbra {

namespace {

bool IsNear(const BitMatrix& image, PointF p)
{
	const double margin = 2.0 * (image.width() + image.height());
	return std::isfinite(p.x) && std::isfinite(p.y) && p.x > -margin && p.y > -margin && p.x < image.width() + margin &&
		   p.y < image.height() + margin;
}

} // namespace

// Where the ray from a to b first meets a dark pixel: the middle between the last light and the first dark
// sample. Nothing when the ray starts on a dark pixel (it began inside something), leaves the image or
// meets nothing dark.
std::optional<PointF> FirstDark(const BitMatrix& image, PointF a, PointF b)
{
	if (!IsNear(image, a) || !IsNear(image, b) || !image.isIn(a) || image.get(PointI(a))) return {};
	const double len = distance(a, b);
	if (!(len > 0) || len > image.width() + image.height()) return {};
	const int steps = static_cast<int>(len * 2) + 1; // half-pixel steps
	const PointF d = (b - a) / steps;
	PointF prev = a;
	for (int i = 1; i <= steps; ++i) {
		const PointF p = a + i * d;
		if (!image.isIn(p)) return {};
		if (image.get(PointI(p))) return (prev + p) / 2;
		prev = p;
	}
	return {};
}

// The line of one outer side of the symbol, from rays cast inward across it. The side runs from module
// position `from` to `to` (outside the symbol by `out` modules along `inward`); the rays go 2 * out modules
// deep. Hits on dark modules of the outermost row lie on the side; light modules there let the ray run a
// module or more deeper and are dropped while fitting the outer envelope of the hits.
std::optional<RegressionLine> FitSide(const BitMatrix& image, const PerspectiveTransform& mod2Pix, PointF from,
									  PointF to, PointF inward, double out, double moduleSize)
{
	const int n = static_cast<int>(2 * distance(from, to)) + 1; // rays every half module
	if (n < 4) return {};
	std::vector<PointF> hits(n);
	std::vector<double> depth(n, -1);
	for (int i = 0; i < n; ++i) {
		const PointF m = from + (to - from) * (double(i) / (n - 1));
		const PointF a = mod2Pix(m - out * inward), b = mod2Pix(m + out * inward);
		if (auto h = FirstDark(image, a, b)) {
			hits[i] = *h;
			depth[i] = distance(a, *h);
		}
	}
	const size_t minCount = static_cast<size_t>(std::max(4, n / 4));
	std::vector<PointF> kept;
	kept.reserve(n);
	for (int i = 0; i < n; ++i)
		if (depth[i] >= 0) kept.push_back(hits[i]);
	if (kept.size() < minCount) return {};

	// The outer envelope of the hits: the line is fitted to all of them, then again and again to those not
	// deeper than a third of a module inside the last fit, which moves it out onto the hits on dark modules.
	const PointF mid = (from + to) / 2;
	const PointF in = mod2Pix(mid + inward) - mod2Pix(mid);
	const std::vector<PointF> all = kept;
	RegressionLine line(kept.begin(), kept.end());
	for (int round = 0; round < 4 && line.isValid(); ++round) {
		const double sign = dot(line.normal(), in) > 0 ? 1 : -1;
		kept.clear();
		for (auto p : all)
			if (sign * line.signedDistanceTo(p) < 0.3 * moduleSize) kept.push_back(p);
		if (kept.size() < minCount) return {};
		line = RegressionLine(kept.begin(), kept.end());
	}
	if (!line.isValid()) return {};
	std::vector<PointF> close;
	close.reserve(kept.size());
	for (auto p : kept)
		if (line.distanceTo(p) < std::max(1.0, 0.35 * moduleSize)) close.push_back(p);
	if (close.size() < minCount) return {};
	RegressionLine refit(close.begin(), close.end());
	if (!refit.isValid()) return {};
	return refit;
}

PointF AlongLine(const RegressionLine& line, PointF towards)
{
	const PointF dir(-line.normal().y, line.normal().x);
	return dot(dir, towards) < 0 ? -1 * dir : dir;
}

std::optional<PointF> RowEnd(const BitMatrix& image, const RegressionLine& edge, PointF start, PointF towards,
							 double moduleSize, double maxLen, int* darkRuns)
{
	int runs = 0;
	bool inDark = false;
	const PointF dir = AlongLine(edge, towards);
	if (!IsNear(image, start) || !(moduleSize > 0) || !(maxLen > 0)) return {};
	maxLen = std::min(maxLen, double(image.width() + image.height()));
	std::optional<PointF> lastDark;
	double gap = 0;
	for (double t = 0; t < maxLen; t += 0.5) {
		const PointF p = start + t * dir;
		if (!image.isIn(p)) break;
		if (image.get(PointI(p))) {
			if (!inDark) ++runs;
			inDark = true;
			lastDark = p;
			gap = 0;
			continue;
		}
		inDark = false;
		if ((gap += 0.5) > 1.75 * moduleSize) {
			break;
		}
	}
	if (lastDark) *lastDark = *lastDark + 0.5 * dir;
	if (darkRuns) *darkRuns = runs;
	return lastDark;
}

} // namespace Symbra
