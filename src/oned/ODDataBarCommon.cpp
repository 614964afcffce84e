#include "ODDataBarCommon.h"

#include <algorithm>
#include <numeric>

namespace Symbra::OneD::DataBar {

namespace {

// Binomial coefficient C(n, r); 0 outside 0 <= r <= n.
int Combins(int n, int r)
{
	if (r < 0 || n < 0 || r > n) return 0;
	r = std::min(r, n - r);
	long long res = 1;
	for (int i = 1; i <= r; ++i) res = res * (n - r + i) / i;
	return static_cast<int>(res);
}

} // namespace

int GetValue(std::span<const int> widths, int maxWidth, bool noNarrow)
{
	const int elements = static_cast<int>(widths.size());
	int n = std::accumulate(widths.begin(), widths.end(), 0);
	int value = 0;
	unsigned narrowMask = 0;
	for (int bar = 0; bar < elements - 1; ++bar) {
		int width = 1;
		for (narrowMask |= 1u << bar; width < widths[bar]; ++width, narrowMask &= ~(1u << bar)) {
			// Count the sequences whose element `bar` is `width` modules wide ...
			int sub = Combins(n - width - 1, elements - bar - 2);
			// ... without those lacking a one-module element when that is required ...
			if (noNarrow && narrowMask == 0 && n - width - (elements - bar - 1) >= elements - bar - 1)
				sub -= Combins(n - width - (elements - bar), elements - bar - 2);
			// ... and without those having an element wider than maxWidth.
			if (elements - bar - 1 > 1) {
				int less = 0;
				for (int m = n - width - (elements - bar - 2); m > maxWidth; --m)
					less += Combins(n - width - m - 1, elements - bar - 3);
				sub -= less * (elements - 1 - bar);
			} else if (n - width > maxWidth) {
				sub -= 1;
			}
			value += sub;
		}
		n -= width;
	}
	return value;
}

bool ReadDataCharacterRaw(const PatternView& view, int mods, bool reversed, std::array<int, 4>& oddPattern,
						  std::array<int, 4>& evenPattern)
{
	const auto widths = NormalizedPatternFromE2E<8>(view, mods, reversed);
	// Every element is at least one module wide; this also keeps the value computation in range.
	for (int w : widths)
		if (w < 1 || w > mods) return false;
	for (int i = 0; i < 4; ++i) {
		oddPattern[i] = widths[2 * i];
		evenPattern[i] = widths[2 * i + 1];
	}
	const int oddSum = oddPattern[0] + oddPattern[1] + oddPattern[2] + oddPattern[3];
	const int evenSum = evenPattern[0] + evenPattern[1] + evenPattern[2] + evenPattern[3];

	// The parities and the ranges of the sums are fixed by the character size.
	if ((oddSum % 2 == 1) != (mods == 15)) return false;
	if (oddSum + evenSum != mods) return false;
	if (oddSum < (mods == 15 ? 5 : 4) || oddSum > mods - 4) return false;
	if (evenSum < 4 || evenSum > mods - 4 - (mods == 15 ? 1 : 0)) return false;
	if ((evenSum % 2 == 1) != (mods == 17)) return false;
	return true;
}

CornerQuad EstimatePosition(const Pair& first, const Pair& last)
{
	const bool stacked = std::abs(first.row - last.row) > first.rightPixel - first.leftPixel ||
						 last.leftPixel < (first.leftPixel + first.rightPixel) / 2;
	if (stacked)
		return {PointI(first.leftPixel, first.row), PointI(first.rightPixel, first.row),
				PointI(last.rightPixel, last.row), PointI(last.leftPixel, last.row)};
	const int y = (first.row + last.row) / 2;
	return {PointI(first.leftPixel, y), PointI(last.rightPixel, y), PointI(last.rightPixel, y),
			PointI(first.leftPixel, y)};
}

int EstimateLineCount(const Pair& first, const Pair& last)
{
	const bool stacked = std::abs(first.row - last.row) > first.rightPixel - first.leftPixel ||
						 last.leftPixel < (first.leftPixel + first.rightPixel) / 2;
	return std::min(first.seenCount, last.seenCount) - 1 + (stacked ? 1 : 0);
}

std::string GTIN14FromValue(long long value)
{
	std::string digits(13, '0');
	for (int i = 12; i >= 0 && value > 0; --i, value /= 10) digits[i] = static_cast<char>('0' + value % 10);
	// GS1 check digit: from the right, every second digit weighted 3, the others 1.
	int sum = 0;
	for (int i = 12, weight = 3; i >= 0; --i, weight = 4 - weight) sum += (digits[i] - '0') * weight;
	digits.push_back(static_cast<char>('0' + (10 - sum % 10) % 10));
	return digits;
}

} // namespace Symbra::OneD::DataBar
