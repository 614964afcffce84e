#include "ODMultiUPCEANReader.h"

#include "ErrorMacros.h"
#include "GTIN.h"
#include "ODUPCEANCommon.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <initializer_list>
#include <string>

namespace Symbra::OneD {

using namespace UPCEANCommon;

namespace {

constexpr float MAX_AVG_VARIANCE = 0.48f;
constexpr float MAX_INDIVIDUAL_VARIANCE = 0.7f;
constexpr double QUIET_ZONE_LEFT = 6.0;       // modules in front of the start guard
constexpr double QUIET_ZONE_RIGHT = 3.0;      // modules behind the EAN-13 / EAN-8 end guard
constexpr double QUIET_ZONE_RIGHT_UPCE = 6.0; // modules behind the UPC-E end guard

// Start guard, 6 digits and the UPC-E end guard: the smallest symbol.
constexpr int MIN_SYMBOL_SIZE = 3 + 6 * 4 + 6;

// Largest space between a symbol and its add-on, in start-guard widths (3 modules each). Add-ons are printed
// 7 to 12 modules away from the symbol; 4.5 guard widths (13.5 modules) leave room for ink spread.
constexpr double MAX_ADDON_GAP = 4.5;

constexpr FixedPattern<3, 4> ADDON_START_PATTERN = {1, 1, 2};
constexpr FixedPattern<2, 2> ADDON_SEPARATOR = {1, 1};

// Parities of the 5 add-on digits; the index is the add-on's check value.
constexpr std::array<int, 10> ADDON5_PARITIES = {0x18, 0x14, 0x12, 0x11, 0x0C, 0x06, 0x03, 0x0A, 0x09, 0x05};

// What one attempt read: the digits, the right-most view (end guard or add-on) and the format.
struct PartialResult {
	std::string digits;
	PatternView end;
	BarcodeFormat format = BarcodeFormat::None;

