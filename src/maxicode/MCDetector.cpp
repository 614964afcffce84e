#include "maxicode/MCDetector.h"

#include "BitMatrix.h"
#include "ImageView.h"
#include "maxicode/MCBitMatrixParser.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <vector>

namespace Symbra::MaxiCode {

namespace {

constexpr double PI = std::numbers::pi;

// Radii of the bullseye's six ring edges (white centre to the outside of the third black ring), in module
// widths.
constexpr std::array<double, 6> RING_EDGES = {0.58, 1.37, 2.17, 2.97, 3.77, 4.57};

// Grey values of the luminance image, bilinearly interpolated, with pixel centres at (x + 0.5, y + 0.5).
class Grey {
	const uint8_t* _data = nullptr;
	ptrdiff_t _rowStride = 0, _pixStride = 0;
	int _width = 0, _height = 0;

	int px(int x, int y) const { return _data[y * _rowStride + x * _pixStride]; }

public:
	explicit Grey(const ImageView& view)
	{
		if (view.format() == ImageFormat::None || !view.data() || view.width() < 2 || view.height() < 2) return;
		_data = view.data() + GreenIndex(view.format());
		_rowStride = view.rowStride();
		_pixStride = view.pixelStride();
		_width = view.width();
		_height = view.height();
	}

	bool valid() const { return _data != nullptr; }

	// The grey value at p, or -1 outside the image.
	double at(PointF p) const
	{
		const double x = p.x - 0.5, y = p.y - 0.5;
		if (!(x >= 0 && y >= 0 && x <= _width - 1 && y <= _height - 1)) return -1; // also false for NaN
		const int ix = std::min(static_cast<int>(x), _width - 2), iy = std::min(static_cast<int>(y), _height - 2);
		const double fx = x - ix, fy = y - iy;
		const double top = px(ix, iy) * (1 - fx) + px(ix + 1, iy) * fx;
		const double bottom = px(ix, iy + 1) * (1 - fx) + px(ix + 1, iy + 1) * fx;
		return top * (1 - fy) + bottom * fy;
	}
};

// The map from symbol coordinates (in module widths, origin at the bullseye centre, v downwards in the upright
// symbol) to the image: a projective map with `centre` as the image of the origin and `j` as its derivative
// there; `p` adds the slant.
// A curved surface (a label on a bottle, seen from afar) bends the map along one image direction `bendAngle`:
// the label is wrapped around a cylinder of radius 1 / `curvature` (in module widths as the centre shows them),
// the centre seen at `theta` from the axis, so that along that direction a point at s module widths from the
// centre shows at (sin(theta + s c / cos theta) - sin theta) / c.
struct Transform {
	PointF centre;
	std::array<double, 4> j = {}; // row-major 2 x 2
	double px = 0, py = 0;
	double curvature = 0, theta = 0, bendAngle = 0, bendScale = 1;

