// Grids fitted to the timing patterns of QR Code, Micro QR Code and rMQR Code symbols: on a curved surface (a
// label on a bottle) the modules shrink toward the sides that turn away, which no single perspective transform
// follows. The timing patterns give the position of every module column (and row) along them.

#include "qrcode/QRDetector.h"

#include "BitMatrix.h"
#include "PerspectiveTransform.h"
#include "qrcode/QRVersion.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

namespace Symbra::QRCode {

namespace {

// A monotone piecewise linear map of module coordinates along one axis, given by knots (from, to).
struct AxisMap {
	std::vector<std::pair<double, double>> knots;

	double operator()(double x) const
	{
		if (knots.size() < 2) return x;
		size_t i = 1;
		while (i + 1 < knots.size() && knots[i].first < x) ++i;
		const auto& [x0, y0] = knots[i - 1];
		const auto& [x1, y1] = knots[i];
		return y0 + (x - x0) * (y1 - y0) / (x1 - x0);
	}
};

// The module boundaries along the line v = `at` (or u = `at` when `vertical`) through mod2Pix, measured where
// the colours of the pixels change, from module position `from` (inside the first run) to `to`. `dark` gives
// the expected colour of each module position along the line (positions at and beyond `length` are light: the
// quiet zone). The measured runs must match the expected ones in number and colour; each change between
// module positions k - 1 and k gives a knot (k, measured position).
// With `prefix`, the line may end anywhere: its runs must match the first expected ones (at least five), the last
// run, cut off by the end of the line, giving no knot.
std::optional<AxisMap> MeasureAxis(const BitMatrix& image, const PerspectiveTransform& mod2Pix, double at,
								   bool vertical, double from, double to, int length, const std::vector<bool>& dark,
								   bool prefix = false)
{
	auto point = [&](double t) { return mod2Pix(vertical ? PointF(at, t) : PointF(t, at)); };
	auto expected = [&](int k) { return k >= 0 && k < length && dark[static_cast<size_t>(k)]; };

	// The expected changes of colour between `from` and `to`.
	std::vector<int> changes;
	for (int k = static_cast<int>(std::floor(from)) + 1; k < to; ++k)
		if (expected(k) != expected(k - 1)) changes.push_back(k);
	if (changes.empty()) return {};

	// Samples every half pixel. A line that ends in the quiet zone is followed twice as far (mod2Pix may put the
	// symbol's far end short of where it is) or to the image's edge: the quiet zone is the first long light run.
	const bool open = !prefix && to > length;
	const double end = open ? to + (to - from) : to;
	const double pixels = distance(point(from), point(end));
	if (!(pixels > 0) || pixels > 10000) return {};
	const int n = static_cast<int>(2 * pixels) + 2;
	const double step = (end - from) / (n - 1);
	struct Run {
		bool dark;
		double begin, end;
		int samples;
	};
	std::vector<Run> runs;
	for (int i = 0; i < n; ++i) {
		const double t = from + i * step;
		const PointF p = point(t);
		if (!image.isIn(p)) {
			if (open && t > to - 1) break;
			return {};
		}
		const bool d = image.get(PointI(p));
		if (!runs.empty() && runs.back().dark == d) {
			runs.back().end = t + step / 2;
			++runs.back().samples;
		} else {
			if (!runs.empty()) runs.back().end = t - step / 2;
			runs.push_back({d, t - step / 2, t + step / 2, 1});
		}
	}
	// Runs of a pixel or less within a module are noise: merged into their neighbours.
	for (bool merged = true; merged;) {
		merged = false;
		for (size_t i = 1; i + 1 < runs.size(); ++i)
			if (runs[i].samples <= 2 && runs[i].end - runs[i].begin < 0.3) {
				runs[i - 1].end = runs[i + 1].end;
				runs[i - 1].samples += runs[i].samples + runs[i + 1].samples;
				runs.erase(runs.begin() + static_cast<std::ptrdiff_t>(i), runs.begin() + static_cast<std::ptrdiff_t>(i) + 2);
				merged = true;
				break;
			}
	}
	if (open && runs.size() > changes.size() + 1) {
		// The run after the last change is the quiet zone: light and longer than the modules before it.
		const Run& quiet = runs[changes.size()];
		const size_t k = changes.size();
		// The module size at the end from the last runs: runs[i] spans the modules from changes[i - 1] to changes[i].
		const double module =
			k >= 5 ? (runs[k - 1].end - runs[k - 4].begin) / (changes[k - 1] - changes[k - 5]) : 1;
		if (quiet.dark || quiet.end - quiet.begin < 1.2 * module) return {};
		runs.resize(changes.size() + 1);
	}
	if (prefix && runs.size() >= 6 && runs.size() <= changes.size()) changes.resize(runs.size() - 1);
	if (runs.size() != changes.size() + 1 || runs.front().dark != expected(static_cast<int>(std::floor(from))))
		return {};

	AxisMap res;
	for (size_t i = 0; i < changes.size(); ++i) {
		// Each run keeps within a wide margin of its expected length (in the units of mod2Pix).
		const double begin = i ? changes[i - 1] : from;
		const double measured = runs[i].end - (i ? runs[i].begin : from);
		const double want = changes[i] - begin;
		if (i && (measured < 0.4 * want || measured > 2.5 * want)) return {};
		res.knots.emplace_back(changes[i], runs[i].end);
	}
	return res;
}

// Adds anchor knots where mod2Pix is known to be right (the finder centres).
void Anchor(AxisMap& map, std::initializer_list<double> at)
{
	for (double a : at) map.knots.emplace_back(a, a);
	std::sort(map.knots.begin(), map.knots.end());
}

// The per-module ROIs of the grid whose module corner (i, j) is at lattice(i, j).
template<typename LATTICE>
std::vector<ROI> CellROIs(int width, int height, LATTICE lattice)
{
	std::vector<PointF> corners(static_cast<size_t>((width + 1) * (height + 1)));
	for (int j = 0; j <= height; ++j)
		for (int i = 0; i <= width; ++i) corners[static_cast<size_t>(j * (width + 1) + i)] = lattice(i, j);
	auto at = [&](int i, int j) { return corners[static_cast<size_t>(j * (width + 1) + i)]; };
	std::vector<ROI> rois;
	rois.reserve(static_cast<size_t>(width * height));
	for (int j = 0; j < height; ++j)
		for (int i = 0; i < width; ++i) {
			PerspectiveTransform t(QuadrilateralF({i + 0., j + 0.}, {i + 1., j + 0.}, {i + 1., j + 1.}, {i + 0., j + 1.}),
								   QuadrilateralF(at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)));
			if (!t.isValid()) return {};
			rois.push_back({i, i + 1, j, j + 1, t});
		}
	return rois;
}

} // namespace

