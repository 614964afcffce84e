// Small PDF417 symbols in large images read on a magnified copy of their area.
//
// With modules of 1.5 to 2 pixels and a little blur, the binarizer merges the thin bars and spaces of the guards
// and codewords, so neither the guard search nor the codeword reading succeeds at full resolution. The wide bar
// of each guard (8 modules in the start guard, 7 in the stop guard) survives: it runs down the symbol as a
// dark stripe between stretches of fine bar texture. Such stripes mark the candidate areas; each is copied at
// twice the size with cubic interpolation of the grey values (Enlarged), which puts the edges between pixels
// where the blur left them, binarized again and read by the ordinary detector and decoder.

#include "BinaryBitmap.h"
#include "BitMatrix.h"
#include "Enlarge.h"
#include "Image.h"
#include "PatternRow.h"
#include "ReadBarcode.h"
#include "Reader.h"
#include "pdf417/PDFReaderParts.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace Symbra::Pdf417 {

namespace {

// Rows are sampled every ROW_STEP pixels; a candidate stripe is seen on at least MIN_STRIPE_ROWS of them.
constexpr int ROW_STEP = 4;
constexpr int MIN_STRIPE_ROWS = 4;
// A stripe may be missed on this many consecutive sampled rows.
constexpr int MAX_STRIPE_GAP = 2;
// Width of the wide guard bar in pixels: 7 or 8 modules of about 1.2 to 3.5 pixels, widened by blur and print
// gain. Wider modules are read by the ordinary path.
constexpr int MIN_BAR = 8;
constexpr int MAX_BAR = 30;
// From one sampled row to the next a stripe's edges move by at most this many pixels (a tilt of about 35°).
constexpr int MAX_DRIFT = 3;
// Candidate areas handed to the decoder, at most.
constexpr int MAX_REGIONS = 6;
// The magnified copy is refused beyond this many pixels.
constexpr long long MAX_MAGNIFIED_AREA = 16LL << 20;

struct Stripe {
	int row;      // sampled image row
	int barStart; // the wide bar, [barStart, barEnd)
	int barEnd;
	int textureStart; // the bar texture around it, [textureStart, textureEnd)
	int textureEnd;
};

/// The wide guard bars on `row`: black runs of guard-bar width inside a stretch of bar texture that ends
/// within a guard's length on one side of them and is several codewords long.
void FindStripesInRow(const BitMatrix& m, int row, RunRow& runs, std::vector<Stripe>& out)
{
	// Run lengths, the first one white (possibly empty).
	GetPatternRow(m.row(row), runs);

	int x = 0;
	const int n = static_cast<int>(runs.size());
	for (int i = 0; i < n; x += runs[i], ++i) {
		if (i % 2 == 0) continue; // white
		const int bar = runs[i];
		if (bar < MIN_BAR || bar > MAX_BAR) continue;
		// A module is about an eighth of the bar; a codeword has no white run longer than 6 modules, so a white
		// run of more than 7 ends the texture.
		const int maxGap = std::max(4, bar * 7 / 8);
		int left = x, j = i - 1, bars = 0;
		for (; j > 0 && runs[j] <= maxGap; j -= 2) {
			left -= runs[j] + runs[j - 1];
			++bars;
		}
		int right = x + bar, k = i + 1, barsRight = 0;
		for (; k + 1 < n && runs[k] <= maxGap; k += 2) {
			right += runs[k] + runs[k + 1];
			++barsRight;
		}
		// The texture ends close to the bar on one side (the start guard's quiet zone on its left, the stop
		// guard's on its right after 11 modules), and runs at least four codewords far on the other.
		const int nearLimit = bar * 2;
		const int farLimit = bar * 8;
		const int toLeft = x - left, toRight = right - (x + bar);
		const bool startLike = toLeft <= nearLimit && toRight >= farLimit;
		const bool stopLike = toRight <= nearLimit && toLeft >= farLimit;
		if (!startLike && !stopLike) continue;
		// Bar texture: codewords have four bars in 17 modules; merged thin bars leave at least one per guard
		// bar width.
		if ((bars + barsRight) * bar < (right - left) / 2) continue;
		out.push_back({row, x, x + bar, left, right});
	}
}

struct Region {
	int left, top, right, bottom; // inclusive-exclusive pixel bounds
	int rows;                     // sampled rows that support it
};

bool Overlap(const Region& a, const Region& b)
{
	return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

bool Inside(PointI p, const Region& r) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

PointI Centre(const CornerQuad& q)
{
	long long x = 0, y = 0;
	for (const auto& p : q) {
		x += p.x;
		y += p.y;
	}
	return {static_cast<int>(x / 4), static_cast<int>(y / 4)};
}

/// Candidate areas of small symbols: guard stripes followed down the sampled rows, each with its texture.
std::vector<Region> FindRegions(const BitMatrix& m, const std::vector<CornerQuad>& taken)
{
	std::vector<Region> regions;
	if (m.width() < 4 * MAX_BAR || m.height() < ROW_STEP * MIN_STRIPE_ROWS) return regions;

	struct Track {
		Stripe last;
		Region box;
		int misses;
	};
	std::vector<Track> open;
	std::vector<Stripe> stripes;
	RunRow runs;
	auto close = [&](const Track& t) {
		if (t.box.rows < MIN_STRIPE_ROWS) return;
		Region r = t.box;
		// The guard rows sampled last and first lie up to a row step inside the symbol.
		r.top -= ROW_STEP;
		r.bottom += ROW_STEP;
		for (const auto& q : taken)
			if (Inside(Centre(q), r)) return;
		// A stripe that is a bar of a symbol read before (the wide bars of linear symbols look alike).
		const Stripe& s = t.last;
		if (!taken.empty() && InTakenPlace(taken, PointF((s.barStart + s.barEnd) / 2.0, s.row + 0.5))) return;
		for (auto& o : regions)
			if (Overlap(o, r)) {
				o = {std::min(o.left, r.left), std::min(o.top, r.top), std::max(o.right, r.right),
					 std::max(o.bottom, r.bottom), o.rows + r.rows};
				return;
			}
		regions.push_back(r);
	};

	for (int y = ROW_STEP / 2; y < m.height(); y += ROW_STEP) {
		stripes.clear();
		FindStripesInRow(m, y, runs, stripes);
		for (auto& t : open) ++t.misses;
		for (const auto& s : stripes) {
			bool joined = false;
			for (auto& t : open)
				if (t.misses > 0 && std::abs(s.barStart - t.last.barStart) <= MAX_DRIFT * t.misses &&
					std::abs(s.barEnd - t.last.barEnd) <= MAX_DRIFT * t.misses) {
					t.last = s;
					t.misses = 0;
					t.box = {std::min(t.box.left, s.textureStart), t.box.top, std::max(t.box.right, s.textureEnd),
							 s.row + 1, t.box.rows + 1};
					joined = true;
					break;
				}
			if (!joined) open.push_back({s, {s.textureStart, s.row, s.textureEnd, s.row + 1, 1}, 0});
		}
		for (size_t i = 0; i < open.size();) {
			if (open[i].misses > MAX_STRIPE_GAP) {
				close(open[i]);
				open[i] = open.back();
				open.pop_back();
			} else {
				++i;
			}
		}
	}
	for (const auto& t : open) close(t);

	// The best supported areas first.
	std::sort(regions.begin(), regions.end(), [](const Region& a, const Region& b) { return a.rows > b.rows; });
	if (regions.size() > MAX_REGIONS) regions.resize(MAX_REGIONS);
	return regions;
}

} // namespace

std::vector<Result> DecodeMagnified(const BinaryBitmap& image, const ReaderOptions& opts,
									const std::vector<CornerQuad>& taken)
{
	std::vector<Result> results;
	if (image.inverted()) return results;
	const BitMatrix* matrix = image.getBitMatrix();
	if (!matrix) return results;
	const ImageView& lum = image.luminance();
	if (lum.width() != matrix->width() || lum.height() != matrix->height()) return results;

	for (Region r : FindRegions(*matrix, taken)) {
		// Room for the quiet zones, the rows above and below the first and last sampled ones, and tilt.
		const int barHeight = r.bottom - r.top;
		const int marginX = 2 * MAX_BAR;
		const int marginY = MAX_BAR + (r.right - r.left) / 12;
		r = {std::max(0, r.left - marginX), std::max(0, r.top - marginY), std::min(lum.width(), r.right + marginX),
			 std::min(lum.height(), r.bottom + marginY), r.rows};
		if (r.right - r.left < 2 * MAX_BAR || barHeight < ROW_STEP * MIN_STRIPE_ROWS) continue;
		if (static_cast<long long>(r.right - r.left) * (r.bottom - r.top) * 4 > MAX_MAGNIFIED_AREA) continue;
		if (std::any_of(results.begin(), results.end(),
						[&r](const Result& res) { return Inside(Centre(res.position()), r); }))
			continue;

		// Twice the size resolves the symbols of this size seen so far. The cubic interpolation's slight
		// overshoot deepens the blurred thin bars and spaces, which the binarizer's block thresholds lose.
		const LumImage big = Enlarged(ImageView(lum.data(r.left, r.top), r.right - r.left, r.bottom - r.top,
												ImageFormat::Lum, lum.rowStride(), lum.pixelStride()));
		const auto bitmap = CreateBitmap(opts.binarizerKind(), big);
		if (!bitmap) continue;
		for (auto& res : DecodeAllIn(*bitmap, opts)) {
			CornerQuad q = res.position();
			for (auto& p : q) p = {r.left + p.x / 2, r.top + p.y / 2};
			res.setCorners(q);
			results.push_back(std::move(res));
		}
	}
	return results;
}

} // namespace Symbra::Pdf417