	PointF operator()(double u, double v) const
	{
		const double w = std::max(0.25, 1 + px * u + py * v);
		PointF d((j[0] * u + j[1] * v) / w, (j[2] * u + j[3] * v) / w);
		if (curvature != 0) {
			const PointF e(std::cos(bendAngle), std::sin(bendAngle));
			const double s = dot(d, e) / bendScale, c = curvature;
			const double bent = (std::sin(theta + s * c / std::cos(theta)) - std::sin(theta)) / c;
			d += bendScale * (bent - s) * e;
		}
		return centre + d;
	}
};

// Symbol coordinates of the centre of module (x, y): odd rows are shifted right by half a module, rows are
// `aspect` module widths apart, and the bullseye is centred on module 14 of row 16.
double ModuleU(int x, int y) { return x - 14 + 0.5 * (y & 1); }
double ModuleV(int y, double aspect) { return (y - 16) * aspect; }

bool RingsEven(const std::array<double, 6>& edges);

// Distances from `c` to the six ring edges along direction `e`, where the interpolated grey crosses the
// middle between the darkest and the lightest value on the line; false unless the line starts light and crosses
// six edges within `maxDist` pixels. A change of colour counts only once the grey is clearly on the other side,
// so noise about the threshold does not make edges.
bool RingEdges(const Grey& grey, PointF c, PointF e, double maxDist, std::array<double, 6>& edges)
{
	constexpr double STEP = 0.5;
	double lo = 255, hi = 0;
	for (double t = 0; t <= maxDist; t += STEP) {
		const double g = grey.at(c + t * e);
		if (g < 0) return false;
		lo = std::min(lo, g), hi = std::max(hi, g);
	}
	if (hi - lo < 16) return false;
	const double thr = (lo + hi) / 2, band = 0.15 * (hi - lo);
	double prev = grey.at(c);
	if (prev < thr + band) return false;
	bool dark = false;
	int found = 0;
	double crossing = 0; // the last crossing of the threshold
	for (double t = STEP; t <= maxDist && found < 6; t += STEP) {
		const double g = grey.at(c + t * e);
		if ((prev - thr) * (g - thr) <= 0 && prev != g) crossing = t - STEP + STEP * (prev - thr) / (prev - g);
		prev = g;
		if (dark ? g > thr + band : g < thr - band) {
			edges[found++] = crossing;
			dark = !dark;
		}
	}
	if (found < 6) return false;
	return RingsEven(edges);
}

// The same from a blurred image, where the rings' grey no longer reaches the levels of the whole line: the edges
// lie halfway between the alternating extremes of the grey (light centre, dark ring, light gap, ...), each
// extreme confirmed once the grey moves back from it by a quarter of the range over the rings.
bool BlurredRingEdges(const Grey& grey, PointF c, PointF e, double maxDist, std::array<double, 6>& edges)
{
	constexpr double STEP = 0.5;
	constexpr int MAX_SAMPLES = 512;
	std::array<double, MAX_SAMPLES> g;
	const int n = std::min(MAX_SAMPLES, static_cast<int>(maxDist / STEP) + 1);
	for (int i = 0; i < n; ++i) {
		g[i] = grey.at(c + i * STEP * e);
		if (g[i] < 0) return false;
	}
	// Light that changes over the symbol (glare, a shadow's edge) is taken out: the mean over one period of
	// the rings (1.6 module widths, the line being 0.8 diameters long) follows the light but not the rings. The
	// line is mirrored at the centre.
	const int half = std::max(1, static_cast<int>(0.219 * maxDist / STEP / 2));
	std::array<double, MAX_SAMPLES + 1> prefix; // sums of g from index -half on
	std::array<double, MAX_SAMPLES> flat;
	auto mirrored = [&](int i) { return g[std::min(std::abs(i), n - 1)]; };
	prefix[0] = 0;
	for (int i = -half; i < n + half && i + half < MAX_SAMPLES; ++i)
		prefix[i + half + 1] = prefix[i + half] + mirrored(i);
	for (int i = 0; i < n; ++i) {
		const int a = i, b = std::min(i + 2 * half + 1, MAX_SAMPLES); // the window [i - half, i + half]
		flat[i] = g[i] - (prefix[b] - prefix[a]) / (b - a) + 128;
	}
	g = flat;
	// The range over the rings alone (to about 0.6 of the line): data modules beyond them keep more contrast.
	double lo = 255, hi = 0;
	for (int i = 0; i < 0.6 * n; ++i) lo = std::min(lo, g[i]), hi = std::max(hi, g[i]);
	if (hi - lo < 12) return false;
	const double delta = std::max(5.0, 0.25 * (hi - lo));
	// positions of the extremes: light centre, then dark and light in turn
	std::array<int, 7> ext;
	int found = 0, cand = 0;
	bool wantMax = true;
	for (int i = 1; i < n && found < 7; ++i) {
		if (wantMax ? g[i] > g[cand] : g[i] < g[cand]) {
			cand = i;
		} else if (wantMax ? g[i] < g[cand] - delta : g[i] > g[cand] + delta) {
			ext[found++] = cand;
			cand = i;
			wantMax = !wantMax;
		}
	}
	if (found < 7 || ext[0] * STEP > 0.5 * (ext[6] - ext[0]) * STEP / 3) return false;
	for (int k = 0; k < 6; ++k) {
		const double level = (g[ext[k]] + g[ext[k + 1]]) / 2;
		int i = ext[k];
		while (i < ext[k + 1] && (g[i + 1] - level) * (g[ext[k]] - level) > 0) ++i;
		edges[k] = STEP * (i + (g[i] - level) / (g[i] - g[i + 1]));
	}
	return RingsEven(edges);
}

// Whether the edges make rings of about equal width around a centre disc a little narrower.
bool RingsEven(const std::array<double, 6>& edges)
{
	// Rings of about equal width around a centre disc a little narrower: a speck or a gap in a ring breaks that.
	const double gap = (edges[5] - edges[0]) / 5;
	for (int i = 0; i < 5; ++i)
		if (edges[i + 1] - edges[i] < 0.45 * gap || edges[i + 1] - edges[i] > 1.8 * gap) return false;
	return edges[0] < 1.6 * gap;
}

// The ellipse of the rings: the centre and, up to a turn and a mirroring, the derivative of the map from symbol to
// image (the matrix that takes the unit circle to the ellipse of one module radius).
struct Ellipse {
	PointF centre;
	std::array<double, 4> j = {};
	double moduleSize = 0;
};

// The ellipse r^2 = p' Q p, Q = [[A, B], [B, C]], around `centre`: J = Q^(-1/2); nothing for axes more than
// 2.5 : 1 apart or modules below 0.8 pixels.
std::optional<Ellipse> EllipseOf(double A, double B, double C, PointF centre, double moduleSize)
{
	if (!(A > 0 && C > 0 && A * C - B * B > 0)) return {};
	// Eigenvalues and the rotation of Q.
	const double mean = (A + C) / 2, diff = std::sqrt(((A - C) / 2) * ((A - C) / 2) + B * B);
	const double l1 = mean + diff, l2 = mean - diff;
	if (!(l2 > 0) || l1 > 6.25 * l2) return {};
	const double phi = 0.5 * std::atan2(2 * B, A - C);
	const double c = std::cos(phi), s = std::sin(phi);
	const double r1 = 1 / std::sqrt(l1), r2 = 1 / std::sqrt(l2);
	Ellipse res;
	res.centre = centre;
	res.j = {c * c * r1 + s * s * r2, c * s * (r1 - r2), c * s * (r1 - r2), s * s * r1 + c * c * r2};
	res.moduleSize = moduleSize;
	if (!(res.moduleSize > 0.8)) return {};
	return res;
}

std::optional<Ellipse> FitRingsFrom(const Grey& grey, PointF centre, double diameter, bool blurred)
{
	constexpr int DIRECTIONS = 12;
	// Half of the directions must cut all rings cleanly; where the rings are measured between their extremes
	// (blur, glare, spots), a third, so that a washed-out or covered part of the rings leaves enough.
	const int minDirections = DIRECTIONS / 2;
	const double maxDist = 0.8 * diameter;
	double ringSum = 0;
	for (double r : RING_EDGES) ringSum += r;

	std::array<PointF, DIRECTIONS> dirs;
	for (int k = 0; k < DIRECTIONS; ++k) {
		const double a = k * PI / DIRECTIONS;
		dirs[k] = {std::cos(a), std::sin(a)};
	}
	std::array<double, DIRECTIONS> scale = {};
	std::array<bool, DIRECTIONS> good = {};
	std::array<double, DIRECTIONS> lastScale = {};
	std::array<bool, DIRECTIONS> lastGood = {};
	for (int round = 0; round < 3; ++round) {
		// The centre moves to the middle of the chords, each of which gives an offset along its direction.
		double sxx = 0, sxy = 0, syy = 0, bx = 0, by = 0;
		int n = 0;
		for (int k = 0; k < DIRECTIONS; ++k) {
			const PointF e = dirs[k];
			std::array<double, 6> fwd, bwd;
			auto edgesOf = blurred ? BlurredRingEdges : RingEdges;
			good[k] = edgesOf(grey, centre, e, maxDist, fwd) && edgesOf(grey, centre, -e, maxDist, bwd) &&
					  std::abs(fwd[5] - bwd[5]) < 0.15 * (fwd[5] + bwd[5]);
			if (!good[k]) continue;
			double sum = 0, offset = 0;
			for (int i = 0; i < 6; ++i) {
				sum += fwd[i] + bwd[i];
				offset += fwd[i] - bwd[i];
			}
			scale[k] = sum / (2 * ringSum);
			offset /= 12;
			sxx += e.x * e.x, sxy += e.x * e.y, syy += e.y * e.y;
			bx += offset * e.x, by += offset * e.y;
			++n;
		}
		const double det = sxx * syy - sxy * sxy;
		if (n < (round > 0 ? minDirections : minDirections + 1) || std::abs(det) < 1e-9) {
			// A centre moved off the white disc: the measurements from the one before stand.
			if (round == 0) return {};
			scale = lastScale, good = lastGood;
			break;
		}
		const PointF shift((syy * bx - sxy * by) / det, (sxx * by - sxy * bx) / det);
		lastScale = scale, lastGood = good;
		centre += shift;
		if (length(shift) < 0.3) break;
	}

	// Least squares fit of q with e'Qe * scale^2 = 1, Q = [[A, B], [B, C]], over the good directions.
	double m[3][3] = {}, rhs[3] = {};
	int n = 0;
	double meanScale = 0;
	for (int k = 0; k < DIRECTIONS; ++k) {
		if (!good[k]) continue;
		const double s2 = scale[k] * scale[k];
		const double row[3] = {dirs[k].x * dirs[k].x * s2, 2 * dirs[k].x * dirs[k].y * s2, dirs[k].y * dirs[k].y * s2};
		for (int a = 0; a < 3; ++a) {
			for (int b = 0; b < 3; ++b) m[a][b] += row[a] * row[b];
			rhs[a] += row[a];
		}
		meanScale += scale[k];
		++n;
	}
	if (n < minDirections) return {};
	meanScale /= n;
	// Cramer's rule for the 3 x 3 system.
	auto det3 = [](const double(&a)[3][3]) {
		return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) - a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
			   a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
	};
	const double d = det3(m);
	if (!(std::abs(d) > 1e-30)) return {};
	double q[3];
	for (int c = 0; c < 3; ++c) {
		double mc[3][3];
		for (int a = 0; a < 3; ++a)
			for (int b = 0; b < 3; ++b) mc[a][b] = b == c ? rhs[a] : m[a][b];
		q[c] = det3(mc) / d;
	}
	return EllipseOf(q[0], q[1], q[2], centre, meanScale);
}

// Solves the n x n system m x = rhs (Gaussian elimination with pivoting); false when it is singular.
template<int N>
bool Solve(std::array<std::array<double, N + 1>, N> m, std::array<double, N>& x)
{
	for (int c = 0; c < N; ++c) {
		int pivot = c;
		for (int r = c + 1; r < N; ++r)
			if (std::abs(m[r][c]) > std::abs(m[pivot][c])) pivot = r;
		if (!(std::abs(m[pivot][c]) > 1e-12)) return false;
		std::swap(m[c], m[pivot]);
		for (int r = 0; r < N; ++r) {
			if (r == c) continue;
			const double f = m[r][c] / m[c][c];
			for (int k = c; k <= N; ++k) m[r][k] -= f * m[c][k];
		}
	}
	for (int c = 0; c < N; ++c) x[c] = m[c][N] / m[c][c];
	return true;
}

// The rings' ellipse where they are cut cleanly only on one side of the centre along many directions (glare
// or a spot over part of them): the edges found along half-lines from `start`, each at its known ring radius,
// fitted with the conic A x^2 + 2 B x y + C y^2 - 2 (g . p) + h = r^2 (linear in its six unknowns), whose
// centre Q^-1 g is the rings' centre. The half-lines start again from the centre found, once.
std::optional<Ellipse> FitRingsOneSided(const Grey& grey, PointF start, double diameter)
{
	constexpr int HALF_LINES = 24;
	PointF centre = start;
	std::optional<Ellipse> res;
	for (int round = 0; round < 2; ++round) {
		std::array<std::array<double, 7>, 6> m = {};
		int lines = 0;
		for (int k = 0; k < HALF_LINES; ++k) {
			const double a = k * 2 * PI / HALF_LINES;
			const PointF e(std::cos(a), std::sin(a));
			std::array<double, 6> edges;
			if (!BlurredRingEdges(grey, centre, e, 0.8 * diameter, edges)) continue;
			++lines;
			for (int i = 0; i < 6; ++i) {
				// relative to the start, for a well-conditioned system
				const PointF p = centre - start + edges[i] * e;
				const std::array<double, 6> row = {p.x * p.x, 2 * p.x * p.y, p.y * p.y, -2 * p.x, -2 * p.y, 1};
				const double r2 = RING_EDGES[i] * RING_EDGES[i];
				for (int u = 0; u < 6; ++u) {
					for (int v = 0; v < 6; ++v) m[u][v] += row[u] * row[v];
					m[u][6] += row[u] * r2;
				}
			}
		}
		// Enough half-lines, around most of the rings.
		if (lines < HALF_LINES / 3) return res;
		std::array<double, 6> q;
		if (!Solve<6>(m, q)) return res;
		const double A = q[0], B = q[1], C = q[2], det = A * C - B * B;
		if (!(A > 0 && C > 0 && det > 0)) return res;
		const PointF c((C * q[3] - B * q[4]) / det, (A * q[4] - B * q[3]) / det);
		if (!(length(c) < 0.2 * diameter)) return res;
		auto el = EllipseOf(A, B, C, start + c, 1 / std::sqrt(std::sqrt(det)));
		if (!el) return res;
		res = el;
		centre = el->centre;
	}
	return res;
}

// The rings' ellipse, measured from `start` or, since a row of data modules next to the rings can look like
// rings too and move the found centre by a ring or two, from points up to two ring widths away.
std::optional<Ellipse> FitRings(const Grey& grey, PointF start, double diameter, bool blurred)
{
	const double ring = diameter / 11.4; // the rings are 9.14 modules across, a ring 0.8 module wide
	for (int i = 0; i < 25; ++i) {
		// (0, 0) first, then the nearer offsets
		static constexpr int ORDER[25][2] = {{0, 0},  {1, 0},   {-1, 0},  {0, 1},  {0, -1}, {1, 1},  {-1, 1},
											 {1, -1}, {-1, -1}, {2, 0},   {-2, 0}, {0, 2},  {0, -2}, {2, 1},
											 {-2, 1}, {2, -1},  {-2, -1}, {1, 2},  {-1, 2}, {1, -2}, {-1, -2},
											 {2, 2},  {-2, 2},  {2, -2},  {-2, -2}};
		if (auto el = FitRingsFrom(grey, start + ring * PointF(ORDER[i][0], ORDER[i][1]), diameter, blurred)) return el;
	}
	return {};
}

struct Levels {
	double dark = 0, light = 0;
	double threshold() const { return (dark + light) / 2; }
	double contrast() const { return light - dark; }
};

// The grey levels of the rings' middles.
std::optional<Levels> RingLevels(const Grey& grey, const Ellipse& el)
{
	Transform t{el.centre, el.j};
	Levels res;
	int nd = 0, nl = 0;
	for (int k = 0; k < 24; ++k) {
		const double a = k * PI / 12, cu = std::cos(a), sv = std::sin(a);
		for (int i = 0; i < 5; ++i) {
			const double r = (RING_EDGES[i] + RING_EDGES[i + 1]) / 2;
			const double g = grey.at(t(r * cu, r * sv));
			if (g < 0) return {};
			(i % 2 ? res.light : res.dark) += g, ++(i % 2 ? nl : nd);
		}
	}
	res.dark /= nd;
	res.light /= nl;
	if (res.contrast() < 16) return {};
	return res;
}

// How well the grid fits: the agreement of the orientation modules with their known colours, and the contrast
// of all data modules to the threshold (high where module centres are sampled, low across module edges).
struct Scorer {
	const Grey& grey;
	Levels levels;
	double aspect;
	bool edges = false; // the contrast of module middles to their borders instead

