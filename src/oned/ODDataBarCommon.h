#pragma once

// Measuring and value computations shared by the DataBar, DataBar Expanded and DataBar Limited readers:
// characters are read from edge-to-edge widths, turned into module widths and then into values with the
// combinatorial width-to-value mapping of the DataBar symbologies.

#include "Pattern.h"
#include "Quadrilateral.h"

#include <array>
#include <cstddef>
#include <cstdlib>
#include <span>
#include <string>

namespace Symbra::OneD {

/// A data character: its value and its share of the symbol check value.
struct DataCharacter {
	int value = -1; ///< -1: invalid
	int checkContribution = 0;

	DataCharacter() = default;
	DataCharacter(int value, int checkContribution)
		: value(value)
		, checkContribution(checkContribution)
	{
	}

	bool isValid() const { return value != -1; }
	bool operator==(const DataCharacter&) const = default;
};

namespace DataBar {

/// One half of a DataBar symbol, or one pair of a DataBar Expanded symbol: two data characters around a
/// finder pattern, with the place in the image where it was seen.
struct Pair {
	DataCharacter outer, inner;
	int finderValue = 0; ///< 1-based finder index, negative when read right to left, 0 = invalid
	int leftPixel = 0, rightPixel = 0;
	int row = -1;
	int seenCount = 1;
	bool reversedRow = false; ///< seen on a row read from its far end

	Pair() = default;
	Pair(DataCharacter outer, DataCharacter inner, int finder, int leftPixel, int rightPixel, int row = -1)
		: outer(outer)
		, inner(inner)
		, finderValue(finder)
		, leftPixel(leftPixel)
		, rightPixel(rightPixel)
		, row(row)
	{
	}

	bool isValid() const { return finderValue != 0; }

	/// Same content: finder and characters (position, row and count are not compared).
	bool operator==(const Pair& o) const
	{
		return finderValue == o.finderValue && outer == o.outer && inner == o.inner;
	}
};

struct PairHash {
	std::size_t operator()(const Pair& p) const noexcept
	{
		return static_cast<std::size_t>(p.outer.value ^ p.outer.checkContribution ^ p.inner.value ^
										p.inner.checkContribution ^ p.finderValue);
	}
};

/// The value of a sequence of module widths (each at most `maxWidth` wide). With `noNarrow` set the
/// sequences without any one-module element are left out of the count.
int GetValue(std::span<const int> widths, int maxWidth, bool noNarrow);

/// The module widths of the N elements of `view` (N = 8 or 14), `mods` modules wide, computed from their
/// edge-to-edge widths, optionally read from the end.
template<int N>
std::array<int, N> NormalizedPatternFromE2E(const PatternView& view, int mods, bool reversed = false)
{
	static_assert(N == 8 || N == 14, "DataBar characters have 8 or 14 elements");
	const auto e2e = NormalizedE2EPattern<N>(view, mods, reversed);
	std::array<int, N> widths;
	widths[0] = mods == 17 ? 8 : 1;
	int sum = widths[0];
	for (int i = 0; i < N - 2; ++i) sum += widths[i + 1] = e2e[i] - widths[i];
	widths[N - 1] = mods - sum;

	// The first width was a guess, so the widths of the two parities may be off by the same amount in
	// opposite directions. Every character has a one-module element in one parity (the odd elements of
	// 15- and 17-module characters, the even ones otherwise): shift so that its narrowest element is one
	// module wide.
	int minEven = widths[0], minOdd = widths[1];
	for (int i = 2; i < N; i += 2) minEven = std::min(minEven, widths[i]);
	for (int i = 3; i < N; i += 2) minOdd = std::min(minOdd, widths[i]);
	int shift = 0;
	if (mods == 17) {
		if (minEven >= 2) shift = -(minEven - 1);
	} else if (mods == 15) {
		// The guess of one module for the first element makes the odd elements as narrow as possible.
		if (minEven < 1) shift = 1 - minEven;
	} else if (minOdd >= 2) {
		shift = minOdd - 1;
	}
	for (int i = 0; i < N; ++i) widths[i] += i % 2 == 0 ? shift : -shift;
	return widths;
}

/// Reads the module widths of an 8-element data character of 15, 16 or 17 modules into its odd
/// (1st, 3rd, 5th, 7th) and even elements. False when the widths cannot form such a character.
bool ReadDataCharacterRaw(const PatternView& view, int mods, bool reversed, std::array<int, 4>& oddPattern,
						  std::array<int, 4>& evenPattern);

/// The 1-based index of the row of `table` (edge-to-edge widths of finder patterns over 15 modules) that
/// matches the 5 elements of `view`, negated when `reversed`; 0 when none matches well enough.
template<std::size_t N>
int ParseFinderPattern(const PatternView& view, bool reversed, const std::array<std::array<int, 3>, N>& table)
{
	const auto e2e = NormalizedE2EPattern<5>(view, 15, reversed);
	int bestDistance = 3;
	int bestIndex = -1;
	for (int i = 0; i < static_cast<int>(N); ++i) {
		int distance = 0;
		for (int j = 0; j < 3; ++j) distance += std::abs(table[i][j] - e2e[j]);
		if (distance < bestDistance) {
			bestDistance = distance;
			bestIndex = i;
		}
	}
	if (bestDistance >= 2) return 0;
	return reversed ? -(bestIndex + 1) : bestIndex + 1;
}

/// The corners of a symbol spanning from pair `first` to pair `last`, which may lie on different rows.
CornerQuad EstimatePosition(const Pair& first, const Pair& last);

/// The number of rows the pairs were seen on beyond the one the linear reader counts itself.
int EstimateLineCount(const Pair& first, const Pair& last);

/// The 14 digits of a GTIN from the 13 leading digits of `value`, with the GS1 check digit appended.
std::string GTIN14FromValue(long long value);

} // namespace DataBar
} // namespace Symbra::OneD