	PartialResult() { digits.reserve(14); }
};

template<typename Table>
int IndexOf(const Table& table, int value)
{
	const auto it = std::find(table.begin(), table.end(), value);
	return it == table.end() ? -1 : static_cast<int>(it - table.begin());
}

// How much wider than their modules the bars of a row come out, in pixels: ink spread, and blur against the
// threshold, widen every bar by about the same amount and narrow every space by it. Measured on guards, whose
// elements are all one module wide, as half the difference between their mean bar and their mean space.
double BarWidening(std::initializer_list<PatternView> guards)
{
	double bars = 0, spaces = 0;
	int nBars = 0, nSpaces = 0;
	for (const auto& g : guards)
		for (int i = 0; i < g.count; ++i) {
			const bool bar = (g.indexInRow() + i) % 2 == 0;
			(bar ? bars : spaces) += g[i];
			++(bar ? nBars : nSpaces);
		}
	return nBars && nSpaces ? (bars / nBars - spaces / nSpaces) / 2 : 0;
}

// Digits 1 and 7, and 2 and 8, have the same edge-to-edge distances: only their bar widths tell them apart, the
// bars of one being two modules wider in all than those of the other. Blur and ink spread shift bar widths, so
// where the widths, corrected by the row's bar widening, fit the other digit of the pair better than the one
// matched, the digit is in doubt.
bool BarsConfirmDigit(const PatternView& view, const std::array<int, 4>& matched, const std::array<int, 4>& twin,
					  double widening)
{
	const double moduleSize = view.total(4) / 7.0;
	if (moduleSize <= 0) return false;
	double measured = 0;
	int matchedBars = 0, twinBars = 0;
	for (int i = 0; i < 4; ++i)
		if ((view.indexInRow() + i) % 2 == 0) {
			measured += view[i];
			matchedBars += matched[i];
			twinBars += twin[i];
		}
	const double bars = (measured - 2 * widening) / moduleSize;
	return std::abs(bars - matchedBars) < std::abs(bars - twinBars);
}

// Reads the digit in the 4 elements of `view` and appends it to `digits`. With `parities` the digit may be
// an L or a G pattern, and its parity is shifted into `*parities` (1 = G). With `widening` (see BarWidening),
// a 1, 2, 7 or 8 must be confirmed by its bar widths.
bool ReadDigit(const PatternView& view, std::string& digits, int* parities, const double* widening = nullptr)
{
	if (!view.fitsRow(4)) return false;
	const int index =
		parities ? RowReader::DecodeDigit(view, L_AND_G_PATTERNS, MAX_AVG_VARIANCE, MAX_INDIVIDUAL_VARIANCE, false)
				 : RowReader::DecodeDigit(view, L_PATTERNS, MAX_AVG_VARIANCE, MAX_INDIVIDUAL_VARIANCE, false);
	if (index < 0) return false;
	const int digit = index % 10;
	if (widening && (digit == 1 || digit == 2 || digit == 7 || digit == 8)) {
		const int twin = index - digit + (digit == 1 ? 7 : digit == 7 ? 1 : digit == 2 ? 8 : 2);
		if (!BarsConfirmDigit(view, L_AND_G_PATTERNS[index], L_AND_G_PATTERNS[twin], *widening)) return false;
	}
	digits.push_back(static_cast<char>('0' + digit));
	if (parities) *parities = (*parities << 1) | (index >= 10 ? 1 : 0);
	return true;
}

// Reads `n` digits starting at `view` (4 elements each, one after the other) and returns the view behind them.
bool ReadDigits(PatternView& view, int n, std::string& digits, int* parities, double widening)
{
	view.count = 4;
	for (int i = 0; i < n; ++i, view.advance(4))
		if (!ReadDigit(view, digits, parities, &widening)) return false;
	return true;
}

// Whether the right guard `end` matches and is followed by a quiet zone of `minQuietZone` modules (the image
// border counts as unlimited quiet zone).
template<int N, int SUM>
bool IsRightGuard(const PatternView& end, const FixedPattern<N, SUM>& pattern, double minQuietZone)
{
	if (!end.fitsRow(N + 1)) return false;
	const int space = end.endsAtLastBar() ? INT_MAX : end[N];
	return IsPattern(end, pattern, space, minQuietZone) != 0;
}

// The width of each digit (7 modules) must agree with the module size of the guards to within 20%.
bool DigitsHaveModuleSize(const PatternView& begin, int firstDigit, int n, double moduleSize)
{
	if (moduleSize <= 0) return false;
	for (int i = 0; i < n; ++i)
		if (std::abs(begin.window(firstDigit + 4 * i, 4).total() / 7.0 / moduleSize - 1) >= 0.2) return false;
	return true;
}

bool EAN13(PartialResult& res, const PatternView& begin)
{
	const auto mid = begin.window(27, 5);
	const auto end = begin.window(56, 3);
	if (!IsRightGuard(end, START_END_PATTERN, QUIET_ZONE_RIGHT) || IsPattern(mid, MIDDLE_PATTERN) == 0) return false;

	const double widening = BarWidening({begin.window(0, 3), mid, end});
	res.digits = " "; // the implied first digit, known after the left half
	int parities = 0;
	auto next = begin.window(3, 4);
	if (!ReadDigits(next, 6, res.digits, &parities, widening)) return false;
	next.advance(5);
	if (!ReadDigits(next, 6, res.digits, nullptr, widening)) return false;

	const int first = IndexOf(FIRST_DIGIT_PARITIES, parities);
	if (first < 0) return false;
	res.digits[0] = static_cast<char>('0' + first);
	res.end = end;
	res.format = BarcodeFormat::EAN13;
	return true;
}

bool EAN8(PartialResult& res, const PatternView& begin)
{
	const auto mid = begin.window(19, 5);
	const auto end = begin.window(40, 3);
	if (!IsRightGuard(end, START_END_PATTERN, QUIET_ZONE_RIGHT) || IsPattern(mid, MIDDLE_PATTERN) == 0) return false;

	// The narrow digits of EAN-8 would let a wider symbol's fragment pass: the digits must have the guards'
	// module size.
	const double moduleSize = (begin.total(3) + mid.total(5) + end.total(3)) / 11.0;
	if (!DigitsHaveModuleSize(begin, 3, 4, moduleSize) || !DigitsHaveModuleSize(begin, 24, 4, moduleSize)) return false;

	const double widening = BarWidening({begin.window(0, 3), mid, end});
	res.digits.clear();
	auto next = begin.window(3, 4);
	if (!ReadDigits(next, 4, res.digits, nullptr, widening)) return false;
	next.advance(5);
	if (!ReadDigits(next, 4, res.digits, nullptr, widening)) return false;

	res.end = end;
	res.format = BarcodeFormat::EAN8;
	return true;
}

bool UPCE(PartialResult& res, const PatternView& begin)
{
	const auto end = begin.window(27, 6);
	if (!IsRightGuard(end, UPCE_END_PATTERN, QUIET_ZONE_RIGHT_UPCE)) return false;

	const double moduleSize = (begin.total(3) + end.total(6)) / 9.0;
	if (!DigitsHaveModuleSize(begin, 3, 6, moduleSize)) return false;

	const double widening = BarWidening({begin.window(0, 3), end});
	res.digits = " "; // the number system, known from the parities
	int parities = 0;
	auto next = begin.window(3, 4);
	if (!ReadDigits(next, 6, res.digits, &parities, widening)) return false;

	const int k = IndexOf(NUMSYS_AND_CHECK_DIGIT_PATTERNS, parities);
	if (k < 0) return false;
	res.digits[0] = static_cast<char>('0' + k / 10);
	res.digits.push_back(static_cast<char>('0' + k % 10));
	res.end = end;
	res.format = BarcodeFormat::UPCE;
	return true;
}

// Reads an add-on of `n` (2 or 5) digits whose start pattern begins at `view`.
bool ReadAddOn(PartialResult& res, PatternView view, int n)
{
	view.count = 6 * n + 1; // start pattern, n digits, n - 1 separators of 2 elements
	if (!view.fitsRow()) return false;

	const double moduleSize = IsPattern(view, ADDON_START_PATTERN);
	if (moduleSize == 0) return false;
	if (!view.endsAtLastBar() && (!view.fitsRow(view.count + 1) || view[view.count] <= 3 * moduleSize - 1))
		return false;

	res.end = view;
	res.digits.clear();
	int parities = 0;
	auto next = view.window(3, 4);
	for (int i = 0; i < n; ++i) {
		if (!ReadDigit(next, res.digits, &parities)) return false;
		next.advance(4);
		if (i + 1 < n) {
			if (IsPattern(next.window(0, 2), ADDON_SEPARATOR, 0, 0, moduleSize) == 0) return false;
			next.advance(2);
		}
	}

	const auto d = [&](int i) { return res.digits[i] - '0'; };
	if (n == 2) {
		if ((d(0) * 10 + d(1)) % 4 != parities) return false;
	} else {
		const int check = (3 * (d(0) + d(2) + d(4)) + 9 * (d(1) + d(3))) % 10;
		if (IndexOf(ADDON5_PARITIES, parities) != check) return false;
	}

	res.format = BarcodeFormat(0xfffff); // marks the add-on as read
	return true;
}

} // namespace

Result MultiUPCEANReader::decodePattern(int rowNumber, PatternView& next, std::unique_ptr<DecodingState>&) const
{
	next = FindLeftGuard(next, MIN_SYMBOL_SIZE, START_END_PATTERN, QUIET_ZONE_LEFT);
	if (!next.isValid()) return {};
	const PatternView begin = next;

	const auto formats = _opts.enabledFormats();
	auto enabled = [&](BarcodeFormat f) { return formats.empty() || formats.testFlag(f); };

	PartialResult res;
	if (!(((enabled(BarcodeFormat::EAN13) || enabled(BarcodeFormat::UPCA)) && EAN13(res, begin)) ||
		  (enabled(BarcodeFormat::EAN8) && EAN8(res, begin)) || (enabled(BarcodeFormat::UPCE) && UPCE(res, begin))))
		return {};

	const bool checkOk = res.format == BarcodeFormat::UPCE
							 ? GTIN::ComputeCheckDigit(ConvertUPCEtoUPCA(res.digits), true) == res.digits.back()
							 : GTIN::IsCheckDigitValid(res.digits);
	Error error = checkOk ? Error() : ChecksumError();

	SymbologyIdentifier symbologyIdentifier = {'E', '0'};
	if (res.format == BarcodeFormat::EAN13) {
		if (res.digits.front() == '0' && enabled(BarcodeFormat::UPCA)) {
			res.digits.erase(0, 1);
			res.format = BarcodeFormat::UPCA;
		} else if (!enabled(BarcodeFormat::EAN13)) {
			return {};
		}
	} else if (res.format == BarcodeFormat::EAN8) {
		symbologyIdentifier.modifier = '4';
	}

	if (_opts.addOnPolicy() != AddOnPolicy::Skip) {
		PartialResult addOn;
		auto gap = res.end;
		gap.advanceOverSelf();
		auto addOnStart = gap;
		addOnStart.advance(1);
		if (gap.fitsRow(res.end.count) && addOnStart.fitsRow(res.end.count) &&
			gap[0] <= int(begin.total(3) * MAX_ADDON_GAP) &&
			(ReadAddOn(addOn, addOnStart, 5) || ReadAddOn(addOn, addOnStart, 2))) {
			res.digits += ' ';
			res.digits += addOn.digits;
			res.end = addOn.end;
			if (res.format != BarcodeFormat::EAN8) symbologyIdentifier.modifier = '3';
		} else if (_opts.addOnPolicy() == AddOnPolicy::Mandatory) {
			return {};
		}
	}

	// Go on behind the symbol.
	next = res.end;

	const int xStart = begin.pixelsBefore();
	const int xStop = res.end.pixelsBefore() + res.end.total() - 1;
	return Result(res.digits, rowNumber, xStart, xStop, res.format, symbologyIdentifier, std::move(error));
}

} // namespace Symbra::OneD