	// +1 for a match, -1 for a mismatch, in between for grey.
	double orientation(const Transform& t) const
	{
		const double thr = levels.threshold(), half = levels.contrast() / 2;
		double score = 0;
		for (int y = 8; y <= 24; ++y)
			for (int x = 6; x <= 22; ++x) {
				const int mark = MODULE_BIT_INDEX[y][x];
				if (mark != -1 && mark != -2) continue;
				const double g = grey.at(t(ModuleU(x, y), ModuleV(y, aspect)));
				if (g < 0) continue;
				const double s = std::clamp((thr - g) / half, -1.0, 1.0);
				score += mark == -2 ? s : -s;
			}
		return score;
	}

	// Only the modules within `radius` module widths of the centre count.
	double contrast(const Transform& t, double radius) const
	{
		const double thr = levels.threshold(), half = levels.contrast() / 2;
		double score = 0;
		for (int y = 0; y < MATRIX_HEIGHT; ++y) {
			const double v = ModuleV(y, aspect);
			if (std::abs(v) > radius) continue;
			for (int x = 0; x < MATRIX_WIDTH; ++x) {
				const double u = ModuleU(x, y);
				if (MODULE_BIT_INDEX[y][x] < 0 || u * u + v * v > radius * radius) continue;
				// Two points a third of a module to either side along the row: both are on the module, and
				// agree, only when its centre is hit.
				if (edges) {
					// The middle against the borders to the modules left and right: as clear as the borders
					// where the grid is off the modules or all around the same colour, so that the paper or
					// the background beside the symbol adds nothing.
					const double gc = grey.at(t(u, v)), gl = grey.at(t(u - 0.5, v)), gr = grey.at(t(u + 0.5, v));
					if (gc < 0 || gl < 0 || gr < 0) continue;
					score += (2 * std::min(std::abs(gc - thr), 1.5 * half) - std::min(std::abs(gl - thr), 1.5 * half) -
							  std::min(std::abs(gr - thr), 1.5 * half)) /
							 half;
					continue;
				}
				const double g1 = grey.at(t(u - 0.3, v)), g2 = grey.at(t(u + 0.3, v));
				if (g1 < 0 || g2 < 0) continue;
				score += (std::min(std::abs(g1 - thr), 1.5 * half) + std::min(std::abs(g2 - thr), 1.5 * half) -
						  std::abs(g1 - g2)) /
						 half;
			}
		}
		return score;
	}

