#pragma once

// Run-length pattern primitives: a window onto the run lengths of one row (PatternView), compile-time
// module-width templates (FixedPattern) and the matching functions that compare the two. Linear row
// readers and the finder-pattern checks of the matrix detectors are built on these.

#include "PatternRow.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <numeric>

namespace Symbra {

using PatternType = uint16_t;

/// Non-owning window onto a RunRow. Index -1 is the space in front of the window (its quiet zone).
class PatternView {
	using Iterator = const PatternType*;

public:
	Iterator first = nullptr;    // first element of the window (null for an empty view)
	int count = 0;               // number of elements in the window
	Iterator rowFirst = nullptr; // element 0 (the leading space) of the row
	Iterator rowEnd = nullptr;   // one past the last element of the row

	PatternView() = default;

	/// The whole row, starting at its first bar.
	PatternView(const RunRow& row)
		: first(row.data() + 1)
		, count(static_cast<int>(row.size()) - 1)
		, rowFirst(row.data())
		, rowEnd(row.data() + row.size())
	{
	}

	PatternView(Iterator first, int count, Iterator rowFirst, Iterator rowEnd)
		: first(first)
		, count(count)
		, rowFirst(rowFirst)
		, rowEnd(rowEnd)
	{
	}

	Iterator data() const { return first; }
	Iterator begin() const { return first; }
	Iterator end() const { return first + count; }
	int size() const { return count; }

	PatternType operator[](int i) const { return first[i]; }

	/// Position of the window start in the row: 0 for the first bar, -1 for the leading space.
	/// Even values are bars, odd values spaces.
	int indexInRow() const { return static_cast<int>(first - rowFirst) - 1; }

	/// Sum of the first n elements (all when n is 0).
	int total(int n = 0) const { return std::accumulate(first, first + (n == 0 ? count : n), 0); }

	/// Sum of all row elements in front of the window: the x position of its start.
	int pixelsBefore() const { return std::accumulate(rowFirst, first, 0); }

	bool startsAtFirstBar() const { return first == rowFirst + 1; }
	bool endsAtLastBar() const { return first + count == rowEnd - 1; }

	bool fitsRow(int n) const { return first && first >= rowFirst && first + n <= rowEnd; }
	bool fitsRow() const { return fitsRow(count); }
	bool isValid() const { return fitsRow(); }

	void advance(int n = 1)
	{
		if (first) first += n;
	}
	void advanceOverSelf() { advance(count); }

	void extendToRowEnd() { count = first ? std::max(0, static_cast<int>(rowEnd - first)) : 0; }

	PatternView window(int offset, int n) const { return {first + offset, n, rowFirst, rowEnd}; }
};

/// Module widths of a pattern of N elements adding up to SUM (dense form), or, with SPARSE set, the
/// indices (SUM of them) of the elements of an N-element pattern that are exactly one module wide.
template<int N, int SUM, bool SPARSE = false>
struct FixedPattern {
	static constexpr int LEN = SPARSE ? SUM : N;
	using value_type = PatternType;

	std::array<PatternType, LEN> data;

