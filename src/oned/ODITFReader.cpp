#include "ODITFReader.h"

#include "ErrorMacros.h"

#include <algorithm>
#include <string>
#include <tuple>

namespace Symbra::OneD {

namespace {

constexpr int PAIR_LEN = 10; // five bars carry one digit, the five spaces between them the next
constexpr double QUIET_ZONE = 6.0;

// narrow bar, narrow space, narrow bar, narrow space
constexpr FixedPattern<4, 4> START_PATTERN = {1, 1, 1, 1};

// The weights of the five elements of one parity; the two wide ones add up to the digit (11 stands for 0).
constexpr int DIGIT_WEIGHTS[] = {1, 2, 4, 7, 0};

// Whether the last digit is the GS1 mod-10 check digit of the others.
bool IsGS1CheckDigitValid(const std::string& digits)
{
	if (digits.size() < 2) return false;
	const int n = static_cast<int>(digits.size()) - 1;
	int sum = 0;
	for (int i = n - 1; i >= 0; i -= 2) sum += digits[i] - '0';
	sum *= 3;
	for (int i = n - 2; i >= 0; i -= 2) sum += digits[i] - '0';
	return digits.back() - '0' == (10 - sum % 10) % 10;
}

} // namespace

Result ITFReader::decodePattern(int rowNumber, PatternView& next, std::unique_ptr<DecodingState>&) const
{
	// Minimum number of digits: a single enabled format allows shorter symbols.
	const int minCharCount = _opts.enabledFormats().count() == 1 ? 4 : 6;

	next = FindLeftGuard(next, minCharCount / 2 + 7, START_PATTERN, QUIET_ZONE);
	if (!next.isValid()) return {};

	const auto firstPair = next.window(4, PAIR_LEN);
	if (!firstPair.fitsRow()) return {};
	auto [barThreshold, spaceThreshold] = NarrowWideThreshold(firstPair);
	if (barThreshold == 0 || spaceThreshold == 0) return {};
	for (int i = 0; i < 4; ++i)
		if (next[i] > (i % 2 ? spaceThreshold : barThreshold)) return {};

	const auto startPattern = next;
	const int xStart = next.pixelsBefore();
	next = firstPair;

	std::string txt;
	txt.reserve(20);
	while (next.fitsRow()) {
		// a wide gap ends the data
		if (next[3] > 3 * spaceThreshold) break;

		const int threshold[2] = {barThreshold, spaceThreshold};
		int digits[2] = {0, 0};
		int wide[2] = {0, 0};
		bool plausible = true;
		for (int i = 0; i < PAIR_LEN && plausible; ++i) {
			const int e = next[i], t = threshold[i % 2];
			if (e > 3 * t || e < t / 3) {
				plausible = false;
			} else if (e > t) {
				++wide[i % 2];
				digits[i % 2] += DIGIT_WEIGHTS[i / 2];
			}
		}
		if (!plausible || wide[0] != 2 || wide[1] != 2) break;

		for (int d : digits) txt.push_back(static_cast<char>('0' + d % 11));

		std::tie(barThreshold, spaceThreshold) = NarrowWideThreshold(next);
		next.advance(PAIR_LEN);
	}

	// stop pattern: wide bar, narrow space, narrow bar
	next.count = 3;
	if (!next.fitsRow() || barThreshold == 0 || spaceThreshold == 0) return {};
	if (next[0] < barThreshold || next[1] > spaceThreshold || next[2] > barThreshold) return {};

	// The trailing quiet zone must be wide, unless the symbol fills the whole row with similar margins
	// on both sides (a tightly cropped image).
	if (!next.fitsRow(4)) return {};
	const int q = next[3];
	const int p = xStart;
	const bool spansRow = startPattern.startsAtFirstBar() && next.first + 4 == next.rowEnd;
	if (q <= 2 * (barThreshold + spaceThreshold)) {
		if (!spansRow || std::max(p, q) >= 2 * std::min(p, q) + 2) return {};
	}

	if (static_cast<int>(txt.size()) < (spansRow ? minCharCount / 2 : minCharCount)) return {};

	const bool hasValidCheckDigit = IsGS1CheckDigitValid(txt);
	Error error = _opts.checkItfDigit() && !hasValidCheckDigit ? ChecksumError() : Error();

	const int xStop = next.pixelsBefore() + next.total() - 1;
	return Result(txt, rowNumber, xStart, xStop, BarcodeFormat::ITF, {'I', hasValidCheckDigit ? '1' : '0'},
				  std::move(error));
}

} // namespace Symbra::OneD