	double total(const Transform& t, double radius) const { return contrast(t, radius) + 4 * orientation(t); }
};

// Calls f(x, y) for each neighbour of module (x, y) inside the grid: two in its row and two in each of the rows
// above and below (odd rows are shifted right by half a module).
template<typename F>
void ForEachNeighbour(int x, int y, F f)
{
	auto take = [&](int xx, int yy) {
		if (xx >= 0 && xx < MATRIX_WIDTH && yy >= 0 && yy < MATRIX_HEIGHT) f(xx, yy);
	};
	take(x - 1, y), take(x + 1, y);
	const int x0 = y & 1 ? x : x - 1;
	for (int yy : {y - 1, y + 1}) take(x0, yy), take(x0 + 1, yy);
}

// The darkest and the lightest of `values` over the modules (data and orientation) of the 7 x 7 window around
// module (x, y).
std::pair<double, double> WindowRange(const std::array<double, MATRIX_WIDTH * MATRIX_HEIGHT>& values, int x, int y)
{
	double lo = 255, hi = 0;
	for (int yy = std::max(0, y - 3); yy <= std::min(MATRIX_HEIGHT - 1, y + 3); ++yy)
		for (int xx = std::max(0, x - 3); xx <= std::min(MATRIX_WIDTH - 1, x + 3); ++xx)
			if (MODULE_BIT_INDEX[yy][xx] >= -2) {
				const double v = values[yy * MATRIX_WIDTH + xx];
				lo = std::min(lo, v), hi = std::max(hi, v);
			}
	return {lo, hi};
}

Transform Turned(const Ellipse& el, double angle, bool mirrored)
{
	const double c = std::cos(angle), s = std::sin(angle), m = mirrored ? -1 : 1;
	// J = E * R(angle) * diag(1, m)
	Transform t{el.centre};
	t.j = {el.j[0] * c + el.j[1] * s, m * (-el.j[0] * s + el.j[1] * c), el.j[2] * c + el.j[3] * s,
		   m * (-el.j[2] * s + el.j[3] * c)};
	return t;
}

// Local search over the parameters of the map for the best score, with shrinking steps: first over the modules
// near the bullseye, where the rings' scale is still good enough to find the right module, then outwards. The
// slant is left alone in the first stage and, in the second, is first found on a coarse grid (the local search
// alone stops short of a strong one).
Transform Refine(const Scorer& scorer, Transform t, double moduleSize, bool bend = false)
{
	auto param = [&t](int i) -> double& {
		return i == 0   ? t.centre.x
			   : i == 1 ? t.centre.y
			   : i < 6  ? t.j[i - 2]
			   : i == 6 ? t.px
			   : i == 7 ? t.py
			   : i == 8 ? t.curvature
			   : i == 9 ? t.theta
						: t.bendAngle;
	};
	t.bendScale = moduleSize;
	for (int stage = 0; stage < 3; ++stage) {
		const double radius = stage == 0 ? 8 : stage == 1 ? 12 : 30;
		const int params = stage == 0 ? 6 : bend ? 11 : 8;
		double best = scorer.total(t, radius);
		if (stage == 1 && bend) {
			// The bend: its direction in steps of 15 degrees and its strength on a coarse grid, scored on the
			// modules farther out, where it shows.
			const Transform start = t;
			best = scorer.total(t, 16);
			for (int ia = 0; ia < 12; ++ia)
				for (double theta : {-1.2, -0.9, -0.6, -0.3, 0.3, 0.6, 0.9, 1.2})
					for (double curvature : {0.02, 0.03, 0.045}) {
						Transform c = start;
						c.bendAngle = ia * PI / 12, c.theta = theta, c.curvature = curvature;
						const double s = scorer.total(c, 16);
						if (s > best) best = s, t = c;
					}
			best = scorer.total(t, radius);
		}
		if (stage == 1) {
			const Transform start = t;
			for (int iy = -3; iy <= 3; ++iy)
				for (int ix = -3; ix <= 3; ++ix) {
					Transform c = start;
					c.px = 0.004 * ix, c.py = 0.004 * iy;
					const double s = scorer.total(c, radius);
					if (s > best) best = s, t = c;
				}
		}
		const double f = stage == 0 ? 1 : 0.5;
		const std::array<double, 11> initial = {0.25 * f * moduleSize,
												0.25 * f * moduleSize,
												0.01 * f * moduleSize,
												0.01 * f * moduleSize,
												0.01 * f * moduleSize,
												0.01 * f * moduleSize,
												0.002,
												0.002,
												0.004,
												0.05,
												0.05};
		auto steps = initial;
		for (int round = 0, halvings = 0; round < 16 && halvings < 4; ++round) {
			bool improved = false;
			for (int i = 0; i < params; ++i)
				for (int sign : {1, -1}) {
					double& p = param(i);
					const double old = p;
					p = old + sign * steps[i];
					const double s = scorer.total(t, radius);
					if (s > best) {
						best = s;
						improved = true;
						break;
					}
					p = old;
				}
			if (!improved) {
				for (auto& s : steps) s /= 2;
				++halvings;
			}
		}
	}
	return t;
}

// Samples the grid: the mean grey of five points in each module's middle against a threshold.
void SampleGrid(const Grey& grey, const Transform& t, double aspect,
				std::array<double, MATRIX_WIDTH * MATRIX_HEIGHT>& values)
{
	constexpr double D = 0.22;
	for (int y = 0; y < MATRIX_HEIGHT; ++y)
		for (int x = 0; x < MATRIX_WIDTH; ++x) {
			const double u = ModuleU(x, y), v = ModuleV(y, aspect);
			double sum = 0;
			int n = 0;
			for (auto [du, dv] : {std::pair{0.0, 0.0}, {D, 0.0}, {-D, 0.0}, {0.0, D}, {0.0, -D}}) {
				const double g = grey.at(t(u + du, v + dv));
				if (g >= 0) sum += g, ++n;
			}
			values[y * MATRIX_WIDTH + x] = n ? sum / n : 255; // outside the image: white
		}
}

// The extremes of a grey profile: alternately a local minimum and maximum, each confirmed once the grey moves
// back from it by `delta`.
struct Extreme {
	int pos;
	int value;
	bool max;
};

// The grey is smoothed with weights 1, 2, 1 first (values times 4), which halves the noise.
void ProfileExtremes(const uint8_t* p, ptrdiff_t stride, int n, int delta, std::vector<Extreme>& res)
{
	res.clear();
	if (n < 3) return;
	auto at = [p, stride](int i) { return p[(i - 1) * stride] + 2 * p[i * stride] + p[(i + 1) * stride]; };
	delta *= 4;
	int cand = 1, candValue = at(1);
	bool wantMax = at(2) >= candValue;
	for (int i = 2; i < n - 1; ++i) {
		const int g = at(i);
		if (wantMax ? g > candValue : g < candValue) {
			cand = i, candValue = g;
		} else if (wantMax ? g < candValue - delta : g > candValue + delta) {
			res.push_back({cand, candValue, wantMax});
			cand = i, candValue = g;
			wantMax = !wantMax;
		}
	}
}

// Spacings of the 11 extremes across the bullseye (ring middles and the centre), in module widths.
constexpr std::array<double, 10> BULLSEYE_SPACINGS = {0.8, 0.8, 0.8, 0.8, 0.975, 0.975, 0.8, 0.8, 0.8, 0.8};

// The module width when the 11 extremes from `first` (a minimum, the outer ring) look like a cut through the
// rings: their spacings in the proportions of the rings within a tolerance, the centre lighter than the inner
// ring on both sides. 0 otherwise.
double BullseyeModule(const std::vector<Extreme>& ext, size_t first)
{
	if (first + 11 > ext.size() || ext[first].max) return 0;
	const int span = ext[first + 10].pos - ext[first].pos;
	const double module = span / 8.35; // the sum of the spacings
	for (int i = 0; i < 10; ++i) {
		const double s = (ext[first + i + 1].pos - ext[first + i].pos) / (module * BULLSEYE_SPACINGS[i]);
		// Blur moves the peak of the small centre disc the most: only the inner ring's width is kept close.
		const bool centre = i == 4 || i == 5;
		if (s < (centre ? 0.45 : 0.6) || s > (centre ? 1.6 : 1.5)) return 0;
	}
	const double inner = (ext[first + 6].pos - ext[first + 4].pos) / (module * 2 * BULLSEYE_SPACINGS[4]);
	return inner > 0.6 && inner < 1.3 ? module : 0;
}

} // namespace

