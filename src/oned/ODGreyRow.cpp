#include "ODGreyRow.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

namespace Symbra::OneD {

void GreyRowMeasure::sampleRow(const ImageView& image, int y, int rows)
{
	const int n = image.width();
	_samples.resize(n);
	const int ps = image.pixelStride();
	const uint8_t* src = image.data(0, y) + GreenIndex(image.format());
	if (rows <= 1) {
		for (int x = 0; x < n; ++x) _samples[x] = src[x * ps];
		return;
	}
	// integer sums are exact in floats: the order of the additions does not matter
	for (int x = 0; x < n; ++x) _samples[x] = src[x * ps];
	for (int r = 1; r < rows; ++r) {
		src += image.rowStride();
		for (int x = 0; x < n; ++x) _samples[x] += src[x * ps];
	}
	const float scale = 1.f / static_cast<float>(rows);
	for (auto& v : _samples) v *= scale;
}

void GreyRowMeasure::sampleLine(const ImageView& image, double px, double py, double dx, double dy, int n, int before,
								int after)
{
	_samples.resize(std::max(0, n));
	before = std::max(0, before), after = std::max(0, after);
	const int lines = before + after + 1;
	const int w = image.width(), h = image.height();
	const uint8_t* base = image.data() + GreenIndex(image.format());
	const ptrdiff_t ps = image.pixelStride(), rs = image.rowStride();
	const float scale = 1.f / static_cast<float>(lines);
	// The neighbouring lines lie a pixel apart along the image axis closer to the line's normal (-dy, dx).
	const bool offsetInY = std::abs(dx) >= std::abs(dy);
	const int offsetSign = offsetInY ? (dx >= 0 ? 1 : -1) : (dy >= 0 ? -1 : 1);
	// the lines on the lower and the upper side along that axis
	const int below = offsetSign > 0 ? before : after, above = offsetSign > 0 ? after : before;
	// A row or column through pixel centres (the columns of the quarter-turned scan): the samples are (means of)
	// pixels.
	const double x0 = px - 0.5, y0 = py - 0.5;
	if (std::abs(dx) + std::abs(dy) == 1 && (dx == 0 || dy == 0) && x0 == std::floor(x0) && y0 == std::floor(y0)) {
		// clamped to the image in doubles first: the start may lie far outside
		const auto xs = static_cast<ptrdiff_t>(std::clamp(x0, -1.0 - n, w + 1.0 + n));
		const auto ys = static_cast<ptrdiff_t>(std::clamp(y0, -1.0 - n, h + 1.0 + n));
		const auto sx = static_cast<ptrdiff_t>(dx), sy = static_cast<ptrdiff_t>(dy);
		const ptrdiff_t lx = offsetInY ? 0 : offsetSign, ly = offsetInY ? offsetSign : 0;
		for (ptrdiff_t i = 0; i < n; ++i) {
			int sum = 0;
			for (ptrdiff_t j = -before; j <= after; ++j) {
				const ptrdiff_t x = std::clamp<ptrdiff_t>(xs + i * sx + j * lx, 0, w - 1),
								y = std::clamp<ptrdiff_t>(ys + i * sy + j * ly, 0, h - 1);
				sum += base[y * rs + x * ps];
			}
			_samples[i] = lines == 1 ? static_cast<float>(sum) : static_cast<float>(sum) * scale;
		}
		return;
	}
	// Positions in 32.32 fixed point (exact enough over any line: the step's rounding error adds up to less than
	// 2^-17 pixel over 65535 samples), weights in 1/256: a sample costs a few integer operations. Points outside
	// the image take the value of the nearest border pixel, as the clamp to [0, size - 1] gives.
	constexpr double ONE = 4294967296.0;
	auto fixed = [](double v) { return static_cast<int64_t>(std::llround(std::clamp(v, -1e5, 1e5) * ONE)); };
	const int64_t fx0 = fixed(px - 0.5), fy0 = fixed(py - 0.5), fdx = fixed(dx), fdy = fixed(dy);
	const int64_t xMax = static_cast<int64_t>(w - 1) << 32, yMax = static_cast<int64_t>(h - 1) << 32;
	const int lastX0 = std::max(0, w - 2), lastY0 = std::max(0, h - 2);
	for (int i = 0; i < n; ++i) {
		const int64_t fx = std::clamp<int64_t>(fx0 + i * fdx, 0, xMax),
					  fy = std::clamp<int64_t>(fy0 + i * fdy, 0, yMax);
		const int x0 = std::min(static_cast<int>(fx >> 32), lastX0), y0 = std::min(static_cast<int>(fy >> 32), lastY0);
		const int x1 = std::min(x0 + 1, w - 1), y1 = std::min(y0 + 1, h - 1);
		// the weight of the second pixel: 256 at the last pixel, where x0 is the one before it
		const int wx = static_cast<int>((fx - (static_cast<int64_t>(x0) << 32)) >> 24);
		const int wy = static_cast<int>((fy - (static_cast<int64_t>(y0) << 32)) >> 24);
		if (lines == 1) {
			const uint8_t* r0 = base + y0 * rs;
			const uint8_t* r1 = base + y1 * rs;
			const int top = r0[x0 * ps] * 256 + wx * (r0[x1 * ps] - r0[x0 * ps]);
			const int bot = r1[x0 * ps] * 256 + wx * (r1[x1 * ps] - r1[x0 * ps]);
			_samples[i] = static_cast<float>(top * 256 + wy * (bot - top)) * (1.f / 65536);
			continue;
		}
		// The lines one pixel apart share the interpolation weights: each pixel row (or column) between the first
		// line's upper neighbour and the last line's lower one is interpolated once, and the lines' values are
		// the interpolations of their running sums (rows and columns past the border repeat the border).
		int64_t near = 0, far = 0; // sums over the lines' first and second rows (columns)
		for (int j = -below; j <= above + 1; ++j) {
			int v;
			if (offsetInY) {
				const uint8_t* r = base + std::clamp(y0 + j, 0, h - 1) * rs;
				v = r[x0 * ps] * 256 + wx * (r[x1 * ps] - r[x0 * ps]);
			} else {
				const ptrdiff_t x = std::clamp(x0 + j, 0, w - 1) * ps;
				v = base[y0 * rs + x] * 256 + wy * (base[y1 * rs + x] - base[y0 * rs + x]);
			}
			if (j <= above) near += v;
			if (j > -below) far += v;
		}
		const int64_t weight = offsetInY ? wy : wx;
		_samples[i] = static_cast<float>(near * 256 + weight * (far - near)) * (scale / 65536);
	}
}

bool GreyRowMeasure::measure(int scale, RunRow& res)
{
	const int n = static_cast<int>(_samples.size());
	if (n < 3 || scale < 1 || static_cast<int64_t>(n) * scale > 65535) return false;
	const float* g = _samples.data();

	// Local contrast: minimum and maximum per block, taken over the block and two blocks on either side.
	const int blocks = (n + BLOCK - 1) / BLOCK;
	_blockMin.resize(blocks);
	_blockMax.resize(blocks);
	float lo = 255.f, hi = 0.f;
	for (int b = 0; b < blocks; ++b) {
		float bmin = 255.f, bmax = 0.f;
		for (int x = b * BLOCK, end = std::min(n, x + BLOCK); x < end; ++x)
			bmin = std::min(bmin, g[x]), bmax = std::max(bmax, g[x]);
		_blockMin[b] = bmin, _blockMax[b] = bmax;
	}
	for (int b = 0; b < blocks; ++b) lo = std::min(lo, _blockMin[b]), hi = std::max(hi, _blockMax[b]);
	const float rowContrast = hi - lo;
	if (rowContrast < 16) return false;

	// The light and dark level around each block: its extremes and those of two blocks on either side.
	_envMin.resize(blocks);
	_envMax.resize(blocks);
	for (int b = 0; b < blocks; ++b) {
		float bmin = 255.f, bmax = 0.f;
		for (int k = std::max(0, b - 2); k <= std::min(blocks - 1, b + 2); ++k)
			bmin = std::min(bmin, _blockMin[k]), bmax = std::max(bmax, _blockMax[k]);
		_envMin[b] = bmin, _envMax[b] = bmax;
	}

	constexpr float MIN_SWING = 10;
	// light and dark level around x
	auto envelope = [&](int x) { return std::pair(_envMin[x / BLOCK], _envMax[x / BLOCK]); };
	auto swingAt = [&](int x) {
		const auto [bmin, bmax] = envelope(x);
		return std::max({MIN_SWING, 0.25f * (bmax - bmin), 0.1f * rowContrast});
	};

	// Alternating local extremes that stand out of their neighbours by at least the swing.
	_edges.clear();
	int dir = 0; // +1: following a rise (looking for a maximum), -1: following a fall
	float candV = g[0], loV = g[0], hiV = g[0];
	int candX = 0, loX = 0, hiX = 0;
	float prevV = 0;
	int prevX = -1;
	bool startsDark = false;

	auto addEdge = [&](int from, float vFrom, int to, float vTo) {
		// The first crossing of the level halfway between the local light and dark levels, interpolated between
		// samples. Blur lowers the contrast of narrow elements; their extremes do not reach these levels, and
		// the midpoint between the extremes themselves would widen them. The level is kept well inside the
		// two extremes, so that every element keeps both of its edges.
		const auto [envLo, envHi] = envelope((from + to) / 2);
		const float lo = std::min(vFrom, vTo), hi = std::max(vFrom, vTo);
		const float mid = std::clamp((envLo + envHi) / 2, lo + 0.25f * (hi - lo), hi - 0.25f * (hi - lo));
		const bool falling = vFrom > vTo;
		for (int k = from; k < to; ++k) {
			const float a = g[k], b = g[k + 1];
			if (falling ? (a > mid && b <= mid) : (a < mid && b >= mid)) {
				_edges.push_back(static_cast<float>(k) + (a - mid) / (a - b));
				return;
			}
		}
		_edges.push_back(static_cast<float>(to));
	};
	auto confirm = [&](int x, float v) {
		if (prevX >= 0)
			addEdge(prevX, prevV, x, v);
		else
			startsDark = dir > 0; // the first extreme is a minimum
		prevX = x;
		prevV = v;
	};

	// the swing per block
	_swing.resize(blocks);
	for (int b = 0; b < blocks; ++b) _swing[b] = swingAt(b * BLOCK);
	const float* swing = _swing.data();

	int x = 1;
	for (; x < n && dir == 0; ++x) {
		const float v = g[x];
		if (v > hiV) hiV = v, hiX = x;
		if (v < loV) loV = v, loX = x;
		if (hiV - loV > swing[x / BLOCK]) {
			if (hiX < loX) {
				dir = -1;
				confirm(hiX, hiV);
				candV = loV, candX = loX;
			} else {
				dir = 1;
				confirm(loX, loV);
				candV = hiV, candX = hiX;
			}
		}
	}
	// Then each extreme in turn: the maximum until the samples fall by more than the swing below it, the
	// minimum until they rise by more than the swing above it.
	while (x < n) {
		if (dir > 0) {
			for (; x < n; ++x) {
				const float v = g[x];
				if (v > candV)
					candV = v, candX = x;
				else if (candV - v > swing[x / BLOCK])
					break;
			}
		} else {
			for (; x < n; ++x) {
				const float v = g[x];
				if (v < candV)
					candV = v, candX = x;
				else if (v - candV > swing[x / BLOCK])
					break;
			}
		}
		if (x == n) break;
		confirm(candX, candV);
		dir = -dir;
		candV = g[x], candX = x;
		++x;
	}
	if (dir == 0) return false;
	confirm(candX, candV);

	// Edge positions to run lengths. Sample i covers [i, i + 1), so an edge between samples k and k + 1 at
	// k + f lies at k + f + 0.5 along the line.
	const int total = n * scale;
	res.clear();
	res.reserve(_edges.size() + 3);
	if (startsDark) res.push_back(0);
	int last = 0;
	for (float e : _edges) {
		if (last + 1 > total - 1) return false;
		const int p = std::clamp(static_cast<int>(std::lround((e + 0.5f) * scale)), last + 1, total - 1);
		res.push_back(static_cast<uint16_t>(p - last));
		last = p;
	}
	res.push_back(static_cast<uint16_t>(total - last));
	// end with a space: an even number of elements means the line ends in a bar
	if (res.size() % 2 == 0) res.push_back(0);
	return true;
}

} // namespace Symbra::OneD
