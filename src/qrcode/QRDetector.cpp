#include "qrcode/QRDetector.h"

#include "BitMatrix.h"
#include "BitMatrixCursor.h"
#include "ConcentricFinder.h"
#include "GridSampler.h"
#include "PatternRow.h"
#include "PerspectiveTransform.h"
#include "RegressionLine.h"
#include "qrcode/QRFormatInformation.h"
#include "qrcode/QRVersion.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <map>
#include <numeric>
#include <optional>
#include <stdexcept>
#include <utility>

namespace Symbra::QRCode {

namespace {

using FinderRuns = std::array<PatternType, 5>;

PatternView ViewOf(const PatternType* data, int n) { return {data, n, data, data + n}; }

template<typename ARRAY>
int Sum(const ARRAY& a)
{
	return std::accumulate(a.begin(), a.end(), 0);
}

// Points computed from image content (line intersections, extrapolations) may be far off or not finite;
// only those within a generous margin around the image are turned into integer pixel positions.
bool IsNearImage(const BitMatrix& image, PointF p)
{
	const double margin = 2.0 * (image.width() + image.height());
	return std::isfinite(p.x) && std::isfinite(p.y) && p.x > -margin && p.y > -margin && p.x < image.width() + margin &&
		   p.y < image.height() + margin;
}

bool IsBlack(const BitMatrix& image, PointF p) { return image.isIn(p) && image.get(PointI(p)); }

bool IsWhite(const BitMatrix& image, PointF p) { return image.isIn(p) && !image.get(PointI(p)); }

template<typename P>
Quadrilateral<P> RotatedCorners(const Quadrilateral<P>& q, int n)
{
	Quadrilateral<P> res;
	for (int i = 0; i < 4; ++i) res[i] = q[(i + n) % 4];
	return res;
}

template<typename P>
P CenterOf(const Quadrilateral<P>& q)
{
	return (q[0] + q[1] + q[2] + q[3]) / 4.0;
}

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

// The centre of an alignment pattern (or rMQR sub-finder) near estimate, trying the estimate and eight
// positions around it.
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

} // namespace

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

DetectorResult SampleQR(const BitMatrix& image, const FinderPatternSet& fp)
{
	const auto top = DimensionBetween(image, fp.topLeft, fp.topRight);
	const auto left = DimensionBetween(image, fp.topLeft, fp.bottomLeft);
	if (top.dimension == 0 && left.dimension == 0) return {};
	const auto& best = (top.roundingError == left.roundingError && top.dimension > left.dimension) ||
							   top.roundingError < left.roundingError
						   ? top
						   : left;
	int dimension = best.dimension;
	const int moduleSize = static_cast<int>(best.moduleSize + 1);
	if (dimension < 21 || dimension > 177 + 8)
		return {}; // no Model 2 size, nor one the version information can correct

	PointF br = {-1, -1};
	double f = 3;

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
		if (!image.isIn(br) &&
			(maxExtent > 1.1 * minExtent || (bl2.isHighRes() && bl3.isHighRes() && tr2.isHighRes() && tr3.isHighRes())))
			br = inter;
	}

	// Without a fourth corner: the parallelogram completion, standing for a virtual finder centre.
	if (!image.isIn(br)) {
		br = fp.topRight - fp.topLeft + fp.bottomLeft;
		f = 0;
	}

	auto mod2Pix = ModuleToPixel(dimension, f, fp.topLeft, fp.topRight, br, fp.bottomLeft);
	if (!mod2Pix.isValid()) return {};