std::optional<PerspectiveTransform> StretchAlongTopRow(const BitMatrix& image, const PerspectiveTransform& mod2Pix,
													  int modules)
{
	if (!mod2Pix.isValid() || modules < 10) return {};
	std::vector<bool> dark(static_cast<size_t>(modules));
	for (int k = 0; k < modules; ++k) dark[static_cast<size_t>(k)] = k < 7 || k % 2 == 0;
	// The line ends where mod2Pix puts the module `modules`: as the modules there may be narrower or wider than
	// the finder's, the timing changes seen up to there are matched from the finder's edge on.
	auto m = MeasureAxis(image, mod2Pix, 0.5, false, 3.5, modules, modules, dark, true);
	if (!m) return {};
	Anchor(*m, {3.5});
	const double last = m->knots.back().first;
	const QuadrilateralF src({3.5, 0.5}, {last, 0.5}, {last, 6.5}, {3.5, 6.5});
	PerspectiveTransform res(src, QuadrilateralF(mod2Pix(PointF(3.5, 0.5)), mod2Pix(PointF((*m)(last), 0.5)),
												 mod2Pix(PointF((*m)(last), 6.5)), mod2Pix(PointF(3.5, 6.5))));
	if (!res.isValid()) return {};
	return res;
}

std::vector<ROI> FitGridToTiming(const BitMatrix& image, const PerspectiveTransform& mod2Pix, int width, int height,
								 Type type)
{
	if (!mod2Pix.isValid() || width < 11 || height < 7 || width > 177 || height > 177) return {};
	std::vector<bool> dark(static_cast<size_t>(width));
	// The outer edges of the symbol give knots at both ends where the quiet zone is clear; without them the
	// measurement starts inside the finder (and ends inside the other finder in QR Code).
	auto measure = [&](double at, bool vertical, std::initializer_list<std::pair<double, double>> ranges) {
		std::optional<AxisMap> res;
		for (auto [from, to] : ranges)
			if ((res = MeasureAxis(image, mod2Pix, at, vertical, from, to, width, dark))) break;
		return res;
	};
	std::optional<AxisMap> fx, fy, fx2;
	if (type == Type::Model2 || type == Type::Micro) {
		if (width != height) return {};
		const int dim = width;
		// Row 6 (QR Code) or 0 (Micro QR Code) from the finder on: its edge, then the timing pattern, dark at even
		// positions; in QR Code the other finder's edge. The column is the same transposed.
		const bool qr = type == Type::Model2;
		for (int k = 0; k < dim; ++k) dark[static_cast<size_t>(k)] = k < 7 || (qr && k >= dim - 7) || k % 2 == 0;
		const double at = qr ? 6.5 : 0.5, d = dim;
		for (bool vertical : {false, true}) {
			auto& m = vertical ? fy : fx;
			m = qr ? measure(at, vertical, {{-1, d + 1}, {3.5, d + 1}, {-1, d - 3.5}, {3.5, d - 3.5}})
				   : measure(at, vertical, {{-1, d + 1.5}, {3.5, d + 1.5}});
			if (!m) continue;
			if (qr)
				Anchor(*m, {3.5, d - 3.5});
			else
				Anchor(*m, {3.5});
		}
		if (!fx && !fy) return {};
	} else if (type == Type::rMQR) {
		const int number = Version::Number(PointI{width, height});
		const Version* version = Version::rMQR(number);
		if (!version) return {};
		const auto& A = version->alignmentCenters();
		auto nearAlignment = [&A](int k) {
			return std::any_of(A.begin(), A.end(), [k](int a) { return std::abs(k - a) <= 1; });
		};
		// The top row: finder, timing pattern (dark at even positions, three dark modules over each alignment
		// pattern), corner pattern. The bottom row: corner pattern (the finder in 7-high symbols), timing,
		// sub-finder.
		const double w = width;
		for (int k = 0; k < width; ++k)
			dark[static_cast<size_t>(k)] = k < 7 || k >= width - 3 || nearAlignment(k) || k % 2 == 0;
		fx = measure(0.5, false, {{-1, w + 1.5}, {3.5, w + 1.5}});
		const int corner = height == 7 ? 7 : 3;
		for (int k = 0; k < width; ++k)
			dark[static_cast<size_t>(k)] = k < corner || k >= width - 5 || nearAlignment(k) || k % 2 == 0;
		fx2 = measure(height - 0.5, false, {{-1, w + 1.5}, {corner / 2.0, w + 1.5}});
		if (!fx && !fx2) return {};
		if (fx) Anchor(*fx, {3.5});
		if (!fx) fx = fx2;
		if (!fx2) fx2 = fx;
		const AxisMap& top = *fx;
		const AxisMap& bottom = *fx2;
		return CellROIs(width, height, [&](int i, int j) {
			const double t = double(j) / height;
			return mod2Pix(PointF((1 - t) * top(i) + t * bottom(i), j));
		});
	} else {
		return {};
	}
	const AxisMap mx = fx ? *fx : AxisMap(), my = fy ? *fy : AxisMap();
	return CellROIs(width, height, [&](int i, int j) { return mod2Pix(PointF(mx(i), my(j))); });
}

} // namespace Symbra::QRCode