	constexpr PatternType operator[](int i) const noexcept { return data[i]; }
	constexpr const PatternType* begin() const noexcept { return data.data(); }
	constexpr const PatternType* end() const noexcept { return data.data() + LEN; }
	static constexpr int size() noexcept { return LEN; }
};

template<int N, int SUM>
using FixedSparsePattern = FixedPattern<N, SUM, true>;

/// Compares the first N elements of `view` with `pattern`. `spaceInPixel` is the white space in front
/// of the window, `minQuietZone` the quiet zone required there in modules (0: none) and
/// `moduleSizeRef` a known module size to compare against (0: use the one measured here).
/// Returns the module size, or 0 when the view does not match.
/// With PER_PARITY set, bars and spaces get separate module sizes (for printed finder patterns whose
/// bars bleed into the spaces); the result is their mean.
template<bool PER_PARITY = false, int N, int SUM, bool SPARSE>
double IsPattern(const PatternView& view, const FixedPattern<N, SUM, SPARSE>& pattern, int spaceInPixel = 0,
				 double minQuietZone = 0, double moduleSizeRef = 0)
{
	if constexpr (PER_PARITY) {
		static_assert(!SPARSE, "per-parity matching needs the full pattern");
		int width[2] = {0, 0}, modules[2] = {0, 0};
		for (int i = 0; i < N; ++i) {
			width[i % 2] += view[i];
			modules[i % 2] += pattern[i];
		}
		if (modules[0] == 0 || modules[1] == 0) return 0;
		double moduleSize[2] = {double(width[0]) / modules[0], double(width[1]) / modules[1]};
		if (std::max(moduleSize[0], moduleSize[1]) > 4 * std::min(moduleSize[0], moduleSize[1])) return 0;
		if (minQuietZone != 0 && minQuietZone * moduleSize[1] > spaceInPixel) return 0;
		const double threshold[2] = {moduleSize[0] * 0.75 + 0.5, moduleSize[1] * 0.5 + 0.5};
		for (int i = 0; i < N; ++i)
			if (std::abs(view[i] - pattern[i] * moduleSize[i % 2]) > threshold[i % 2]) return 0;
		return (moduleSize[0] + moduleSize[1]) / 2;
	} else if constexpr (SPARSE) {
		int width = 0;
		for (int i = 0; i < SUM; ++i) width += view[pattern[i]];
		const double moduleSize = double(width) / SUM;
		if (minQuietZone != 0 && minQuietZone * moduleSize - 1 > spaceInPixel) return 0;
		const double m = moduleSizeRef != 0 ? moduleSizeRef : moduleSize;
		const double threshold = m * 0.5 + 0.5;
		for (int i = 0; i < SUM; ++i)
			if (std::abs(view[pattern[i]] - m) > threshold) return 0;
		return moduleSize;
	} else {
		int width = 0;
		for (int i = 0; i < N; ++i) width += view[i];
		if (SUM > N && width < SUM) return 0;
		const double moduleSize = double(width) / SUM;
		if (minQuietZone != 0 && minQuietZone * moduleSize - 1 > spaceInPixel) return 0;
		const double m = moduleSizeRef != 0 ? moduleSizeRef : moduleSize;
		const double threshold = m * 0.5 + 0.5;
		for (int i = 0; i < N; ++i)
			if (std::abs(view[i] - pattern[i] * m) > threshold) return 0;
		return moduleSize;
	}
}

/// Looks for the first window of LEN elements, starting at a bar, for which `isGuard(window, space)`
/// holds, where `space` is the white space in front of the window (unlimited at the row start).
/// Returns the empty view when there is none or when `view` is shorter than `minSize`.
template<int LEN, typename Pred>
PatternView FindLeftGuard(const PatternView& view, int minSize, Pred isGuard)
{
	if (view.count < minSize) return {};

	auto window = view.window(0, LEN);
	if (window.startsAtFirstBar() && window.fitsRow() && isGuard(window, INT_MAX)) return window;
	for (auto end = view.first + (view.count - minSize); window.first < end && window.first + LEN <= view.rowEnd;
		 window.advance(2)) {
		if (isGuard(window, window.first > window.rowFirst ? window[-1] : INT_MAX)) return window;
	}
	return {};
}

template<int LEN, int SUM, bool SPARSE>
PatternView FindLeftGuard(const PatternView& view, int minSize, const FixedPattern<LEN, SUM, SPARSE>& pattern,
						  double minQuietZone)
{
	return FindLeftGuard<LEN>(view, std::max(minSize, LEN),
							  [&pattern, minQuietZone](const PatternView& window, int spaceInPixel) {
								  return IsPattern(window, pattern, spaceInPixel, minQuietZone) != 0;
							  });
}

/// The module widths of the first LEN elements of `view`, rounded so that they add up to exactly SUM,
/// or all zeros when the rounded widths miss SUM by 2 or more.
template<int LEN, int SUM>
std::array<int, LEN> NormalizedPattern(const PatternView& view)
{
	const double moduleSize = double(view.total(LEN)) / SUM;
	std::array<int, LEN> is{};
	if (moduleSize <= 0) return is;
	std::array<double, LEN> err{};
	int sum = 0;
	for (int i = 0; i < LEN; ++i) {
		const double v = view[i] / moduleSize;
		is[i] = int(v + 0.5);
		err[i] = v - is[i];
		sum += is[i];
	}

	const int deviation = SUM - sum;
	if (std::abs(deviation) >= 2) return {};
	if (deviation == 1)
		is[std::max_element(err.begin(), err.end()) - err.begin()] += 1;
	else if (deviation == -1)
		is[std::min_element(err.begin(), err.end()) - err.begin()] -= 1;
	return is;
}

/// The LEN - 2 edge-to-edge widths (bar + space, space + bar) of the first LEN elements in modules,
/// for a pattern that is `mods` modules wide, optionally read from the end.
template<int LEN>
std::array<int, LEN - 2> NormalizedE2EPattern(const PatternView& view, int mods, bool reverse = false)
{
	const double moduleSize = double(view.total(LEN)) / mods;
	std::array<int, LEN - 2> e2e{};
	if (moduleSize <= 0) return e2e;
	for (int i = 0; i < LEN - 2; ++i) {
		const int k = reverse ? LEN - 2 - i : i;
		e2e[i] = int((view[k] + view[k + 1]) / moduleSize + 0.5);
	}
	return e2e;
}

} // namespace Symbra