	if (dimension < 45) // below version 7: no version information, at most one alignment pattern
		return SampleGrid(image, dimension, dimension, mod2Pix);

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
	for (auto [x, y, finder] : {std::tuple{0, 0, &fp.topLeft}, {0, N, &fp.bottomLeft}, {N, 0, &fp.topRight}}) {
		const PointF guess = project(x, y);
		at(x, y) = guess;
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

	std::vector<ROI> rois;
	rois.reserve(static_cast<size_t>(N * N));
	for (int y = 0; y < N; ++y)
		for (int x = 0; x < N; ++x) {
			const int x0 = A[x], x1 = A[x + 1], y0 = A[y], y1 = A[y + 1];
			rois.push_back(
				{x == 0 ? x0 - 6 : x0, x == N - 1 ? x1 + 7 : x1, y == 0 ? y0 - 6 : y0, y == N - 1 ? y1 + 7 : y1,
				 PerspectiveTransform{QuadrilateralF({x0 + 0.5, y0 + 0.5}, {x1 + 0.5, y0 + 0.5}, {x1 + 0.5, y1 + 0.5},
													 {x0 + 0.5, y1 + 0.5}),
									  QuadrilateralF(*at(x, y), *at(x + 1, y), *at(x + 1, y + 1), *at(x, y + 1))}});
		}

	return SampleGrid(image, dimension, dimension, rois);
}

DetectorResult SampleMQR(const BitMatrix& image, const ConcentricPattern& fp)
{
	auto fpQuad = FindConcentricPatternCorners(image, fp, fp.extent, 2);
	if (!fpQuad) return {};

	// (0, 8) and (8, 0) are the innermost timing modules, the 15 between them the format information.
	static constexpr PointI FORMAT_INFO_COORDS[] = {{0, 8}, {1, 8}, {2, 8}, {3, 8}, {4, 8}, {5, 8},
													{6, 8}, {7, 8}, {8, 8}, {8, 7}, {8, 6}, {8, 5},
													{8, 4}, {8, 3}, {8, 2}, {8, 1}, {8, 0}};
	const auto srcQuad = RectangleQuad(7, 7, 0.5);

	FormatInformation bestFI;
	PerspectiveTransform bestPT;
	for (int i = 0; i < 4; ++i) {
		const PerspectiveTransform mod2Pix(srcQuad, RotatedCorners(*fpQuad, i));
		if (!mod2Pix.isValid()) continue;
		auto pix = [&](PointI m) { return mod2Pix(centered(m)); };
		if (!IsBlack(image, pix(FORMAT_INFO_COORDS[0])) || !image.isIn(pix(FORMAT_INFO_COORDS[8])) ||
			!IsBlack(image, pix(FORMAT_INFO_COORDS[16])))
			continue;
		uint32_t bits = 0;
		for (int k = 1; k <= 15; ++k) bits = (bits << 1) | (IsBlack(image, pix(FORMAT_INFO_COORDS[k])) ? 1 : 0);
		auto fi = FormatInformation::DecodeMQR(bits);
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

	return SampleGrid(image, dim, dim, bestPT);
}

DetectorResult SampleRMQR(const BitMatrix& image, const ConcentricPattern& fp)
{
	auto fpQuad = FindConcentricPatternCorners(image, fp, fp.extent, 2);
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
	for (int i = 0; i < 4; ++i) {
		const PerspectiveTransform mod2Pix(srcQuad, RotatedCorners(*fpQuad, i));
		if (!mod2Pix.isValid()) continue;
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
		if (affine.isValid()) bestPT = affine;
	}
	auto s = FindAlignmentPattern(image, fp.extent / 7, bestPT(centers[2]));
	if (!s) {
		bestPT = RefineByTiming(
			image, centers,
			QuadrilateralF(bestPT(centers[0]), bestPT(centers[1]), bestPT(centers[2]), bestPT(centers[3])), W, H,
			fp.extent / 7.0);
		s = FindAlignmentPattern(image, fp.extent / 7, bestPT(centers[2]));
	}
	if (s) {
		if (auto sq = FindConcentricPatternCorners(image, *s, fp.extent / 2, 1)) {
			const PointF sqCenter = CenterOf(*sq), quadCenter = CenterOf(*fpQuad);
			auto quad = *fpQuad;
			int far = 0, near = 0;
			for (int i = 1; i < 4; ++i) {
				if (distance(quad[i], sqCenter) > distance(quad[far], sqCenter)) far = i;
				if (distance((*sq)[i], quadCenter) < distance((*sq)[near], quadCenter)) near = i;
			}
			quad = RotatedCorners(quad, far);
			const auto sub = RotatedCorners(*sq, near);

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
			return SampleGrid(image, W, H, mod2Pix);
		}
	}

	return SampleGrid(image, W, H, bestPT);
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
