#include "ODDXFilmEdgeReader.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

namespace Symbra::OneD {

namespace {

// Clock tracks: a 5-module bar, one-module spaces and bars, a 3-module bar. 31 modules with frame
// numbers, 23 without.
constexpr auto CLOCK_PATTERN_FN =
	FixedPattern<25, 31>{5, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 3};
constexpr auto CLOCK_PATTERN_NO_FN = FixedPattern<17, 23>{5, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 3};

constexpr auto DATA_START_PATTERN = FixedPattern<5, 5>{1, 1, 1, 1, 1};
constexpr auto DATA_STOP_PATTERN = FixedPattern<3, 3>{1, 1, 1};

constexpr int DATA_BITS_FN = 23;
constexpr int DATA_BITS_NO_FN = 15;

// Clocks remembered per scan. A hostile image can show a clock-like pattern anywhere; the list is capped
// so that neither its memory nor the linear search in it grows with the image.
constexpr size_t MAX_CLOCKS = 64;

struct Clock {
	bool hasFrameNumber = false;
	bool inverted = false; // light marks on a dark film base
	int row = 0;
	int leftEdge = 0;  // first pixel of the long bar
	int rightEdge = 0; // last pixel of the closing bar

	float moduleSize() const { return float(rightEdge - leftEdge) / (hasFrameNumber ? 31 : 23); }

	// Within half a module of `refX` horizontally and within four modules of this clock's row. The horizontal
	// distance is compared with the exact half module: truncated to whole pixels it would demand exact alignment
	// up to 4 pixels per module (a strip skewed by a few degrees drifts by a pixel or two between the tracks)
	// and admit nothing at all below 2.
	bool liesNear(int x, int rowNumber, int refX) const
	{
		return std::abs(x - refX) < moduleSize() * 0.5f && std::abs(rowNumber - row) < int(moduleSize() * 4);
	}
};

struct DXFEState : public RowReader::DecodingState {
	int firstRow = 0;
	std::vector<Clock> clockTracks;
	unsigned generation = 0; // counts the changes of clockTracks
	unsigned pass = 0;       // counts the passes over a row (each starts at the row's first bar)

	// Pixels in front of the last element whose position was asked for in this pass, so that positions further
	// along the row are summed from there rather than from the row start.
	const PatternType* sumAt = nullptr;
	int sumPixels = 0;
	unsigned sumPass = 0;

	int pixelsBefore(const PatternView& v)
	{
		if (sumAt && sumPass == pass && v.first >= sumAt)
			sumPixels += std::accumulate(sumAt, v.first, 0);
		else
			sumPixels = v.pixelsBefore();
		sumAt = v.first, sumPass = pass;
		return sumPixels;
	}

	// The last candidate search of each kind (dark, light marks) on the current row. The linear reader calls
	// decodePattern again and again on one row, each time a little behind the previous start: a search that
	// starts behind the last one's start and not behind its find has the same find, and a find whose decoding
	// failed fails again as long as no clock changed. Without this each call would scan to the next candidate of
	// the other kind and decode it anew, which on rows with few candidates of one kind costs time quadratic in
	// the row length.
	struct Search {
		const PatternType *rowFirst = nullptr, *end = nullptr, *from = nullptr, *found = nullptr;
		int row = -1;
		unsigned pass = 0;
		unsigned generation = 0;
		bool failed = false;
		bool clockOnly = false;
	} search[2];

	Clock* findClock(int x, int rowNumber, bool inverted)
	{
		for (auto& c : clockTracks)
			if (c.inverted == inverted && c.liesNear(x, rowNumber, c.leftEdge)) return &c;
		return nullptr;
	}

	// Indices of the clocks (of both kinds) within reach of the row `nearRow`, as of `nearGeneration`. Every
	// candidate on a row asks for its clock, and a noisy image can keep the clock list full.
	std::vector<int> nearClocks;
	int nearRow = -1;
	unsigned nearGeneration = 0;

	const std::vector<int>& clocksNearRow(int rowNumber)
	{
		if (nearRow != rowNumber || nearGeneration != generation) {
			nearClocks.clear();
			for (int i = 0; i < static_cast<int>(clockTracks.size()); ++i) {
				const Clock& c = clockTracks[i];
				if (std::abs(rowNumber - c.row) < int(c.moduleSize() * 4)) nearClocks.push_back(i);
			}
			nearRow = rowNumber, nearGeneration = generation;
		}
		return nearClocks;
	}

