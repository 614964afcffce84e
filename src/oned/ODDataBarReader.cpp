#include "ODDataBarReader.h"

#include "DecoderResult.h"
#include "ODDataBarCommon.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <numeric>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace Symbra::OneD {

using namespace DataBar;

// Edge-to-edge widths e0, e1, e2 of the nine finder patterns (15 modules); row k is finder value k + 1.
constexpr std::array<std::array<int, 3>, 9> FINDER_WIDTH_SUMS = {{
	{11, 10, 3},
	{8, 10, 6},
	{6, 10, 8},
	{4, 10, 10},
	{9, 11, 5},
	{7, 11, 7},
	{5, 11, 9},
	{6, 11, 8},
	{4, 12, 10},
}};

int ParseFinderPattern(const PatternView& view, bool reversed)
{
	return DataBar::ParseFinderPattern(view, reversed, FINDER_WIDTH_SUMS);
}

namespace {

// Character value tables, indexed by the group.
constexpr int OUTER_WIDEST[] = {8, 6, 4, 3, 1};
constexpr int OUTER_EVEN_TOTAL_SUBSETS[] = {1, 10, 34, 70, 126};
constexpr int OUTER_GROUP_SUMS[] = {0, 161, 961, 2015, 2715};
constexpr int INNER_WIDEST[] = {2, 4, 6, 8};
constexpr int INNER_ODD_TOTAL_SUBSETS[] = {4, 20, 48, 81};
constexpr int INNER_GROUP_SUMS[] = {0, 336, 1036, 1516};

constexpr int HALF_SIZE = 22; // elements looked at for one half: 2 characters, the finder and one more

struct State : public RowReader::DecodingState {
	std::unordered_set<Pair, PairHash> leftHalves, rightHalves;
	// Halves added since they were last compared with the halves of the other side.
	std::deque<std::pair<bool, Pair>> unmatched; // (is left half, half), oldest first
	// How often each half was read (on how many rows and in which passes); a pair stored in the sets stays
	// as first seen.
	std::unordered_map<Pair, int, PairHash> sightings;

