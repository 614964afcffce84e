#include "ODCodabarReader.h"

#include <string>

namespace Symbra::OneD {

using namespace Codabar;

namespace {

constexpr int CHAR_LEN = 7;
// start, two data characters, stop
constexpr int MIN_PATTERN_SIZE = 4 * CHAR_LEN;

constexpr int START_END_ENCODINGS[] = {0x01A, 0x029, 0x00B, 0x00E}; // A B C D

bool IsStartOrStop(char c) { return c >= 'A' && c <= 'D'; }

} // namespace

bool CodabarReader::IsLeftGuard(const PatternView& view, int spaceInPixel)
{
	// The quiet zone must be wider than half the start character.
	if (spaceInPixel <= view.total() / 2) return false;
	const int pattern = NarrowWideBitPattern(view);
	for (int e : START_END_ENCODINGS)
		if (pattern == e) return true;
	return false;
}

Result CodabarReader::decodePattern(int rowNumber, PatternView& next, std::unique_ptr<DecodingState>&) const
{
	next = FindLeftGuard<CHAR_LEN>(next, MIN_PATTERN_SIZE, IsLeftGuard);
	if (!next.isValid()) return {};

	const int xStart = next.pixelsBefore();
	const int maxGap = next.total() / 2; // between characters at most half a character

	std::string txt;
	txt.reserve(20);
	txt.push_back(LookupBitPattern(NarrowWideBitPattern(next), CHARACTER_ENCODINGS, ALPHABET));
	if (!IsStartOrStop(txt.back())) return {};

	do {
		// the inter-character gap, then the next character
		next.advance(CHAR_LEN);
		if (!next.fitsRow(1 + CHAR_LEN) || next[0] > maxGap) return {};
		next.advance(1);
		const char c = LookupBitPattern(NarrowWideBitPattern(next), CHARACTER_ENCODINGS, ALPHABET);
		if (c == 0) return {};
		txt.push_back(c);
	} while (!IsStartOrStop(txt.back()));

	// start, at least two data characters, stop
	if (txt.size() <= 3) return {};

	// Unless the stop character touches the image border, it needs a quiet zone of half its width.
	if (!next.endsAtLastBar() && (!next.fitsRow(CHAR_LEN + 1) || next[CHAR_LEN] < next.total() / 2)) return {};

	if (!_opts.keepCodabarStartStop()) txt = txt.substr(1, txt.size() - 2);

	const int xStop = next.pixelsBefore() + next.total() - 1;
	return Result(txt, rowNumber, xStart, xStop, BarcodeFormat::Codabar, {'F', '0'});
}

} // namespace Symbra::OneD