	bool hasClockNearRow(int rowNumber, bool inverted)
	{
		for (int i : clocksNearRow(rowNumber))
			if (clockTracks[i].inverted == inverted) return true;
		return false;
	}

	// findClock for a position on `rowNumber`: the same clock, looked for among those within reach of the row.
	Clock* findClockOnRow(int x, int rowNumber, bool inverted)
	{
		for (int i : clocksNearRow(rowNumber)) {
			Clock& c = clockTracks[i];
			if (c.inverted == inverted && c.liesNear(x, rowNumber, c.leftEdge)) return &c;
		}
		return nullptr;
	}

	void addClock(const Clock& clock)
	{
		++generation;
		if (auto* c = findClock(clock.leftEdge, clock.row, clock.inverted)) {
			*c = clock;
		} else if (clockTracks.size() < MAX_CLOCKS) {
			clockTracks.push_back(clock);
		} else {
			// Full: the clock seen farthest from this row is the least likely to serve a data track.
			auto far = std::max_element(clockTracks.begin(), clockTracks.end(), [&](const Clock& a, const Clock& b) {
				return std::abs(a.row - clock.row) < std::abs(b.row - clock.row);
			});
			*far = clock;
		}
	}
};

// One-module elements agree: (4 × min) / 3 + 1 >= max, in integers. For min >= 0 that is 4 × min + 3 >= 3 × max,
// which needs no division.
inline bool Agree(int mn, int mx) { return 4 * mn + 3 >= 3 * mx; }

// The four elements from `from` agree. Returns their minimum, or -1.
inline int AgreeingMin(const PatternView& v, int from)
{
	const int a = v[from], b = v[from + 1], c = v[from + 2], d = v[from + 3];
	const int mn = std::min(std::min(a, b), std::min(c, d)), mx = std::max(std::max(a, b), std::max(c, d));
	return Agree(mn, mx) ? mn : -1;
}

// Whether `v` can start a clock track: a long bar of about five modules followed by (at least) fifteen elements
// of one module, all inside the row.
inline bool ClockLike(const PatternView& v)
{
	if (!v.fitsRow(CLOCK_PATTERN_NO_FN.size())) return false;
	for (int i = 1; i < 16; ++i)
		if (v[0] + 2 < 3 * v[i] || v[0] > 11 * v[i] + 6) return false;
	return true;
}

// The first position p = 0, 2, 4, ... of `view` whose element is followed by four similar one-module elements
// (the start of a clock or of a data track) and preceded by more than half of one, as a view to the row end;
// the empty view when there is none. At the row's first bar nothing needs to precede. With `clockOnly` (no
// clock lies near the row, so no data track can be read on it) only positions that can start a clock count:
// on rows without a film edge nearly every candidate ends there, unread.
PatternView FindCandidate(const PatternView& view, bool clockOnly)
{
	if (!view.first || view.count < 10 || !view.fitsRow() || view.first <= view.rowFirst) return {};
	if (view.startsAtFirstBar() && AgreeingMin(view, 1) >= 0 && (!clockOnly || ClockLike(view))) return view;
	for (int p = 0; p < view.count - 10; p += 2) {
		// The first two of the four elements alone already disagree at most positions.
		const int a = view[p + 1], b = view[p + 2];
		if (!Agree(std::min(a, b), std::max(a, b))) continue;
		const int mn = AgreeingMin(view, p + 1);
		if (mn < 0 || view[p - 1] <= mn / 2) continue;
		auto candidate = view.window(p, view.count - p);
		if (!clockOnly || ClockLike(candidate)) return candidate;
	}
	return {};
}

// FindCandidate(view), answered from the last search of this kind where that gives the same view. `failed` tells
// whether decoding that candidate failed before with the clocks as they are now.
PatternView FindCandidateOnce(const PatternView& view, DXFEState::Search& last, int rowNumber, unsigned pass,
							  unsigned generation, bool clockOnly, bool& failed)
{
	failed = false;
	if (view.first && last.from && last.clockOnly == clockOnly && last.row == rowNumber && last.pass == pass &&
		last.rowFirst == view.rowFirst && last.end == view.end() && view.first > last.from &&
		(view.first - last.from) % 2 == 0 && (!last.found || view.first <= last.found)) {
		if (!last.found) return {};
		failed = last.failed && last.generation == generation;
		return {last.found, static_cast<int>(last.end - last.found), view.rowFirst, view.rowEnd};
	}
	auto found = FindCandidate(view, clockOnly);
	last = {view.rowFirst, view.end(), view.first, found.first, rowNumber, pass, generation, false, clockOnly};
	return found;
}

// The space in front of `v`: unlimited at the row's first bar.
int SpaceBefore(const PatternView& v) { return v.startsAtFirstBar() ? INT_MAX : v[-1]; }

// Reads the clock or data track that starts at the candidate `next`, whose marks are the elements of the
// parity of its first element: bars when `inverted` is false, spaces when it is true. A clock is recorded,
// `next` moved behind it and an empty result returned; a data track next to a recorded clock is the result.
// Nothing (rather than an empty Result, which is costly to build) where neither was read.
std::optional<Result> DecodeTrack(int rowNumber, PatternView& next, DXFEState& state, bool inverted)
{
	// Clock track: record it (or move the one already seen there) and go on behind it. Both clock patterns
	// (17 and 25 elements) start with a 5-module bar and fifteen 1-module elements. IsPattern accepts an element
	// within half a module (plus half a pixel) of its width, so with module size m: bar >= 4.5 m - 0.5 and each
	// 1-module element <= 1.5 m + 0.5, hence bar >= 3 * element - 2; bar <= 5.5 m + 0.5 and each >= 0.5 m - 0.5,
	// hence bar <= 11 * element + 6. This cheap test spares summing 17 or 25 elements at most candidates.
	const bool clockLike = ClockLike(next);
	for (bool withFrameNumber : {true, false}) {
		if (!clockLike) break;
		const int len = withFrameNumber ? CLOCK_PATTERN_FN.size() : CLOCK_PATTERN_NO_FN.size();
		if (!next.fitsRow(len)) continue;
		const auto clock = next.window(0, len);
		const bool match = withFrameNumber ? IsPattern(clock, CLOCK_PATTERN_FN, SpaceBefore(clock), 0.5) != 0
										   : IsPattern(clock, CLOCK_PATTERN_NO_FN, SpaceBefore(clock), 2.0) != 0;
		if (!match) continue;
		const int xStart = state.pixelsBefore(clock);
		const int xStop = xStart + clock.total() - 1;
		state.addClock({withFrameNumber, inverted, rowNumber, xStart, xStop});
		next = clock;
		next.advanceOverSelf();
		return std::nullopt;
	}

	// Data track: only next to a clock seen before.
	if (state.clockTracks.empty()) return std::nullopt;
	const auto start = next.window(0, DATA_START_PATTERN.size());
	if (!start.fitsRow() || IsPattern(start, DATA_START_PATTERN, SpaceBefore(start), 0.5) == 0) return std::nullopt;
	if (!state.hasClockNearRow(rowNumber, inverted)) return std::nullopt; // before the costly pixel position
	const int xStart = state.pixelsBefore(start);
	Clock* clock = state.findClockOnRow(xStart, rowNumber, inverted);
	if (!clock) return std::nullopt;

	// Every element is a run of bits of the clock's module size: 1 for a mark, 0 for film base.
	const int numBits = clock->hasFrameNumber ? DATA_BITS_FN : DATA_BITS_NO_FN;
	const float moduleSize = clock->moduleSize();
	if (moduleSize <= 0) return std::nullopt;
	const int markParity = start.indexInRow() & 1;
	bool bits[DATA_BITS_FN] = {};
	int numCollected = 0;
	auto data = start.window(start.count, 1); // the element behind the start pattern
	for (; numCollected < numBits && data.fitsRow(1); data.advance()) {
		const float modules = data[0] / moduleSize + 0.5f;
		if (modules > numBits - numCollected + 1) return std::nullopt; // more bits than the track holds
		const int k = int(modules);
		std::fill_n(bits + numCollected, std::min(k, numBits - numCollected), (data.indexInRow() & 1) == markParity);
		numCollected += k;
	}
	if (numCollected != numBits) return std::nullopt;

	// Stop pattern, followed by half a module of film base (or the row end).
	const auto stop = data.window(0, DATA_STOP_PATTERN.size());
	if (!stop.fitsRow() || (stop.indexInRow() & 1) != markParity) return std::nullopt;
	const int spaceAfter = stop.fitsRow(DATA_STOP_PATTERN.size() + 1) && !stop.endsAtLastBar() ? stop[3] : INT_MAX;
	if (IsPattern(stop, DATA_STOP_PATTERN, spaceAfter, 0.5) == 0) return std::nullopt;

	// Fixed bits and parity.
	if (bits[0] || bits[8]) return std::nullopt;
	if (clock->hasFrameNumber ? bits[20] || bits[22] : bits[14]) return std::nullopt;
	int parity = 0;
	for (int i = 0; i < numBits - 2; ++i) parity ^= bits[i];
	if (parity != bits[numBits - 2]) return std::nullopt;

	auto number = [&bits](int from, int count) {
		int v = 0;
		for (int i = from; i < from + count; ++i) v = (v << 1) | bits[i];
		return v;
	};
	const int product = number(1, 7);
	if (product == 0) return std::nullopt;
	std::string text = std::to_string(product) + "-" + std::to_string(number(9, 4));
	if (clock->hasFrameNumber) {
		text += "/" + std::to_string(number(13, 6));
		if (bits[19]) text += "A";
	}

	const int xStop = state.pixelsBefore(stop) + stop.total() - 1;
	if (!clock->liesNear(xStop, rowNumber, clock->rightEdge)) return std::nullopt;
	clock->leftEdge = xStart;
	clock->rightEdge = xStop;
	++state.generation;

	next = stop;
	next.advanceOverSelf();
	return Result(text, rowNumber, xStart, xStop, BarcodeFormat::DXFilmEdge, {});
}

} // namespace

Result DXFilmEdgeReader::decodePattern(int rowNumber, PatternView& next, std::unique_ptr<DecodingState>& state) const
{
	if (!state) {
		auto s = std::make_unique<DXFEState>();
		s->firstRow = rowNumber;
		state = std::move(s);
	}
	auto& dxState = static_cast<DXFEState&>(*state);
	if (next.startsAtFirstBar()) ++dxState.pass;
	if (!_opts.scanRotated() && rowNumber < dxState.firstRow) {
		next = {};
		return {};
	}

	// Dark marks on light film base: tracks start at a bar. DecodeTrack moves the view only behind what it read.
	bool knownToFail = false;
	auto dark = FindCandidateOnce(next, dxState.search[0], rowNumber, dxState.pass, dxState.generation,
								  !dxState.hasClockNearRow(rowNumber, false), knownToFail);
	if (dark.first && !knownToFail) {
		const auto* candidate = dark.first;
		auto res = DecodeTrack(rowNumber, dark, dxState, false);
		if (dark.first != candidate) {
			next = dark;
			return res ? std::move(*res) : Result();
		}
		dxState.search[0].failed = true, dxState.search[0].generation = dxState.generation;
	}

	// Light marks on dark film base, as on a scanned negative: tracks start at a space. The linear reader runs
	// row readers on the bitmap as binarized only, so this reader looks for both kinds itself.
	auto light = next.count > 1
					 ? FindCandidateOnce(next.window(1, next.count - 1), dxState.search[1], rowNumber, dxState.pass,
										 dxState.generation, !dxState.hasClockNearRow(rowNumber, true), knownToFail)
					 : PatternView();
	if (light.first && !knownToFail) {
		const auto* candidate = light.first;
		auto res = DecodeTrack(rowNumber, light, dxState, true);
		if (light.first != candidate) {
			next = light;
			return res ? std::move(*res) : Result();
		}
		dxState.search[1].failed = true, dxState.search[1].generation = dxState.generation;
	}

	// Nothing read: go on from the earlier candidate, so that nothing in between is skipped.
	next = !light.first || (dark.first && dark.first < light.first) ? dark : light;
	return {};
}

} // namespace Symbra::OneD
