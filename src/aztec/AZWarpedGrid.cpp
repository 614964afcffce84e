#include "aztec/AZWarpedGrid.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace Symbra::Aztec {

namespace {

// The transitions are looked for within half a module on either side of the predicted line, in tenths.
constexpr int STEPS = 10;
// Offsets further than this from the median of their line are taken for noise, a scratch or a glint.
constexpr double OUTLIER = 0.35;
// The measured offsets of a line are smoothed over this many positions on either side.
constexpr int WINDOW = 3;
// A line is moved at most this far (in modules) from where the transform puts it.
constexpr double MAX_OFFSET = 2;

double Median(std::vector<double>& v)
{
	std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
	return v[v.size() / 2];
}

} // namespace

WarpedGrid::WarpedGrid(const PerspectiveTransform& base, int dim, bool cut)
	: _base(base)
	, _cut(cut)
	, _dim(std::max(dim, 1))
	, _cols(static_cast<size_t>(_dim + 1) * _dim, 0.f)
	, _rows(static_cast<size_t>(_dim + 1) * _dim, 0.f)
{
}

double WarpedGrid::offsetAt(const std::vector<float>& lines, double along, double across) const
{
	// between the two lines on either side of `across`, and between the positions on either side of `along`
	const double a = std::clamp(across, 0.0, static_cast<double>(_dim));
	const int i = std::min(static_cast<int>(a), _dim - 1);
	const double fi = a - i;
	const double b = std::clamp(along - 0.5, 0.0, static_cast<double>(_dim - 1));
	const int j = std::min(static_cast<int>(b), std::max(_dim - 2, 0));
	const double fj = _dim > 1 ? b - j : 0;
	const int j2 = std::min(j + 1, _dim - 1);
	auto at = [&](int line, int pos) { return static_cast<double>(lines[static_cast<size_t>(line) * _dim + pos]); };
	const double lo = at(i, j) * (1 - fj) + at(i, j2) * fj;
	const double hi = at(i + 1, j) * (1 - fj) + at(i + 1, j2) * fj;
	return lo * (1 - fi) + hi * fi;
}

PointF WarpedGrid::operator()(PointF p) const
{
	return _base(PointF(p.x + offsetAt(_cols, p.y, p.x), p.y + offsetAt(_rows, p.x, p.y)));
}

bool WarpedGrid::fitLines(const BitMatrix& image, bool vertical, bool predict)
{
	const int n = _dim;
	auto& lines = vertical ? _cols : _rows;
	// The image point at `across` (perpendicular to this family of lines) and `along`, with the offsets of the
	// other family applied (those of this family are what is measured).
	auto pointAt = [&](double across, double along) {
		return vertical ? _base(PointF(across, along + offsetAt(_rows, across, along)))
						: _base(PointF(along + offsetAt(_cols, across, along), across));
	};

	std::vector<double> measured(n), fitted(n), valid;
	std::vector<char> found(n);
	for (int dir : {1, -1}) {
		std::vector<double> prev1, prev2; // the lines fitted before, nearer the centre
		for (int i = dir > 0 ? n / 2 + 1 : n / 2; i >= 0 && i <= n; i += dir) {
			auto predicted = [&](int j) {
				if (!predict) return static_cast<double>(lines[static_cast<size_t>(i) * n + j]);
				if (prev1.empty()) return 0.0;
				const double step = prev2.empty() ? 0 : std::clamp(prev1[j] - prev2[j], -0.3, 0.3);
				return prev1[j] + step;
			};
			valid.clear();
			for (int j = 0; j < n; ++j) {
				const double p = predicted(j);
				found[j] = false;
				int last = -1;
				double best = 1;
				for (int k = 0; k <= STEPS; ++k) {
					const double t = -0.5 + static_cast<double>(k) / STEPS;
					const PointF q = pointAt(i + p + t, j + 0.5);
					if (!image.isIn(q)) {
						if (!_cut) return false;
						last = -1; // no edge across the border
						continue;
					}
					const int bit = image.get(static_cast<int>(q.x), static_cast<int>(q.y));
					if (last >= 0 && bit != last) {
						const double pos = t - 0.5 / STEPS;
						if (std::abs(pos) < std::abs(best)) best = pos;
					}
					last = bit;
				}
				if (best < 1) {
					measured[j] = p + best;
					found[j] = true;
					valid.push_back(measured[j]);
				}
			}
			if (valid.size() < 3) {
				for (int j = 0; j < n; ++j) fitted[j] = predicted(j);
			} else {
				const double median = Median(valid);
				for (int j = 0; j < n; ++j) {
					std::vector<double> near;
					for (int k = std::max(0, j - WINDOW); k <= std::min(n - 1, j + WINDOW); ++k)
						if (found[k] && std::abs(measured[k] - median) < OUTLIER) near.push_back(measured[k]);
					fitted[j] = std::clamp(near.empty() ? median : Median(near), -MAX_OFFSET, MAX_OFFSET);
				}
			}
			for (int j = 0; j < n; ++j) lines[static_cast<size_t>(i) * n + j] = static_cast<float>(fitted[j]);
			prev2 = std::move(prev1);
			prev1 = fitted;
		}
	}
	return true;
}

bool WarpedGrid::fitTo(const BitMatrix& image)
{
	if (!_base.isValid()) return false;
	return fitLines(image, true, true) && fitLines(image, false, true) && fitLines(image, true, false) &&
		   fitLines(image, false, false);
}

BitMatrix WarpedGrid::sample(const BitMatrix& image) const
{
	BitMatrix res(_dim, _dim);
	for (int y = 0; y < _dim; ++y)
		for (int x = 0; x < _dim; ++x) {
			const PointF p = (*this)(PointF(x + 0.5, y + 0.5));
			if (!image.isIn(p)) {
				if (!_cut) return {};
				continue; // light: the caller knows which modules lie outside
			}
			if (image.get(static_cast<int>(p.x), static_cast<int>(p.y))) res.set(x, y);
		}
	return res;
}

} // namespace Symbra::Aztec