std::vector<GreyBullseye> FindGreyBullseyes(const ImageView& luminance, int maxCount)
{
	std::vector<GreyBullseye> res;
	const Grey grey(luminance);
	if (!grey.valid()) return res;
	const int w = luminance.width(), h = luminance.height();
	const uint8_t* data = luminance.data() + GreenIndex(luminance.format());
	const ptrdiff_t pix = luminance.pixelStride(), rowStride = luminance.rowStride();
	// Rings of at least 1.5 pixels a module, and at most a quarter of the image across.
	const double maxModule = std::min(w, h) / (4 * 9.14);
	if (maxModule < 1.5) return res;
	constexpr int DELTA = 8; // above the noise of a camera image
	// A bullseye cuts rows for about two module widths around its centre, a lookalike in the data or in text
	// mostly one or two: the candidates are tried in the order of the rows that cut them.
	struct Candidate {
		GreyBullseye bullseye;
		int rows;
	};
	std::vector<Candidate> found;
	std::vector<Extreme> row, col;
	for (int y = 2; y < h - 2; y += 2) {
		ProfileExtremes(data + y * rowStride, pix, w, DELTA, row);
		for (size_t i = 0; i + 11 <= row.size(); ++i) {
			const double module = BullseyeModule(row, i);
			if (module < 1.5 || module > maxModule) continue;
			const int cx = row[i + 5].pos;
			auto known = std::find_if(found.begin(), found.end(), [&](const Candidate& c) {
				const auto& b = c.bullseye;
				return std::abs(b.centre.x - cx) < 0.3 * b.diameter && std::abs(b.centre.y - y) < 0.3 * b.diameter;
			});
			if (known != found.end()) {
				++known->rows;
				continue;
			}
			// The column through the centre must cut the rings too, with about the same module width.
			const int reach = static_cast<int>(8 * module);
			const int y0 = std::max(0, y - reach), y1 = std::min(h - 1, y + reach);
			ProfileExtremes(data + y0 * rowStride + cx * pix, rowStride, y1 - y0 + 1, DELTA, col);
			for (size_t j = 0; j + 11 <= col.size(); ++j) {
				const double m = BullseyeModule(col, j);
				const int cy = y0 + col[j + 5].pos;
				if (m < 0.6 * module || m > 1.6 * module || std::abs(cy - y) > 1.5 * module) continue;
				found.push_back({{PointF(cx + 0.5, cy + 0.5), 9.14 * std::sqrt(m * module)}, 1});
				break;
			}
			if (found.size() >= 64) break;
		}
	}
	std::stable_sort(found.begin(), found.end(),
					 [](const Candidate& a, const Candidate& b) { return a.rows > b.rows; });
	for (const auto& c : found) {
		if (static_cast<int>(res.size()) >= maxCount) break;
		res.push_back(c.bullseye);
	}
	return res;
}

