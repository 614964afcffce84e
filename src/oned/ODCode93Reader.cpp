#include "ODCode93Reader.h"

#include "ErrorMacros.h"
#include "ODCode39Reader.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace Symbra::OneD {

using namespace Code93;

namespace {

constexpr int ASTERISK_ENCODING = 0x15E;
constexpr int CHAR_LEN = 6;
constexpr int CHAR_SUM = 9;
constexpr double QUIET_ZONE = 6.0;
constexpr int MIN_PATTERN_SIZE = 30; // elements: start, a data character, two check characters, stop

constexpr FixedPattern<4, 4> START_PREFIX = {1, 1, 1, 1};

bool CheckChecksums(const std::string& result)
{
	const int length = static_cast<int>(result.size());
	const std::string_view text = result;
	return result[length - 2] == CheckCharacter(text.substr(0, length - 2), 20) &&
		   result[length - 1] == CheckCharacter(text.substr(0, length - 1), 15);
}

} // namespace

Result Code93Reader::decodePattern(int rowNumber, PatternView& next, std::unique_ptr<DecodingState>&) const
{
	// The start character 1 1 1 1 4 1: four narrow elements behind a quiet zone, then a wide bar.
	auto isStartOrStopSymbol = [](const PatternView& window, int spaceInPixel) {
		return IsPattern(window, START_PREFIX, spaceInPixel, QUIET_ZONE) && window[4] > 3 * window[5] - 2 &&
			   OneToFourBitPattern<CHAR_LEN, CHAR_SUM>(window) == ASTERISK_ENCODING;
	};

	next = FindLeftGuard<CHAR_LEN>(next, MIN_PATTERN_SIZE, isStartOrStopSymbol);
	if (!next.isValid()) return {};

	const int xStart = next.pixelsBefore();

	std::string txt;
	txt.reserve(20);
	while (true) {
		next.advanceOverSelf();
		if (!next.fitsRow()) return {};
		const char c = LookupBitPattern(OneToFourBitPattern<CHAR_LEN, CHAR_SUM>(next), CHARACTER_ENCODINGS, ALPHABET);
		if (c == 0) return {};
		if (c == '*') break;
		txt.push_back(c);
	}

	// at least one data character and the two check characters
	if (txt.size() < 3) return {};

	// The stop character is followed by a one module termination bar.
	next.count = CHAR_LEN + 1;
	if (!next.fitsRow()) return {};
	if (next[CHAR_LEN] > next.total(CHAR_LEN) / 4) return {};

	// Unless the symbol ends at the image border, it needs a quiet zone of 5 modules.
	if (!next.endsAtLastBar() && (!next.fitsRow(CHAR_LEN + 2) || next[CHAR_LEN + 1] < next.total() / 2)) return {};

	Error error;
	const bool checksumsOk = CheckChecksums(txt);
	txt.resize(txt.size() - 2); // the check characters are no data
	if (!checksumsOk) {
		error = ChecksumError();
	} else {
		txt = DecodeCode39AndCode93FullASCII(txt, "abcd");
		if (txt.empty()) error = FormatError("ASCII decoding of Code93 failed");
	}

	const int xStop = next.pixelsBefore() + next.total() - 1;
	return Result(txt, rowNumber, xStart, xStop, BarcodeFormat::Code93, {'G', '0'}, std::move(error));
}

} // namespace Symbra::OneD
