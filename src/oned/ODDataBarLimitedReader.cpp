#include "ODDataBarLimitedReader.h"

#include "ODDataBarCommon.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace Symbra::OneD {

using namespace DataBar;

namespace {

// Keys of the 89 check character patterns (14 elements over 18 modules): a run of w0 ones, w1 zeros, w2
// ones, ... The index of a key is the check value.
constexpr int CheckChars[89] = {
	0x2AAE2, 0x2AA72, 0x2AA3A, 0x2A972, 0x2A93A, 0x2A8BA, 0x2A572, 0x2A53A, 0x2A4BA, 0x2A2BA, 0x29572, 0x2953A, 0x294BA,
	0x292BA, 0x28ABA, 0x25572, 0x2553A, 0x254BA, 0x252BA, 0x24ABA, 0x22ABA, 0x2AB62, 0x2AB32, 0x2AB1A, 0x2A9B2, 0x2A99A,
	0x2A8DA, 0x2A5B2, 0x2A59A, 0x2A4DA, 0x2A2DA, 0x295B2, 0x2959A, 0x294DA, 0x292DA, 0x28ADA, 0x255B2, 0x2559A, 0x254DA,
	0x252DA, 0x24ADA, 0x22ADA, 0x2ABA2, 0x2AB92, 0x2A9D2, 0x295D2, 0x255D2, 0x2AD62, 0x2AD32, 0x2AD1A, 0x2ACB2, 0x296B2,
	0x2969A, 0x2965A, 0x2935A, 0x28B5A, 0x256B2, 0x2569A, 0x24B5A, 0x2B562, 0x2B532, 0x2B51A, 0x2B4B2, 0x2B49A, 0x2B2B2,
	0x25AB2, 0x25A9A, 0x25A5A, 0x2595A, 0x24D5A, 0x22D5A, 0x2D562, 0x2D532, 0x2D51A, 0x2D4B2, 0x2D49A, 0x2D45A, 0x2D2B2,
	0x2D29A, 0x2CAB2, 0x35532, 0x3551A, 0x354B2, 0x3549A, 0x3545A, 0x3529A, 0x3525A, 0x34A9A, 0x35592,
};

// Character value tables of 26-module characters, by group.
constexpr int ODD_SUMS[] = {17, 13, 9, 15, 11, 19, 7};
constexpr int WIDEST[] = {6, 5, 3, 5, 4, 8, 1};
constexpr int EVEN_TOTAL_SUBSETS[] = {28, 728, 6454, 203, 2408, 1, 16632};
constexpr int GROUP_SUMS[] = {0, 183064, 820064, 1000776, 1491021, 1979845, 1996939};

constexpr int SYMBOL_SIZE = 45; // elements from the left guard bar to the right guard bar

// Module widths are at least 1 and characters at most 9 modules per element.
template<size_t N>
bool WidthsAreSane(const std::array<int, N>& widths)
{
	return std::all_of(widths.begin(), widths.end(), [](int w) { return w >= 1 && w <= 9; });
}

DataCharacter DecodeLimitedCharacter(const PatternView& view)
{
	const auto p = NormalizedPatternFromE2E<14>(view, 26);
	if (!WidthsAreSane(p)) return {};

	int checkContribution = 0;
	for (int i = 13; i >= 0; --i) checkContribution = 3 * checkContribution + p[i];

	std::array<int, 7> odd, even;
	for (int i = 0; i < 7; ++i) {
		odd[i] = p[2 * i];
		even[i] = p[2 * i + 1];
	}
	const int oddSum = odd[0] + odd[1] + odd[2] + odd[3] + odd[4] + odd[5] + odd[6];
	const auto g = std::find(std::begin(ODD_SUMS), std::end(ODD_SUMS), oddSum) - std::begin(ODD_SUMS);
	if (g == std::ssize(ODD_SUMS)) return {};
	const int vOdd = GetValue(odd, WIDEST[g], false);
	const int vEven = GetValue(even, 9 - WIDEST[g], true);
	return {vOdd * EVEN_TOTAL_SUBSETS[g] + vEven + GROUP_SUMS[g], checkContribution};
}

int CheckValue(const PatternView& view)
{
	const auto p = NormalizedPatternFromE2E<14>(view, 18);
	if (!WidthsAreSane(p)) return -1;
	int key = 0;
	for (int i = 0; i < 14; ++i) {
		key <<= p[i];
		if (i % 2 == 0) key |= (1 << p[i]) - 1;
	}
	const auto it = std::find(std::begin(CheckChars), std::end(CheckChars), key);
	return it == std::end(CheckChars) ? -1 : static_cast<int>(it - std::begin(CheckChars));
}

// One-module elements agree: (4 × min) / 3 + 1 >= max.
bool ModulesAgree(int a, int b, int c) { return (4 * std::min({a, b, c})) / 3 + 1 >= std::max({a, b, c}); }

} // namespace

Result DataBarLimitedReader::decodePattern(int rowNumber, PatternView& next, std::unique_ptr<DecodingState>&) const
{
	if (!next.first) {
		next = {};
		return {};
	}
	next = next.window(0, SYMBOL_SIZE);
	for (; next.first + SYMBOL_SIZE <= next.rowEnd; next.advance(2)) {
		const auto& v = next;
		const bool atRowStart = v.startsAtFirstBar();
		// element 45, the space behind the right guard bar, is the row's last element or a quiet zone
		const bool atRowEnd = v.first + SYMBOL_SIZE + 1 >= v.rowEnd;
		const int spaceAfter = atRowEnd ? 0 : v[SYMBOL_SIZE];

		// guards: the right guard bar (43), the middle bar of the check character (27) and the left bar
		const int c = v[43], d = v[27];
		if (!((3 * c) / 4 - 2 < d && d < c + c / 4 + 2)) continue;
		if (!atRowStart && v[-1] < (c + d) / 2) continue;
		if (!atRowEnd && spaceAfter < 4 * ((c + d) / 2)) continue;
		if (!ModulesAgree(v[0], v[28], v[44])) continue;

		// proportions of the three characters
		const double left = v.window(1, 14).total(14), right = v.window(29, 14).total(14);
		const double check = v.window(15, 14).total(14) * 26.0 / 18;
		if (std::abs(check - left) >= 1.5 * left / 26 || std::abs(check - right) >= 1.5 * right / 26) continue;

		// quiet zones
		const double moduleSize = v.window(1, 42).total(42) / 70.0;
		if (!atRowStart && v[-1] < moduleSize) continue;
		if (!atRowEnd && spaceAfter < 5 * moduleSize) continue;

		const int checkValue = CheckValue(v.window(15, 14));
		if (checkValue < 0) continue;
		const auto leftChar = DecodeLimitedCharacter(v.window(1, 14));
		const auto rightChar = DecodeLimitedCharacter(v.window(29, 14));
		if (!leftChar.isValid() || !rightChar.isValid()) continue;
		if ((leftChar.checkContribution + 20 * rightChar.checkContribution) % 89 != checkValue) continue;

		long long value = leftChar.value * 2013571LL + rightChar.value;
		if (value > 2015133531095LL) value -= 2015133531096LL; // the linkage flag
		if (value < 0 || value > 9999999999999LL) continue;

		const int xStart = v.pixelsBefore();
		const int xStop = xStart + v.total(SYMBOL_SIZE) - 1;
		return Result("01" + GTIN14FromValue(value), rowNumber, xStart, xStop, BarcodeFormat::DataBarLimited,
					  {'e', '0'});
	}

	next = {};
	return {};
}

} // namespace Symbra::OneD