	State()
	{
		leftHalves.max_load_factor(1.0f);
		rightHalves.max_load_factor(1.0f);
	}
};

DataCharacter DecodeCharacter(const PatternView& view, bool outer, bool reversed)
{
	std::array<int, 4> odd, even;
	if (!ReadDataCharacterRaw(view, outer ? 16 : 15, reversed, odd, even)) return {};

	int checkContribution = 0;
	for (int i = 3; i >= 0; --i) checkContribution = 9 * checkContribution + odd[i] + 3 * even[i];

	const int oddSum = odd[0] + odd[1] + odd[2] + odd[3];
	const int evenSum = even[0] + even[1] + even[2] + even[3];
	if (outer) {
		const int g = (12 - oddSum) / 2;
		if (g < 0 || g > 4) return {};
		const int vOdd = GetValue(odd, OUTER_WIDEST[g], false);
		const int vEven = GetValue(even, 9 - OUTER_WIDEST[g], true);
		return {vOdd * OUTER_EVEN_TOTAL_SUBSETS[g] + vEven + OUTER_GROUP_SUMS[g], checkContribution};
	}
	const int g = (10 - evenSum) / 2;
	if (g < 0 || g > 3) return {};
	const int vOdd = GetValue(odd, INNER_WIDEST[g], true);
	const int vEven = GetValue(even, 9 - INNER_WIDEST[g], false);
	return {vOdd + vEven * INNER_ODD_TOTAL_SUBSETS[g] + INNER_GROUP_SUMS[g], checkContribution};
}

// |observed / expected module size - 1| < 0.1 for the characters next to the finder.
bool CharacterWidthFits(const PatternView& view, int offset, int mods, double moduleSize)
{
	return std::abs(view.window(offset, 8).total(8) / double(mods) / moduleSize - 1) < 0.1;
}

bool FinderRatiosFit(int f0, int f12, int f34, int f4)
{
	return 9 * f34 < 2 * f12 + 5 && 2 * f12 - 5 < 13 * f34 && f0 < 4 * f4 + 2 && 4 * f0 > f34;
}

// The view starts at the space behind the left guard bar: outer character, finder, inner character.
bool IsLeftHalf(const PatternView& v)
{
	const int f0 = v[8], f1 = v[9], f2 = v[10], f3 = v[11], f4 = v[12];
	const int guard = v[-1];
	if (!FinderRatiosFit(f0, f1 + f2, f3 + f4, f4)) return false;
	if (!((3 * f3) / 4 - 2 < guard && guard < f3 + f3 / 4 + 2)) return false;
	const double moduleSize = (f0 + f1 + f2 + f3 + f4) / 15.0;
	return CharacterWidthFits(v, 0, 16, moduleSize) && CharacterWidthFits(v, 13, 15, moduleSize);
}

// The view starts at the first bar of the inner character: inner character, mirrored finder, outer
// character, then the right guard.
bool IsRightHalf(const PatternView& v)
{
	const int f4 = v[8], f3 = v[9], f2 = v[10], f1 = v[11], f0 = v[12];
	const int guard = v[21];
	if (!FinderRatiosFit(f0, f1 + f2, f3 + f4, f4)) return false;
	if (!((3 * guard) / 4 - 2 < f3 && f3 < guard + guard / 4 + 2)) return false;
	const double moduleSize = (f0 + f1 + f2 + f3 + f4) / 15.0;
	return CharacterWidthFits(v, 0, 15, moduleSize) && CharacterWidthFits(v, 13, 16, moduleSize);
}

Pair ReadHalf(const PatternView& view, bool right)
{
	const int finder = ParseFinderPattern(view.window(8, 5), right);
	if (finder == 0) return {};

	const auto outer =
		right ? DecodeCharacter(view.window(13, 8), true, true) : DecodeCharacter(view.window(0, 8), true, false);
	const auto inner =
		right ? DecodeCharacter(view.window(0, 8), false, false) : DecodeCharacter(view.window(13, 8), false, true);
	if (!outer.isValid() || !inner.isValid()) return {};

	// The half is taken to reach two widths of its element 21 past that element (for a right half: the
	// guard space, then where the guard bar and the quiet zone would be). Those pixels need not be in the
	// row: the row may end in a narrow guard bar and a short quiet zone, or element 21 may be its final
	// space, so the extent stops at the row's last pixel.
	const int x = view.pixelsBefore();
	const int rowWidth = x + std::accumulate(view.begin(), view.rowEnd, 0);
	const int end = std::min(x + view.total(HALF_SIZE) - 1 + 2 * view[21], rowWidth - 1);
	return {outer, inner, finder, x - view[-1], end};
}

// The check value of a left and a right half, from their finders, and whether their characters agree.
bool ChecksumIsValid(const Pair& left, const Pair& right)
{
	int check = 9 * std::abs(left.finderValue) + std::abs(right.finderValue) - 10;
	if (check > 72) --check;
	if (check > 8) --check;
	const int sum = left.outer.checkContribution + 4 * left.inner.checkContribution +
					16 * right.outer.checkContribution + 64 * right.inner.checkContribution;
	return sum % 79 == check;
}

// The 13 data digits of the symbol; -1 when they are out of range.
long long SymbolValue(const Pair& left, const Pair& right)
{
	long long value =
		(1597LL * left.outer.value + left.inner.value) * 4537077LL + 1597LL * right.outer.value + right.inner.value;
	if (value < 0 || value >= 20000000000000LL) return -1;
	if (value > 9999999999999LL) value -= 10000000000000LL; // the linkage flag
	return value;
}

Result MakeResult(State& state, const Pair& left, const Pair& right, long long value)
{
	DecoderResult dr(Content(ByteArray(GTIN14FromValue(value)), {'e', '0'}));
	dr.lineCount = EstimateLineCount(left, right);
	Result res(std::move(dr), EstimatePosition(left, right), BarcodeFormat::DataBar);
	state.leftHalves.erase(left);
	state.rightHalves.erase(right);
	return res;
}

// How far apart two halves lie from where the halves of one symbol would be: the right half follows the
// left one on the same row, or starts below it (stacked).
int Distance(const Pair& left, const Pair& right)
{
	return std::abs(left.row - right.row) +
		   std::min(std::abs(right.leftPixel - left.leftPixel), std::abs(right.leftPixel - left.rightPixel));
}

// Whether a left and a right half can be the two halves of one symbol, by their sizes and positions: a
// random agreement of the check value (1 in 79) between halves of different symbols, or between patterns
// in noise, would otherwise make up a symbol.
bool FitTogether(const State& state, const Pair& left, const Pair& right, bool pure)
{
	const int wl = left.rightPixel - left.leftPixel, wr = right.rightPixel - right.leftPixel;
	if (wl <= 0 || wr <= 0 || 2 * std::max(wl, wr) > 3 * std::min(wl, wr)) return false;
	const int dRow = std::abs(left.row - right.row);
	const double slack = 0.3 * dRow; // the symbol may be tilted
	if (dRow > wl || right.leftPixel < (left.leftPixel + left.rightPixel) / 2) {
		// stacked: the right half lies below (or, turned, above) the left one, starting where it starts.
		// Both rows of a printed symbol are several modules high, so outside a pure image each half must
		// have been read more than once: halves made up by noise on single rows do not line up twice.
		auto seenTwice = [&](const Pair& p) {
			auto it = state.sightings.find(p);
			return it != state.sightings.end() && it->second >= 2;
		};
		return dRow <= 2 * wl && std::abs(right.leftPixel - left.leftPixel) <= 0.15 * wl + slack &&
			   (pure || (seenTwice(left) && seenTwice(right)));
	}
	// side by side: the right half starts near the end of the left one
	return right.leftPixel <= left.rightPixel + slack;
}

// Combines a half not yet compared with the halves of the other side. Of several halves whose check value
// agrees, the one lying closest to where the other half of its symbol would be is taken.
Result CombineUnmatched(State& state, bool pure)
{
	while (!state.unmatched.empty()) {
		const auto [isLeft, half] = state.unmatched.front();
		state.unmatched.pop_front();
		auto& own = isLeft ? state.leftHalves : state.rightHalves;
		const auto self = own.find(half);
		if (self == own.end()) continue; // already combined
		const Pair* best = nullptr;
		long long bestValue = -1;
		for (const auto& other : isLeft ? state.rightHalves : state.leftHalves) {
			const Pair& left = isLeft ? *self : other;
			const Pair& right = isLeft ? other : *self;
			if (!ChecksumIsValid(left, right) || !FitTogether(state, left, right, pure)) continue;
			const long long value = SymbolValue(left, right);
			if (value < 0) continue;
			if (!best || Distance(left, right) < Distance(isLeft ? left : *best, isLeft ? *best : right)) {
				best = &other;
				bestValue = value;
			}
		}
		if (best) return MakeResult(state, Pair(isLeft ? *self : *best), Pair(isLeft ? *best : *self), bestValue);
	}
	return {};
}

} // namespace

