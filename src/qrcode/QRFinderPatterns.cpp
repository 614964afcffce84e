// The finder pattern search of the QR Code family: finder squares in the image rows, their grouping into
// candidate QR Code symbols, and the helpers the symbol detectors share (QRDetectorCommon.h).

#include "qrcode/QRDetector.h"

#include "BitMatrix.h"
#include "ConcentricFinder.h"
#include "PatternRow.h"
#include "PerspectiveTransform.h"
#include "RegressionLine.h"
#include "qrcode/QRDetectorCommon.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace Symbra::QRCode {

bool IsNearImage(const BitMatrix& image, PointF p)
{
	const double margin = 2.0 * (image.width() + image.height());
	return std::isfinite(p.x) && std::isfinite(p.y) && p.x > -margin && p.y > -margin && p.x < image.width() + margin &&
		   p.y < image.height() + margin;
}

std::optional<PointF> FindAlignmentPattern(const BitMatrix& image, int moduleSize, PointF estimate)
{
	if (moduleSize <= 0 || !IsNearImage(image, estimate)) return {};
	static constexpr PointF OFFSETS[] = {{0, 0}, {0, -1}, {0, 1}, {-1, 0}, {1, 0}, {-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
	for (auto offset : OFFSETS) {
		auto c = CenterOfRing(image, PointI(estimate + moduleSize * 2.25 * offset), moduleSize * 3, 1, false);
		if (!c || !IsBlack(image, *c)) continue;
		auto c1 = CenterOfRing(image, PointI(*c), moduleSize, 1, true);
		auto c2 = CenterOfRing(image, PointI(*c), moduleSize * 3, -2, true);
		if (c1 && c2 && distance(*c1, *c2) < moduleSize / 2) return (*c1 + *c2) / 2;
	}
	return {};
}

DetectorResult DeflateChecked(const BitMatrix& image, int width, int height, float top, float left, float moduleSize,
							  CornerQuad corners)
{
	if (width <= 0 || height <= 0 || !(moduleSize > 0)) return {};
	if (!image.isIn(PointF(left + (width - 1) * moduleSize, top + (height - 1) * moduleSize))) return {};
	try {
		return {Deflate(image, width, height, top, left, moduleSize), corners};
	} catch (const std::exception&) {
		return {};
	}
}

// Where the ray from a to b first meets a dark pixel: the middle between the last light and the first dark
// sample. Nothing when the ray starts on a dark pixel (it began inside something), leaves the image or
// meets nothing dark.
std::optional<PointF> FirstDark(const BitMatrix& image, PointF a, PointF b)
{
	if (!IsNearImage(image, a) || !IsNearImage(image, b) || !IsWhite(image, a)) return {};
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
	if (!IsNearImage(image, start) || !(moduleSize > 0) || !(maxLen > 0)) return {};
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

PatternView FindPattern(const PatternView& view)
{
	return FindLeftGuard<5>(view, 5, [](const PatternView& w, int spaceInPixel) {
		// Cheap test first: the centre run dominates the others.
		if (w[2] < 2 * std::max(w[0], w[4]) || w[2] < std::max(w[1], w[3])) return false;
		return IsPattern<true>(w, QR_FINDER_PATTERN, spaceInPixel, 0.1) != 0;
	});
}

FinderPatterns FindFinderPatterns(const BitMatrix& image, bool searchHard)
{
	constexpr int MIN_SKIP = 3;        // every 3rd row
	constexpr int REF_HEIGHT = 4 * 97; // a version-20 symbol taking a quarter of the image height
	const int height = image.height();
	const int skip = searchHard || height < REF_HEIGHT ? MIN_SKIP : MIN_SKIP * height / REF_HEIGHT;

	FinderPatterns res;
	RunRow row;
	for (int y = skip - 1; y < height; y += skip) {
		GetPatternRow(image, y, row, false);
		PatternView next = row;
		while ((next = FindPattern(next)).isValid()) {
			const PointF p(next.pixelsBefore() + next[0] + next[1] + next[2] / 2.0, y + 0.5);
			const bool known = std::any_of(res.begin(), res.end(), [p](const ConcentricPattern& old) {
				return distance(p, PointF(old)) < old.extent / 2;
			});
			if (!known) {
				auto pattern = LocateConcentricPattern<true>(image, QR_FINDER_PATTERN, p, next.total(5) * 3);
				if (pattern) res.push_back(*pattern);
			}
			next.advance(4); // onto the last bar of the pattern
			next.extendToRowEnd();
		}
	}
	return res;
}

FinderPatternSets GenerateFinderPatternSets(FinderPatterns& patterns)
{
	std::sort(patterns.begin(), patterns.end(),
			  [](const ConcentricPattern& a, const ConcentricPattern& b) { return a.extent < b.extent; });

	constexpr size_t MAX_SETS = 256;
	constexpr double COS_45 = 0.7071231599922605;
	constexpr double COS_135 = -0.7070576424930847;

	// Squared distance scaled by the size ratio: a coarse compensation for perspective, which makes
	// nearer patterns look bigger and the distances toward them longer.
	auto sd = [](const ConcentricPattern* x, const ConcentricPattern* y) {
		const PointF d = PointF(*x) - PointF(*y);
		const double ratio = double(y->extent) / x->extent;
		return dot(d, d) * ratio * ratio;
	};

	// The triple loop is cubic in the number of patterns, which the image controls: an image tiled with
	// thousands of finder-like squares would keep it busy for minutes. Stop after a fixed number of
	// triples (about 300 patterns of one size; ordinary images have a few dozen at most).
	constexpr long MAX_TRIPLES = 1L << 22;
	long triples = 0;

	std::multimap<double, FinderPatternSet> sets;
	const size_t n = patterns.size();
	for (size_t i = 0; i < n && triples < MAX_TRIPLES; ++i) {
		for (size_t j = i + 1; j < n && triples < MAX_TRIPLES; ++j) {
			for (size_t k = j + 1; k < n && ++triples < MAX_TRIPLES; ++k) {
				const ConcentricPattern* a = &patterns[i];
				const ConcentricPattern* b = &patterns[j];
				const ConcentricPattern* c = &patterns[k];
				if (c->extent > 2 * a->extent) break; // the remaining k are larger still

				double dAB = sd(a, b), dBC = sd(b, c), dAC = sd(a, c);
				// Name the corners so that the longest side is AC.
				if (dBC >= dAB && dBC >= dAC) {
					std::swap(a, b);
					std::swap(dBC, dAC);
				} else if (dAB >= dAC && dAB >= dBC) {
					std::swap(b, c);
					std::swap(dAB, dAC);
				}

				const double lAB = std::sqrt(dAB), lBC = std::sqrt(dBC);
				if (lAB > 2 * lBC || lBC > 2 * lAB) continue;

				const float moduleSize = 2.0f * (a->extent + b->extent + c->extent) / 21;
				const double m = (lAB + lBC) / moduleSize + 7;
				if (m < 21 * 0.9 || m > 177 * 1.5) continue;

				const double cosine = (dAB + dBC - dAC) / (2 * lAB * lBC);
				if (std::isnan(cosine) || cosine > COS_45 || cosine < COS_135) continue;

				const double d = std::abs(dAC - 2 * dAB) + std::abs(dAC - 2 * dBC);

				if (cross(PointF(*c) - PointF(*b), PointF(*a) - PointF(*b)) < 0) std::swap(a, c);

				if (sets.size() < MAX_SETS || d < std::prev(sets.end())->first) {
					sets.emplace(d, FinderPatternSet{*a, *b, *c});
					if (sets.size() > MAX_SETS) sets.erase(std::prev(sets.end()));
				}
			}
		}
	}

	FinderPatternSets res;
	res.reserve(sets.size());
	for (auto& [score, set] : sets) res.push_back(set);
	return res;
}

} // namespace Symbra::QRCode