std::optional<CornerQuad> DetectTurned(const ImageView& luminance, const BitMatrix& bits, PointF centre,
									   double diameter,
									   const std::function<bool(const BitMatrix&, std::span<const uint8_t>)>& accept)
{
	const Grey grey(luminance);
	if (!grey.valid() || luminance.width() != bits.width() || luminance.height() != bits.height()) return {};
	if (!(diameter >= 9 && diameter < 4 * std::max(bits.width(), bits.height()))) return {};
	auto el = FitRings(grey, centre, diameter, false);
	// Rings whose edges the grey crosses cleanly: the bullseye of a symbol in focus, worth the costly bent fit
	// below (a blurred or half-washed-out bullseye gives too loose a start for it, and noise gives many such).
	const bool clearRings = el.has_value();
	if (!el) el = FitRings(grey, centre, diameter, true);
	if (!el) el = FitRingsOneSided(grey, centre, diameter);
	if (!el) return {};
	const auto levels = RingLevels(grey, *el);
	if (!levels) return {};

	// The orientation: every turn in steps of 2 degrees, both mirror images, and rows a hexagonal grid's
	// sqrt(3)/2 module widths apart or one module width apart (square modules, as some printers render them).
	struct Candidate {
		double score = -1e9;
		Transform t;
		double aspect = 0;
	} best;
	for (double aspect : {0.866, 1.0}) {
		const Scorer scorer{grey, *levels, aspect};
		for (bool mirrored : {false, true})
			for (int step = 0; step < 180; ++step) {
				const Transform t = Turned(*el, step * PI / 90, mirrored);
				const double s = scorer.orientation(t);
				if (s > best.score) best = {s, t, aspect};
			}
	}
	if (best.score < 6) return {}; // of 18 modules

	const Scorer scorer{grey, *levels, best.aspect};
	const Transform fit = Refine(scorer, best.t, el->moduleSize);

	std::array<double, MATRIX_WIDTH * MATRIX_HEIGHT> values;
	BitMatrix grid(MATRIX_WIDTH, MATRIX_HEIGHT);
	// The doubt of a module: 255 on its threshold, falling to 0 at 0.7 of the way to the dark or light level
	// (half the contrast away, the rings' or, with `contrasts`, the module's own).
	std::array<uint8_t, MATRIX_WIDTH * MATRIX_HEIGHT> doubt;
	auto tryThreshold = [&](auto threshold, const double* contrasts = nullptr, double contrast = 0) {
		for (int y = 0; y < MATRIX_HEIGHT; ++y)
			for (int x = 0; x < MATRIX_WIDTH; ++x) {
				const int i = y * MATRIX_WIDTH + x;
				const double v = values[i], thr = threshold(x, y);
				grid.set(x, y, v < thr);
				const double rel = 2 * std::abs(v - thr) /
								   (contrasts      ? contrasts[i]
									: contrast > 0 ? contrast
												   : levels->contrast());
				doubt[i] = static_cast<uint8_t>(std::lround(255 * std::clamp(1 - rel / 0.7, 0.0, 1.0)));
			}
		return accept(grid, doubt);
	};
	// Thresholds halfway between the darkest and the lightest module of a window of 7 x 7 modules around each,
	// where light changes over the symbol (glare lifts the dark modules of a part of it towards the paper's grey);
	// the doubt is relative to that local contrast. A window of too little contrast keeps the `fallback`.
	std::array<double, MATRIX_WIDTH * MATRIX_HEIGHT> middle, middleContrast;
	auto tryLocalRange = [&](const std::array<double, MATRIX_WIDTH * MATRIX_HEIGHT>& fallback) {
		for (int y = 0; y < MATRIX_HEIGHT; ++y)
			for (int x = 0; x < MATRIX_WIDTH; ++x) {
				const auto [lo, hi] = WindowRange(values, x, y);
				const bool flat = hi - lo < 0.25 * levels->contrast();
				middle[y * MATRIX_WIDTH + x] = flat ? fallback[y * MATRIX_WIDTH + x] : (lo + hi) / 2;
				// A module with the grey of its six neighbours (and theirs no darker or lighter than its
				// window's quarter range) lies in a part without modules, most likely covered, torn off or
				// washed out: fully doubtful.
				double nlo = values[y * MATRIX_WIDTH + x], nhi = nlo;
				ForEachNeighbour(x, y, [&](int xx, int yy) {
					const double v = values[yy * MATRIX_WIDTH + xx];
					nlo = std::min(nlo, v), nhi = std::max(nhi, v);
				});
				const bool blank =
					MODULE_BIT_INDEX[y][x] >= 0 && nhi - nlo < 0.15 * std::max(hi - lo, levels->contrast());
				middleContrast[y * MATRIX_WIDTH + x] = blank ? 1e9 : flat ? levels->contrast() : hi - lo;
			}
		return tryThreshold([&](int x, int y) { return middle[y * MATRIX_WIDTH + x]; }, middleContrast.data());
	};
	// Local thresholds: the mean of the modules in a window of 7 x 7 modules around each (about half of them
	// dark), halfway to the rings' threshold.
	std::array<double, MATRIX_WIDTH * MATRIX_HEIGHT> local;
	auto tryAll = [&](const Transform& t, bool sharpen) {
		SampleGrid(grey, t, best.aspect, values);
		const double thr = levels->threshold(), c = levels->contrast();
		for (double d : {0.0, -0.12, 0.12})
			if (tryThreshold([&](int, int) { return thr + d * c; })) return true;
		for (int y = 0; y < MATRIX_HEIGHT; ++y)
			for (int x = 0; x < MATRIX_WIDTH; ++x) {
				double sum = 0;
				int n = 0;
				for (int yy = std::max(0, y - 3); yy <= std::min(MATRIX_HEIGHT - 1, y + 3); ++yy)
					for (int xx = std::max(0, x - 3); xx <= std::min(MATRIX_WIDTH - 1, x + 3); ++xx)
						if (MODULE_BIT_INDEX[yy][xx] >= 0) sum += values[yy * MATRIX_WIDTH + xx], ++n;
				local[y * MATRIX_WIDTH + x] = n ? (sum / n + thr) / 2 : thr;
			}
		if (tryThreshold([&](int x, int y) { return local[y * MATRIX_WIDTH + x]; })) return true;
		// Blur spreads each module over its neighbours: undone in part by pushing every module away from the
		// mean of its six neighbours.
		if (!sharpen) return false;
		if (tryLocalRange(local)) return true;
		const auto plain = values;
		std::array<double, MATRIX_WIDTH * MATRIX_HEIGHT> around; // the mean of the neighbours
		for (int y = 0; y < MATRIX_HEIGHT; ++y)
			for (int x = 0; x < MATRIX_WIDTH; ++x) {
				double sum = 0;
				int n = 0;
				ForEachNeighbour(x, y, [&](int xx, int yy) { sum += plain[yy * MATRIX_WIDTH + xx], ++n; });
				around[y * MATRIX_WIDTH + x] = n ? sum / n : plain[y * MATRIX_WIDTH + x];
			}
		// the strengths for a blur of about a half and of two thirds of a module
		for (double a : {0.8, 1.6}) {
			for (int i = 0; i < MATRIX_WIDTH * MATRIX_HEIGHT; ++i) values[i] = plain[i] + a * (plain[i] - around[i]);
			if (tryThreshold([&](int x, int y) { return local[y * MATRIX_WIDTH + x]; })) return true;
		}
		// Decisions fed back: each module's darkness (0 light ... 1 dark, from its window's extremes) is taken as
		// w0 m + w1 (sum of its six neighbours' m), with w0 + 6 w1 = 1 for a blur that spreads the fraction `r` =
		// w1 / w0 to each neighbour; every round decides each module with its neighbours' last decisions.
		std::array<double, MATRIX_WIDTH * MATRIX_HEIGHT> dark;
		for (int y = 0; y < MATRIX_HEIGHT; ++y)
			for (int x = 0; x < MATRIX_WIDTH; ++x) {
				const auto [lo, hi] = WindowRange(plain, x, y);
				const int i = y * MATRIX_WIDTH + x;
				dark[i] = hi - lo > 0.25 * levels->contrast() ? (hi - plain[i]) / (hi - lo) : 0.5;
			}
		for (double r : {0.15, 0.25}) {
			const double w0 = 1 / (1 + 6 * r), w1 = r * w0;
			std::array<uint8_t, MATRIX_WIDTH * MATRIX_HEIGHT> m;
			for (int i = 0; i < MATRIX_WIDTH * MATRIX_HEIGHT; ++i) m[i] = dark[i] > 0.5;
			for (int round = 0; round < 4; ++round) {
				auto next = m;
				for (int y = 0; y < MATRIX_HEIGHT; ++y)
					for (int x = 0; x < MATRIX_WIDTH; ++x) {
						double sum = 0;
						int n = 0;
						ForEachNeighbour(x, y, [&](int xx, int yy) { sum += m[yy * MATRIX_WIDTH + xx], ++n; });
						if (n < 6) sum += (6 - n) * 0.5; // beyond the grid: unknown
						const int i = y * MATRIX_WIDTH + x;
						// values: grey-like, light high, threshold 0 (below: dark)
						values[i] = w0 / 2 - (dark[i] - w1 * sum);
						next[i] = values[i] < 0;
					}
				m = next;
			}
			if (tryThreshold([](int, int) { return 0.0; }, nullptr, 2 * w0)) return true;
		}
		return false;
	};

	std::optional<Transform> accepted;
	if (tryAll(fit, true)) {
		accepted = fit;
	} else {
		// Small errors of scale and turn.
		for (int k = 0; k < 4 && !accepted; ++k) {
			Transform t = fit;
			const double f = k < 2 ? (k == 0 ? 1.015 : 1 / 1.015) : 1;
			const double a = k < 2 ? 0 : (k == 2 ? 0.01 : -0.01);
			const double c = std::cos(a) * f, s = std::sin(a) * f;
			t.j = {c * fit.j[0] - s * fit.j[2], c * fit.j[1] - s * fit.j[3], s * fit.j[0] + c * fit.j[2],
				   s * fit.j[1] + c * fit.j[3]};
			if (tryAll(t, false)) accepted = t;
		}
	}
	if (!accepted && clearRings) {
		// A curved surface: the fit again with a bend.
		const Scorer edgeScorer{grey, *levels, best.aspect, true};
		const Transform bent = Refine(edgeScorer, best.t, el->moduleSize, true);
		if (bent.curvature != 0 && tryAll(bent, true)) accepted = bent;
	}
	if (!accepted) return {};

	const double top = -16.5 * best.aspect, bottom = 16.5 * best.aspect;
	auto corner = [&](double u, double v) {
		PointF p = (*accepted)(u, v);
		if (!std::isfinite(p.x) || !std::isfinite(p.y)) p = accepted->centre;
		return PointI(static_cast<int>(std::lround(std::clamp(p.x, 0.0, bits.width() - 1.0))),
					  static_cast<int>(std::lround(std::clamp(p.y, 0.0, bits.height() - 1.0))));
	};
	return CornerQuad{corner(-14.5, top), corner(15.5, top), corner(15.5, bottom), corner(-14.5, bottom)};
}

} // namespace Symbra::MaxiCode