Result DataBarReader::decodePattern(int rowNumber, PatternView& next, std::unique_ptr<DecodingState>& state) const
{
	if (!state) state = std::make_unique<State>();
	auto& st = static_cast<State&>(*state);

	auto addHalf = [&](bool isLeft, Pair half) {
		half.row = rowNumber;
		const int seen = ++st.sightings[half];
		// A half seen for the second time is compared again: stacked halves combine only then.
		if ((isLeft ? st.leftHalves : st.rightHalves).insert(half).second || seen == 2)
			st.unmatched.emplace_back(isLeft, half);
	};

	// Walk the row element by element: a left half starts at a space, a right half at a bar.
	next = next.window(0, HALF_SIZE);
	while (next.first && next.first + 1 + HALF_SIZE <= next.rowEnd) {
		next.advance(1);
		if (IsLeftHalf(next)) {
			if (auto half = ReadHalf(next, false); half.isValid()) {
				addHalf(true, half);
				next.advance(20);
			}
		}
		if (next.first + 1 + HALF_SIZE > next.rowEnd) break;
		next.advance(1);
		if (IsRightHalf(next)) {
			if (auto half = ReadHalf(next, true); half.isValid()) {
				addHalf(false, half);
				// on to the right guard bar: the next step looks at the space behind it, where a left half
				// of another symbol may start
				if (next.first + 22 > next.rowEnd) break;
				next.advance(22);
			}
		}
	}

	if (auto res = CombineUnmatched(st, _opts.pureSymbol()); res.isValid()) return res;

	next = {};
	return {};
}

} // namespace Symbra::OneD
