#include "maxicode/MCReader.h"

#include "BinaryBitmap.h"
#include "BitMatrix.h"
#include "DecoderResult.h"
#include "DetectorResult.h"
#include "PatternRow.h"
#include "maxicode/MCBitMatrixParser.h"
#include "maxicode/MCDecoder.h"
#include "maxicode/MCDetector.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

namespace Symbra::MaxiCode {

namespace {

struct Box {
	int left, top, width, height;
};

// Samples the module grid from the symbol's bounding box; odd rows are offset by half a module. A position
// right of the image (the missing last module of an odd row) reads as white.
BitMatrix SampleBox(const BitMatrix& image, const Box& box)
{
	BitMatrix res(MATRIX_WIDTH, MATRIX_HEIGHT);
	for (int y = 0; y < MATRIX_HEIGHT; ++y) {
		const int iy = box.top + (y * box.height + box.height / 2) / MATRIX_HEIGHT;
		for (int x = 0; x < MATRIX_WIDTH; ++x) {
			const int ix = box.left + (x * box.width + box.width / 2 + (y % 2 ? box.width / 2 : 0)) / MATRIX_WIDTH;
			if (image.isIn(ix, iy) && image.get(ix, iy)) res.set(x, y);
		}
	}
	return res;
}

// The bullseye: a white disc in three black rings, 11 runs of about equal width along any line through it.
constexpr int BULLSEYE_RUNS = 11;
using BullseyeRuns = std::array<int, BULLSEYE_RUNS>;

struct RingCut {
	BullseyeRuns runs = {};
	double shift = 0; // from the start position to the middle of the white centre run
};

// The runs through (x, y), which must be white, along (dx, dy) in both directions.
std::optional<RingCut> CutRings(const BitMatrix& image, int x, int y, int dx, int dy, int maxRun)
{
	if (!image.isIn(x, y) || image.get(x, y)) return {};
	RingCut cut;
	int centre[2] = {0, 0};
	// Steps along the line that stay inside the image, in (dx, dy) and in (-dx, -dy).
	auto stepsInside = [](int pos, int d, int size) { return d > 0 ? size - 1 - pos : d < 0 ? pos : INT_MAX; };
	const int forward = std::min(stepsInside(x, dx, image.width()), stepsInside(y, dy, image.height()));
	const int backward = std::min(stepsInside(x, -dx, image.width()), stepsInside(y, -dy, image.height()));
	for (int side = 0; side < 2; ++side) {
		const int s = side ? -1 : 1;
		const ptrdiff_t step = s * (dx + static_cast<ptrdiff_t>(dy) * image.width());
		const auto* p = image.data() + static_cast<ptrdiff_t>(y) * image.width() + x;
		int stepsLeft = side ? backward : forward, run = 0, len = 0;
		bool black = false;
		while (run < 6) {
			if (stepsLeft-- == 0) return {};
			p += step;
			if ((*p != 0) == black) {
				if (++len > maxRun) return {};
				continue;
			}
			if (run == 0)
				centre[side] = len;
			else
				cut.runs[5 + s * run] = len;
			black = !black;
			len = 1;
			++run;
		}
	}
	cut.runs[5] = centre[0] + centre[1] + 1;
	cut.shift = (centre[0] - centre[1]) / 2.0;
	return cut;
}

// Runs of about equal width around a centre run up to 3.5 times as wide. The mean width is that of the runs
// from `first` to the mirrored position; the runs outside them may be up to four times as wide.
bool HasRingWidths(const BullseyeRuns& runs, int first)
{
	// In whole numbers: with n runs summing to `sum`, the mean is sum / n, and run r is below half of it when
	// 2 n r < sum, and so on. The row scan tests every window of runs, most of which fail on the first run.
	int sum = 0;
	for (int i = first; i < BULLSEYE_RUNS - first; ++i)
		if (i != 5) sum += runs[i];
	const int n = BULLSEYE_RUNS - 1 - 2 * first;
	for (int i = 0; i < BULLSEYE_RUNS; ++i) {
		if (i == 5) continue;
		const bool inner = i >= first && i < BULLSEYE_RUNS - first;
		const int r = runs[i];
		if (2 * n * r < sum || (inner ? 5 * n * r > 9 * sum : n * r > 4 * sum)) return false;
	}
	return 10 * n * runs[5] >= 7 * sum && 2 * n * runs[5] <= 7 * sum;
}

// With `outerMayMerge` the outermost runs may also be longer: along some directions through a turned symbol a
// dark module touches the outer ring.
bool IsBullseye(const BullseyeRuns& runs, bool outerMayMerge = false)
{
	return HasRingWidths(runs, 0) || (outerMayMerge && HasRingWidths(runs, 1));
}

// The outer diameter of the rings along a cut. Where a dark module touches the outer ring, the diameter follows
// from the inner rings (7.54 of the 9.14 module widths across).
int Total(const BullseyeRuns& runs)
{
	int sum = 0;
	for (int r : runs) sum += r;
	if (IsBullseye(runs)) return sum;
	return static_cast<int>(std::lround((sum - runs[0] - runs[BULLSEYE_RUNS - 1]) * (9.14 / 7.54)));
}

struct Bullseye {
	int x, y;     // centre
	int diameter; // outer diameter of the rings, in pixels
	bool turned;  // a dark module touches the outer ring along a cut: the symbol is not upright
};

// Confirms a bullseye around (x, y) horizontally, vertically and along both diagonals and centres it.
std::optional<Bullseye> ConfirmBullseye(const BitMatrix& image, double x, double y, int maxRun)
{
	std::optional<RingCut> h, v;
	for (int i = 0; i < 2; ++i) {
		h = CutRings(image, static_cast<int>(x), static_cast<int>(y), 1, 0, maxRun);
		if (!h || !IsBullseye(h->runs, true)) return {};
		x = static_cast<int>(x) + h->shift;
		// The diameters across must agree within a third (below), so no run of the vertical cut is longer than
		// twice the horizontal one: stopping there saves walking the length of every bar of a linear symbol,
		// whose runs along a row often look like rings.
		v = CutRings(image, static_cast<int>(x), static_cast<int>(y), 0, 1, std::min(maxRun, 2 * Total(h->runs)));
		if (!v || !IsBullseye(v->runs, true)) return {};
		y = static_cast<int>(y) + v->shift;
	}
	const int cx = static_cast<int>(std::lround(x)), cy = static_cast<int>(std::lround(y));
	const int diagonalRun = std::min(maxRun, 2 * std::max(Total(h->runs), Total(v->runs)));
	bool merged = !IsBullseye(h->runs) || !IsBullseye(v->runs);
	for (int dy : {1, -1}) {
		auto d = CutRings(image, cx, cy, 1, dy, diagonalRun);
		if (!d || !IsBullseye(d->runs, true)) return {};
		merged = merged || !IsBullseye(d->runs);
	}
	const int dh = Total(h->runs), dv = Total(v->runs);
	// A slant, or a label wrapped around a bottle, squeezes the rings along one direction: up to 2 : 1.
	if (2 * dh < dv || 2 * dv < dh) return {};
	return Bullseye{cx, cy, (dh + dv) / 2, merged};
}

// Bullseye candidates, found on every third row and confirmed in the other directions.
std::vector<Bullseye> FindBullseyes(const BitMatrix& image, int maxCount, const std::vector<CornerQuad>& taken)
{
	std::vector<Bullseye> res;
	RunRow row;
	const int maxRun = std::max(image.width(), image.height()) / 8 + 1;
	for (int y = 1; y < image.height() && static_cast<int>(res.size()) < maxCount; y += 3) {
		GetPatternRow(image, y, row, false);
		int x = 0;
		BullseyeRuns runs;
		// row[0] is white, so black runs have odd indices; a window starts on a black run.
		for (int i = 0; i + BULLSEYE_RUNS <= static_cast<int>(row.size()); ++i) {
			if (i % 2 == 1 && i + BULLSEYE_RUNS <= static_cast<int>(row.size())) {
				std::copy_n(row.begin() + i, BULLSEYE_RUNS, runs.begin());
				if (runs[BULLSEYE_RUNS - 1] && IsBullseye(runs, true)) {
					int cx = x;
					for (int k = 0; k < 5; ++k) cx += runs[k];
					cx += runs[5] / 2;
					const bool known = std::any_of(res.begin(), res.end(), [&](const Bullseye& b) {
						return std::abs(b.x - cx) <= b.diameter / 2 && std::abs(b.y - y) <= b.diameter / 2;
					});
					// no bullseye where another reader found a symbol (the runs of a linear symbol's bars look alike)
					if (!known && (taken.empty() || !InTakenPlace(taken, PointF(cx + 0.5, y + 0.5))))
						if (auto b = ConfirmBullseye(image, cx, y, maxRun)) res.push_back(*b);
				}
			}
			x += row[i];
		}
	}
	return res;
}

// The bounding box of the symbol around a bullseye: from the centre outwards, the last column (row) that holds
// part of a black area before a gap of white columns (rows). Isolated black pixels, as a binarizer leaves in a
// noisy quiet zone, are ignored.
std::optional<Box> BoxAroundBullseye(const BitMatrix& image, const Bullseye& b)
{
	const int reach = 2 * b.diameter;
	const int x0 = std::max(1, b.x - reach), x1 = std::min(image.width() - 2, b.x + reach);
	const int y0 = std::max(1, b.y - reach), y1 = std::min(image.height() - 2, b.y + reach);
	if (x0 >= x1 || y0 >= y1) return {};

	std::vector<int> cols(x1 - x0 + 1, 0), rows(y1 - y0 + 1, 0);
	for (int y = y0; y <= y1; ++y)
		for (int x = x0; x <= x1; ++x) {
			if (!image.get(x, y)) continue;
			int n = 0;
			for (int dy = -1; dy <= 1; ++dy)
				for (int dx = -1; dx <= 1; ++dx) n += image.get(x + dx, y + dy);
			if (n >= 5) {
				++cols[x - x0];
				++rows[y - y0];
			}
		}

	// Columns (rows) through the symbol hold many black pixels, those beside it a few stray ones at most.
	auto threshold = [&b](const std::vector<int>& profile, int centre) {
		long sum = 0;
		int n = 0;
		for (int i = std::max(0, centre - b.diameter); i <= centre + b.diameter && i < static_cast<int>(profile.size());
			 ++i, ++n)
			sum += profile[i];
		return std::max<long>(2, sum / std::max(1, 4 * n));
	};
	const int gap = std::max(2, b.diameter / 6);
	auto edge = [gap](const std::vector<int>& profile, int from, int step, long thr) {
		int last = from, white = 0;
		for (int i = from; i >= 0 && i < static_cast<int>(profile.size()) && white < gap; i += step) {
			if (profile[i] >= thr) {
				last = i;
				white = 0;
			} else {
				++white;
			}
		}
		return last;
	};
	const long colThr = threshold(cols, b.x - x0), rowThr = threshold(rows, b.y - y0);
	const int left = x0 + edge(cols, b.x - x0, -1, colThr), right = x0 + edge(cols, b.x - x0, 1, colThr);
	const int top = y0 + edge(rows, b.y - y0, -1, rowThr), bottom = y0 + edge(rows, b.y - y0, 1, rowThr);
	if (right - left + 1 < MATRIX_WIDTH || bottom - top + 1 < MATRIX_WIDTH) return {};
	return Box{left, top, right - left + 1, bottom - top + 1};
}

CornerQuad Corners(const Box& box)
{
	const int right = box.left + box.width - 1;
	const int bottom = box.top + box.height - 1;
	return {PointI(box.left, box.top), PointI(right, box.top), PointI(right, bottom), PointI(box.left, bottom)};
}

} // namespace

Result Reader::decode(const BinaryBitmap& image) const { return read(image, {}); }

std::vector<Result> Reader::decode(const BinaryBitmap& image, int, std::vector<CornerQuad>&,
								   const std::vector<CornerQuad>& taken) const
{
	auto res = read(image, taken);
	std::vector<Result> list;
	if (res.isValid()) list.push_back(std::move(res));
	return list;
}

std::vector<Result> Reader::decodeHarder(const BinaryBitmap& image, int) const
{
	std::vector<Result> list;
	if (!_opts.searchHard() || _opts.pureSymbol()) return list;
	const BitMatrix* bits = image.getBitMatrix();
	if (!bits) return list;
	for (const auto& bullseye : FindGreyBullseyes(image.luminance(), 4)) {
		DecoderResult decoded;
		auto corners = DetectTurned(image.luminance(), *bits, bullseye.centre, bullseye.diameter,
									[&decoded](const BitMatrix& grid, std::span<const uint8_t> doubt) {
										decoded = Decode(grid, doubt);
										return decoded.isValid();
									});
		if (corners) {
			list.emplace_back(std::move(decoded), DetectorResult({}, *corners), BarcodeFormat::MaxiCode);
			break;
		}
	}
	return list;
}

Result Reader::read(const BinaryBitmap& image, const std::vector<CornerQuad>& taken) const
{
	const BitMatrix* bits = image.getBitMatrix();
	if (!bits) return {};

	// A symbol alone on a clean background: its bounding box is the box of all black pixels.
	Box box;
	if (bits->findBoundingBox(box.left, box.top, box.width, box.height, MATRIX_WIDTH)) {
		auto res = Decode(SampleBox(*bits, box));
		if (res.isValid()) return Result(std::move(res), DetectorResult({}, Corners(box)), BarcodeFormat::MaxiCode);
	}

	// Otherwise (specks in the quiet zone) the box is found around the bullseye; small errors of its edges are
	// tried away.
	for (const auto& bullseye : FindBullseyes(*bits, 4, taken)) {
		if (auto found = bullseye.turned ? std::nullopt : BoxAroundBullseye(*bits, bullseye)) {
			for (int d = 0; d < 81; ++d) {
				const int dl = d % 3 - 1, dt = d / 3 % 3 - 1, dr = d / 9 % 3 - 1, db = d / 27 - 1;
				const Box b = {found->left + dl, found->top + dt, found->width - dl + dr, found->height - dt + db};
				auto res = Decode(SampleBox(*bits, b));
				if (res.isValid())
					return Result(std::move(res), DetectorResult({}, Corners(b)), BarcodeFormat::MaxiCode);
			}
		}
		// Not upright: the symbol is turned (or seen at a slant) and is found from its bullseye's rings.
		DecoderResult decoded;
		auto corners =
			DetectTurned(image.luminance(), *bits, PointF(bullseye.x + 0.5, bullseye.y + 0.5), bullseye.diameter,
						 [&decoded](const BitMatrix& grid, std::span<const uint8_t> doubt) {
							 decoded = Decode(grid, doubt);
							 return decoded.isValid();
						 });
		if (corners) return Result(std::move(decoded), DetectorResult({}, *corners), BarcodeFormat::MaxiCode);
	}
	return {};
}

} // namespace Symbra::MaxiCode
