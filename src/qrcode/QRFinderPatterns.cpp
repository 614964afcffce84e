// The finder pattern search of the QR Code family: finder squares in the image rows, their grouping into
// candidate QR Code symbols, and the helpers the symbol detectors share (QRDetectorCommon.h).

#include "qrcode/QRDetector.h"

#include "BitMatrix.h"
#include "ConcentricFinder.h"
#include "PatternRow.h"
#include "Reader.h"
#include "qrcode/QRDetectorCommon.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>
#include <stdexcept>
#include <utility>

namespace Symbra::QRCode {

bool IsNearImage(const BitMatrix& image, PointF p)
{
	const double margin = 2.0 * (image.width() + image.height());
	return std::isfinite(p.x) && std::isfinite(p.y) && p.x > -margin && p.y > -margin && p.x < image.width() + margin &&
		   p.y < image.height() + margin;
}

namespace {

// The square of the 7 x 7 modules of a finder pattern centred at c (the light ring of modules around it, the
// separator on two sides only, left out) that the black matrix matches best over turns in steps of degreeStep
// degrees and sizes `from` to `to` pixels: the number of modules matched (-1 off the image) and the corners of the
// middle of the black ring.
int BestFinderSquare(const BitMatrix& image, PointF c, double from, double to, QuadrilateralF& corners,
					 int degreeStep = 3)
{
	int best = -1;
	// Eight sizes from `from` to `to` (one when they are the same).
	const int sizes = to > from ? 8 : 1;
	for (int k = 0; k < sizes; ++k) {
		const double size = sizes > 1 ? from + k * (to - from) / (sizes - 1) : from;
		for (int degrees = 0; degrees < 90; degrees += degreeStep) {
			const double a = degrees * 3.14159265358979323846 / 180;
			const PointF u = size / 7 * PointF(std::cos(a), std::sin(a)), v = {-u.y, u.x};
			auto pix = [&](double x, double y) { return c + (x - 3.5) * u + (y - 3.5) * v; };
			int match = 0;
			for (int y = 0; y < 7; ++y)
				for (int x = 0; x < 7; ++x) {
					const PointF p = pix(x + 0.5, y + 0.5);
					if (!image.isIn(p)) return -1;
					match += image.get(PointI(p)) == (std::max(std::abs(x - 3), std::abs(y - 3)) != 2);
				}
			if (match > best) {
				best = match;
				corners = {pix(0.5, 0.5), pix(6.5, 0.5), pix(6.5, 6.5), pix(0.5, 6.5)};
			}
		}
	}
	return best;
}

} // namespace

std::optional<QuadrilateralF> FinderRingCorners(const BitMatrix& image, const ConcentricPattern& fp, bool fallback)
{
	if (auto q = FindConcentricPatternCorners(image, fp, fp.extent, 2); q || !fallback) return q;
	// Most of the 49 modules must match.
	QuadrilateralF res;
	if (!(fp.extent >= 7) || BestFinderSquare(image, fp, 0.7 * fp.extent, 1.05 * fp.extent, res) < 40) return {};
	return res;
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

PatternView FindPattern(const PatternView& view)
{
	return FindLeftGuard<5>(view, 5, [](const PatternView& w, int spaceInPixel) {
		// Cheap test first: the centre run dominates the others.
		if (w[2] < 2 * std::max(w[0], w[4]) || w[2] < std::max(w[1], w[3])) return false;
		return IsPattern<true>(w, QR_FINDER_PATTERN, spaceInPixel, 0.1) != 0;
	});
}

namespace {

// A finder pattern whose diagonals or centre a spot or a scratch broke (the row scan found it, the concentric
// check did not): it must show the pattern across and along, and most of its modules where they should be.
std::optional<ConcentricPattern> LocateBrokenFinder(const BitMatrix& image, PointF p, int width)
{
	BitMatrixCursorI cur(image, PointI(p), {});
	int spreads[2];
	for (int i = 0; i < 2; ++i) {
		cur.setDir(i ? PointI{1, 0} : PointI{0, 1});
		spreads[i] = CheckSymmetricPattern<true>(cur, QR_FINDER_PATTERN, 3 * width, true);
		if (!spreads[i]) return {};
	}
	if (spreads[0] > 2 * spreads[1] || spreads[1] > 2 * spreads[0]) return {};
	const PointF c = centered(cur.pos);
	const double extent = (spreads[0] + spreads[1]) / 2.0;
	QuadrilateralF corners;
	// A quick look first: the square upright and at its measured size.
	if (!(extent >= 7) || BestFinderSquare(image, c, extent, extent, corners, 90) < 35 ||
		BestFinderSquare(image, c, 0.9 * extent, 1.1 * extent, corners, 6) < 45)
		return {};
	return ConcentricPattern{(corners[0] + corners[1] + corners[2] + corners[3]) / 4.0, static_cast<int>(extent)};
}

} // namespace

FinderPatterns FindFinderPatterns(const BitMatrix& image, bool searchHard, const std::vector<CornerQuad>& taken)
{
	constexpr int MIN_SKIP = 3;        // every 3rd row
	constexpr int REF_HEIGHT = 4 * 97; // a version-20 symbol taking a quarter of the image height
	const int height = image.height();
	const int skip = searchHard || height < REF_HEIGHT ? MIN_SKIP : MIN_SKIP * height / REF_HEIGHT;

	FinderPatterns res, broken;
	RunRow row;
	for (int y = skip - 1; y < height; y += skip) {
		GetPatternRow(image, y, row, false);
		PatternView next = row;
		while ((next = FindPattern(next)).isValid()) {
			const PointF p(next.pixelsBefore() + next[0] + next[1] + next[2] / 2.0, y + 0.5);
			const bool known = std::any_of(res.begin(), res.end(), [p](const ConcentricPattern& old) {
				return distance(p, PointF(old)) < old.extent / 2;
			});
			// no finder pattern where another reader found a symbol (the bars of a linear symbol hold look-alikes)
			if (!known && (taken.empty() || !InTakenPlace(taken, p))) {
				auto pattern = LocateConcentricPattern<true>(image, QR_FINDER_PATTERN, p, next.total(5) * 3);
				if (pattern)
					res.push_back(*pattern);
				else if (searchHard && std::none_of(broken.begin(), broken.end(), [p](const ConcentricPattern& old) {
							 return distance(p, PointF(old)) < old.extent / 2;
						 }))
					if (auto b = LocateBrokenFinder(image, p, next.total(5))) broken.push_back(*b);
			}
			next.advance(4); // onto the last bar of the pattern
			next.extendToRowEnd();
		}
	}
	// Broken finders only where the rows through them found no whole one.
	for (const auto& b : broken)
		if (std::none_of(res.begin(), res.end(),
						 [&b](const ConcentricPattern& old) { return distance(PointF(b), PointF(old)) < old.extent; }))
			res.push_back(b);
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
