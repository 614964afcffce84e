#include "datamatrix/DMResample.h"

#include "GreyModules.h"

#include "ImageView.h"
#include "datamatrix/DMVersion.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <utility>

namespace Symbra::DataMatrix {

std::vector<double> TimingBoundaries(const BitMatrix& image, const PerspectiveTransform& toPixel, PointF from,
									 PointF to, int n, bool firstBlack, double* endMismatch)
{
	if (endMismatch) *endMismatch = INFINITY;
	if (n < 2 || !toPixel.isValid()) return {};
	const double length = distance(toPixel(from), toPixel(to));
	if (!std::isfinite(length)) return {};
	// At least four samples per module and two per pixel.
	const int steps = std::clamp(static_cast<int>(length * 2), 4 * n, 16 * n);

	// The colour edges along the line: their position in modules from `from`, and whether they go to white.
	struct Edge {
		double pos;
		bool toWhite;
	};
	std::vector<Edge> edges;
	bool last = false;
	for (int k = 0; k <= steps; ++k) {
		const PointF p = toPixel(from + (to - from) * (static_cast<double>(k) / steps));
		if (!(p.x >= 0 && p.y >= 0 && p.x < image.width() && p.y < image.height())) return {};
		const bool black = image.get(static_cast<int>(p.x), static_cast<int>(p.y));
		if (k > 0 && black != last) edges.push_back({(k - 0.5) * n / steps, last});
		last = black;
	}

	// Boundary k lies between modules k - 1 and k; module j is black when j is even and the first one is.
	std::vector<double> bounds(n + 1, NAN);
	bounds[0] = 0;
	bounds[n] = n;
	// Each boundary is looked for where the ones found before say: one local module size (measured over the last
	// two modules or more) after the last one found. Where it is not there (a spot or a scratch took the edges
	// out), the next edge takes the boundary whose distance from the last one found best fits the module sizes
	// on both sides of the gap.
	auto isToWhite = [firstBlack](int k) { return ((k - 1) % 2 == 0) == firstBlack; };
	std::vector<int> foundKs = {0};
	size_t first = 0;
	for (int k = 1; k < n;) {
		const int lastK = foundKs.back();
		const double lastPos = bounds[lastK];
		size_t j = foundKs.size() - 1;
		while (j > 0 && lastK - foundKs[j] < 2) --j;
		const double size =
			j == foundKs.size() - 1 ? 1.0 : std::clamp((lastPos - bounds[foundKs[j]]) / (lastK - foundKs[j]), 0.4, 2.5);
		const double expected = lastPos + (k - lastK) * size;
		const double window = 0.6 * size;
		while (first < edges.size() && edges[first].pos < expected - window) ++first;
		double best = NAN;
		for (size_t i = first; i < edges.size() && edges[i].pos < expected + window; ++i)
			if (edges[i].toWhite == isToWhite(k) && !(std::abs(edges[i].pos - expected) >= std::abs(best - expected)))
				best = edges[i].pos;
		if (!std::isnan(best) && best > lastPos) {
			bounds[k] = best;
			foundKs.push_back(k++);
			continue;
		}

		// A gap: the next edge, and the size of the module after it.
		if (first >= edges.size()) break;
		const Edge& e = edges[first++];
		if (e.pos <= lastPos) continue;
		double after = size;
		if (first < edges.size() && edges[first].toWhite != e.toWhite)
			after = std::clamp(edges[first].pos - e.pos, size / 2, size * 2);
		const double mean = (size + after) / 2, d = e.pos - lastPos;
		int bestK = -1;
		for (int c = k; c < n; ++c)
			if (isToWhite(c) == e.toWhite &&
				(bestK < 0 || std::abs(d / (c - lastK) - mean) < std::abs(d / (bestK - lastK) - mean)))
				bestK = c;
		if (bestK < 0 || std::abs(d / (bestK - lastK) - mean) > 0.5 * mean) continue; // noise, not an edge
		bounds[bestK] = e.pos;
		foundKs.push_back(bestK);
		k = bestK + 1;
	}
	const int found = static_cast<int>(foundKs.size()) - 1;
	if (endMismatch && found >= 2) {
		// The modules after the last boundary found, counted in the module size there, against how many the
		// count leaves for them.
		const int lastK = foundKs.back();
		size_t j = foundKs.size() - 1;
		while (j > 0 && lastK - foundKs[j] < 2) --j;
		const double size = (bounds[lastK] - bounds[foundKs[j]]) / (lastK - foundKs[j]);
		if (size > 0) *endMismatch = std::abs((n - bounds[lastK]) / size - (n - lastK));
	}
	if (2 * found < n - 1) return {};

	// The boundaries not found: evenly between the found ones around them.
	for (int k = 1; k < n; ++k) {
		if (!std::isnan(bounds[k])) continue;
		int next = k + 1;
		while (std::isnan(bounds[next])) ++next;
		const double a = bounds[k - 1], b = bounds[next];
		for (int i = k; i < next; ++i) bounds[i] = a + (b - a) * (i - k + 1) / (next - k + 1);
	}
	for (int k = 0; k < n; ++k)
		if (!(bounds[k + 1] > bounds[k])) return {};
	return bounds;
}

namespace {

// The module centres between boundaries.
std::vector<double> Centres(const std::vector<double>& bounds)
{
	std::vector<double> res(bounds.size() - 1);
	for (size_t i = 0; i + 1 < bounds.size(); ++i) res[i] = (bounds[i] + bounds[i + 1]) / 2;
	return res;
}

std::vector<double> PlainCentres(int n)
{
	std::vector<double> res(n);
	for (int i = 0; i < n; ++i) res[i] = i + 0.5;
	return res;
}

BitMatrix SampleBinary(const BitMatrix& image, const PerspectiveTransform& toPixel, const std::vector<double>& xs,
					   const std::vector<double>& ys)
{
	const int width = static_cast<int>(xs.size()), height = static_cast<int>(ys.size());
	BitMatrix res(width, height);
	for (int y = 0; y < height; ++y)
		for (int x = 0; x < width; ++x) {
			const PointF p = toPixel(PointF(xs[x], ys[y]));
			if (!(p.x >= 0 && p.y >= 0 && p.x < image.width() && p.y < image.height())) return {};
			if (image.get(static_cast<int>(p.x), static_cast<int>(p.y))) res.set(x, y);
		}
	return res;
}

// The grey level of each module (its centre counting twice, four points a quarter module away once each), and
// the module dark where it is darker than the mean of the (2 * radius + 1)^2 modules around it.
bool SampleGrey(const ImageView& lum, bool inverted, const PerspectiveTransform& toPixel, const std::vector<double>& xs,
				const std::vector<double>& ys, int radius, Resampled& out)
{
	const int width = static_cast<int>(xs.size()), height = static_cast<int>(ys.size());
	if (!lum.data() || lum.width() <= 0 || lum.height() <= 0 || width <= 0 || height <= 0) return false;
	const int channel = GreenIndex(lum.format());
	std::vector<int> value(static_cast<size_t>(width) * height);
	for (int y = 0; y < height; ++y)
		for (int x = 0; x < width; ++x) {
			const int v = ModuleGrey(lum, channel, toPixel, PointF(xs[x], ys[y]));
			if (v < 0) return false;
			value[static_cast<size_t>(y) * width + x] = v;
		}
	out.bits = ThresholdModuleGreys(value, width, height, radius, inverted, &out.unreliable);
	return true;
}

} // namespace

namespace {

// The module count along a timing pattern (as TimingBoundaries), and its boundaries: the traced one, or one pair
// of modules more or fewer where the pattern's edges fit that count clearly better (a module count estimated
// wrongly from a curved or damaged edge).
int FitModuleCount(const BitMatrix& image, const PerspectiveTransform& toPixel, PointF from, PointF to, int n,
				   bool firstBlack, std::vector<double>& bounds)
{
	// The boundaries follow the module sizes as they change along the pattern, so a count off by a pair still
	// finds most of them; it shows at the end, where the modules left over do not fill the place left for them.
	double mismatch = INFINITY;
	bounds = TimingBoundaries(image, toPixel, from, to, n, firstBlack, &mismatch);
	int res = n;
	for (int other : {n - 2, n + 2}) {
		if (other < 8 || other > 144) continue;
		double m = INFINITY;
		auto b = TimingBoundaries(image, toPixel, from, to, other, firstBlack, &m);
		if (!b.empty() && m < 0.5 && (bounds.empty() || m < mismatch - 0.5)) {
			mismatch = m;
			res = other;
			bounds = std::move(b);
		}
	}
	return res;
}

} // namespace

std::vector<Resampled> Resample(const BitMatrix& image, const ImageView& lum, bool inverted, const TracedGrid& grid)
{
	std::vector<Resampled> res;
	if (!grid.isValid()) return res;
	const int width = grid.width, height = grid.height;

	// Columns from the top timing pattern (first module black), rows from the right one (first module, at the
	// top, white).
	std::vector<double> columns, rows;
	int fittedWidth = FitModuleCount(image, grid.toPixel, PointF(0, 0.5), PointF(width, 0.5), width, true, columns);
	int fittedHeight =
		FitModuleCount(image, grid.toPixel, PointF(width - 0.5, 0), PointF(width - 0.5, height), height, false, rows);
	if (!VersionForDimensions(fittedHeight, fittedWidth)) {
		fittedWidth = width, fittedHeight = height;
		columns = TimingBoundaries(image, grid.toPixel, PointF(0, 0.5), PointF(width, 0.5), width, true);
		rows =
			TimingBoundaries(image, grid.toPixel, PointF(width - 0.5, 0), PointF(width - 0.5, height), height, false);
	}
	const bool fitted = !columns.empty() || !rows.empty();
	// The grid of the fitted module counts, between the same corners.
	const PerspectiveTransform fittedToPixel(
		{PointF(0, 0), PointF(fittedWidth, 0), PointF(fittedWidth, fittedHeight), PointF(0, fittedHeight)},
		{grid.toPixel(PointF(0, 0)), grid.toPixel(PointF(width, 0)), grid.toPixel(PointF(width, height)),
		 grid.toPixel(PointF(0, height))});
	const auto xs = columns.empty() ? PlainCentres(fittedWidth) : Centres(columns);
	const auto ys = rows.empty() ? PlainCentres(fittedHeight) : Centres(rows);
	const auto plainXs = PlainCentres(width), plainYs = PlainCentres(height);

	if (fitted) {
		if (auto bits = SampleBinary(image, fittedToPixel, xs, ys); !bits.empty()) res.push_back({std::move(bits), {}});
	}
	for (int radius : {2, 1}) {
		Resampled grey;
		if (SampleGrey(lum, inverted, fittedToPixel, xs, ys, radius, grey)) res.push_back(std::move(grey));
		if (fitted && SampleGrey(lum, inverted, grid.toPixel, plainXs, plainYs, radius, grey))
			res.push_back(std::move(grey));
	}
	return res;
}

} // namespace Symbra::DataMatrix
