#include "ODDataBarExpandedReader.h"

#include "BitArray.h"
#include "DecoderResult.h"
#include "ODDataBarCommon.h"
#include "ODDataBarExpandedBitDecoder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <numeric>
#include <vector>

namespace Symbra::OneD {

using namespace DataBar;

namespace {

// Edge-to-edge widths of the finder patterns A to F (15 modules).
constexpr std::array<std::array<int, 3>, 6> EXPANDED_FINDER_WIDTHS = {{
	{9, 12, 5},  // A
	{9, 10, 5},  // B
	{7, 10, 7},  // C
	{5, 10, 9},  // D
	{8, 11, 6},  // E
	{4, 11, 10}, // F
}};

// Finders that may close a symbol with a pair lacking its right character.
constexpr int SINGLE_CHAR_FINDERS[] = {-1, 2, -4, 3, -6, 6, 5};

// The finder sequence of a symbol of 2 to 11 pairs (negative: read right to left), indexed by the count.
const std::vector<std::vector<int>> PAIR_FINDER_ORDERS = {
	{},
	{},
	{1, -1},
	{1, -2, 2},
	{1, -3, 2, -4},
	{1, -5, 2, -4, 3},
	{1, -5, 2, -4, 4, -6},
	{1, -5, 2, -4, 5, -6, 6},
	{1, -1, 2, -2, 3, -3, 4, -4},
	{1, -1, 2, -2, 3, -3, 4, -5, 5},
	{1, -1, 2, -2, 3, -3, 4, -5, 6, -6},
	{1, -1, 2, -2, 3, -4, 4, -5, 5, -6, 6},
};

// Weights of the elements of a character for the check value: row 4 × (finder - 1) + 2 × (read right to
// left) + (right character). The left character of A1 is the check character itself.
constexpr auto CHECK_WEIGHTS = [] {
	std::array<std::array<int, 8>, 24> w{};
	int weight = 1;
	for (int r = 1; r < 24; ++r)
		for (int j = 0; j < 8; ++j, weight = weight * 3 % 211) w[r][j] = weight;
	return w;
}();

// Character value tables of 17-module characters, indexed by the group.
constexpr int WIDEST[] = {7, 5, 4, 3, 1};
constexpr int EVEN_TOTAL_SUBSETS[] = {4, 20, 52, 104, 204};
constexpr int GROUP_SUMS[] = {0, 348, 1388, 2948, 3988};

constexpr int PAIR_VIEW_SIZE = 15; // left character and finder, and the first elements behind them

struct DBERState : public RowReader::DecodingState {
	// Distinct pairs by finder value, each list in descending order of how often the pair was seen.
	std::map<int, std::vector<Pair>> pairsByFinder;
};

DataCharacter DecodeExpandedCharacter(const PatternView& view, int finder, bool right)
{
	std::array<int, 4> odd, even;
	if (!ReadDataCharacterRaw(view, 17, right, odd, even)) return {};

	const int row = 4 * (std::abs(finder) - 1) + 2 * (finder < 0) + right;
	if (row < 0 || row >= 24) return {};
	int checkContribution = 0;
	for (int i = 0; i < 4; ++i)
		checkContribution += odd[i] * CHECK_WEIGHTS[row][2 * i] + even[i] * CHECK_WEIGHTS[row][2 * i + 1];

	const int g = (13 - (odd[0] + odd[1] + odd[2] + odd[3])) / 2;
	if (g < 0 || g > 4) return {};
	const int vOdd = GetValue(odd, WIDEST[g], true);
	const int vEven = GetValue(even, 9 - WIDEST[g], false);
	return {vOdd * EVEN_TOTAL_SUBSETS[g] + vEven + GROUP_SUMS[g], checkContribution};
}

// The finder elements f0 ... f4 of a pair view, in the finder's own order.
std::array<int, 5> FinderElements(const PatternView& v, bool reversed)
{
	if (reversed) return {v[12], v[11], v[10], v[9], v[8]};
	return {v[8], v[9], v[10], v[11], v[12]};
}

bool IsPairCandidate(const PatternView& v, bool reversed)
{
	const auto [f0, f1, f2, f3, f4] = FinderElements(v, reversed);
	if (!(9 * (f3 + f4) < 2 * (f1 + f2) + 5 && 2 * (f1 + f2) - 5 < 13 * (f3 + f4) && f0 < 4 * f4 + 2 &&
		  f3 + f4 < 4 * f0 && 3 * f4 < f2))
		return false;
	const double moduleSize = (f0 + f1 + f2 + f3 + f4) / 15.0;
	return std::abs(v.total(8) / 17.0 / moduleSize - 1) < 0.1;
}

bool IsGuard(int guard, int reference)
{
	return (3 * reference) / 4 - 2 < guard && guard < reference + reference / 4 + 2;
}

Pair ReadExpandedPair(const PatternView& view, int direction)
{
	const int finder = ParseFinderPattern(view.window(8, 5), direction == -1, EXPANDED_FINDER_WIDTHS);
	if (finder == 0) return {};

	const auto left = DecodeExpandedCharacter(view.window(0, 8), finder, false);
	if (!left.isValid()) return {};
	if (finder == 1) {
		// the check character tells the number of pairs
		const int pairs = (left.value / 211 + 5) / 2;
		if (pairs < 2 || pairs > 11) return {};
	}

	DataCharacter right;
	const auto finderWidth = view.window(8, 5).total(5);
	if (view.window(13, 8).fitsRow() && std::abs(view.window(13, 8).total(8) / 17.0 / (finderWidth / 15.0) - 1) < 0.1)
		right = DecodeExpandedCharacter(view.window(13, 8), finder, true);
	if (!right.isValid() && std::find(std::begin(SINGLE_CHAR_FINDERS), std::end(SINGLE_CHAR_FINDERS), finder) ==
								std::end(SINGLE_CHAR_FINDERS))
		return {};

	const int x = view.pixelsBefore();
	return {left, right, finder, x, x + view.total(right.isValid() ? 21 : 13) - 1};
}

// Looks for the first pair in the row: an A1 pair behind its left guard, or any other pair.
Pair FindFirstPair(PatternView& next)
{
	Pair last;
	while (next.first + 1 + PAIR_VIEW_SIZE <= next.rowEnd) {
		next.advance(1);
		if (IsPairCandidate(next, false)) {
			last = ReadExpandedPair(next, 1);
			if (last.isValid() && (last.finderValue != 1 || IsGuard(next[-1], next[11]))) return last;
		}
		if (next.first + 1 + PAIR_VIEW_SIZE > next.rowEnd) break;
		next.advance(1);
		if (IsPairCandidate(next, true)) {
			last = ReadExpandedPair(next, -1);
			if (last.isValid()) return last;
		}
	}
	return last;
}

bool SearchSequence(const DBERState& state, std::vector<int>::const_iterator pos, std::vector<int>::const_iterator end,
					std::vector<Pair>& stack)
{
	if (pos == end) {
		const int chars = 2 * static_cast<int>(stack.size()) - (stack.back().inner.isValid() ? 0 : 1);
		int sum = 0;
		for (const auto& p : stack) sum += p.outer.checkContribution + p.inner.checkContribution;
		return stack.front().outer.value == 211 * (chars - 4) + sum % 211;
	}
	auto it = state.pairsByFinder.find(*pos);
	if (it == state.pairsByFinder.end()) return false;
	// only the two pairs seen most often are tried at each position
	for (size_t i = 0; i < std::min<size_t>(2, it->second.size()); ++i) {
		const auto& p = it->second[i];
		if (!p.inner.isValid() && std::next(pos) != end) continue;
		stack.push_back(p);
		if (SearchSequence(state, std::next(pos), end, stack)) return true;
		stack.pop_back();
	}
	return false;
}

void AddPair(DBERState& state, const Pair& pair)
{
	auto& list = state.pairsByFinder[pair.finderValue];
	auto it = std::find(list.begin(), list.end(), pair);
	if (it == list.end()) {
		list.push_back(pair);
		return;
	}
	++it->seenCount;
	for (; it != list.begin() && std::prev(it)->seenCount < it->seenCount; --it) std::iter_swap(it, std::prev(it));
}

void RemovePair(DBERState& state, const Pair& pair)
{
	auto list = state.pairsByFinder.find(pair.finderValue);
	if (list == state.pairsByFinder.end()) return;
	auto it = std::find(list->second.begin(), list->second.end(), pair);
	if (it == list->second.end()) return;
	if (--it->seenCount == 0) list->second.erase(it);
	if (list->second.empty()) state.pairsByFinder.erase(list);
}

} // namespace

Result DataBarExpandedReader::decodePattern(int rowNumber, PatternView& next,
											std::unique_ptr<DecodingState>& state) const
{
	if (!state) state = std::make_unique<DBERState>();
	auto& st = static_cast<DBERState&>(*state);

	if (!next.first) {
		next = {};
		return {};
	}
	next = next.window(0, PAIR_VIEW_SIZE);
	Pair pair = FindFirstPair(next);
	if (!pair.isValid()) {
		next = {};
		return {};
	}

	// The pairs that follow on this row alternate in reading direction.
	std::vector<Pair> rowPairs;
	pair.row = rowNumber;
	rowPairs.push_back(pair);
	while (pair.inner.isValid() && next.first + 21 + PAIR_VIEW_SIZE <= next.rowEnd) {
		next.advance(21);
		const int direction = pair.finderValue < 0 ? 1 : -1;
		auto p = ReadExpandedPair(next, direction);
		if (!p.isValid()) break;
		if (!p.inner.isValid() && !IsGuard(next[direction == -1 ? 9 : 11], next[13])) break;
		p.row = rowNumber;
		rowPairs.push_back(p);
		pair = p;
	}
	// Pairs of both reading directions of the row (the rows of a stacked symbol alternate) are kept with the
	// pixels of the row read forward, so that a symbol is placed alike whichever direction completes it.
	const int rowPixels = std::accumulate(next.rowFirst, next.rowEnd, 0);
	auto flip = [rowPixels](Pair& p) {
		const int left = p.leftPixel;
		p.leftPixel = rowPixels - 1 - p.rightPixel;
		p.rightPixel = rowPixels - 1 - left;
	};
	for (auto& p : rowPairs) {
		p.reversedRow = st.reversed;
		if (st.reversed) flip(p);
		AddPair(st, p);
	}

	std::vector<Pair> stack;
	auto a1 = st.pairsByFinder.find(1);
	if (a1 == st.pairsByFinder.end()) return {};
	bool found = false;
	for (const auto& first : a1->second) {
		const int pairs = (first.outer.value / 211 + 5) / 2;
		if (pairs < 2 || pairs > 11 || pairs > static_cast<int>(st.pairsByFinder.size())) continue;
		stack = {first};
		const auto& order = PAIR_FINDER_ORDERS[pairs];
		if ((found = SearchSequence(st, std::next(order.begin()), order.end(), stack))) break;
	}
	if (!found) return {};

	BitArray bits;
	bits.appendBits(stack.front().inner.value, 12);
	for (size_t i = 1; i < stack.size(); ++i) {
		bits.appendBits(stack[i].outer.value, 12);
		if (stack[i].inner.isValid()) bits.appendBits(stack[i].inner.value, 12);
	}
	auto text = DecodeExpandedBits(bits);
	if (text.empty()) return {};

	for (const auto& p : stack) RemovePair(st, p);

	DecoderResult dr(Content(ByteArray(text), {'e', '1', 0, AiKind::GS1}));
	// The place, estimated in the reading direction of the first pair (which is that of the symbol), then given in
	// the pixels of the row as the caller reads it.
	Pair first = stack.front(), last = stack.back();
	const bool frameReversed = first.reversedRow;
	if (frameReversed) {
		flip(first);
		flip(last);
	}
	dr.lineCount = EstimateLineCount(first, last);
	auto position = EstimatePosition(first, last);
	if (frameReversed != st.reversed)
		for (auto& pt : position) pt.x = rowPixels - 1 - pt.x;
	return Result(std::move(dr), position, BarcodeFormat::DataBarExpanded);
}

} // namespace Symbra::OneD
