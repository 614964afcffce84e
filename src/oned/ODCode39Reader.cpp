#include "ODCode39Reader.h"

#include "ErrorMacros.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace Symbra::OneD {

using namespace Code39;

namespace {

constexpr int CHAR_LEN = 9;
constexpr double QUIET_ZONE = 6.0;

// The narrow elements of the start/stop character '*' (bar, space, bar, bar, space, bar).
constexpr FixedPattern<9, 6, true> START_PATTERN = {0, 2, 3, 5, 7, 8};

// The second shift character maps the letters A-Z to these.
constexpr char SECOND_SHIFT_TABLE[] = {
	27,  28,   29,  30,  31,       // A-E
	';', '<',  '=', '>', '?',      // F-J
	'[', '\\', ']', '^', '_',      // K-O
	'{', '|',  '}', '~', 127,      // P-T
	0,   '@',  '`', 127, 127, 127, // U-Z
};
static_assert(std::size(SECOND_SHIFT_TABLE) == 26, "one entry per letter");

// What each shift character (by index) followed by `letter` stands for.
constexpr char ShiftedChar(int shift, char letter)
{
	switch (shift) {
	case 0:
		return static_cast<char>(letter - 64);
	case 1:
		return SECOND_SHIFT_TABLE[letter - 'A'];
	case 2:
		return static_cast<char>(letter - 32);
	default:
		return static_cast<char>(letter + 32);
	}
}

// The inverse: for every ASCII character the shift index and letter that stand for it (the first pair where
// several do, as for 127).
struct ShiftPair {
	int shift = -1;
	char letter = 0;
};

constexpr std::array<ShiftPair, 128> SHIFT_PAIRS = [] {
	std::array<ShiftPair, 128> res{};
	for (int shift = 0; shift < 4; ++shift)
		for (char letter = 'A'; letter <= 'Z'; ++letter) {
			auto& pair = res[static_cast<unsigned char>(ShiftedChar(shift, letter))];
			if (pair.shift < 0) pair = {shift, letter};
		}
	return res;
}();
static_assert(
	[] {
		for (int c = 0; c < 128; ++c)
			if (SHIFT_PAIRS[c].shift < 0 && c != ' ' && !(c >= 'A' && c <= 'Z')) return false;
		return true;
	}(),
	"every ASCII character other than space and A-Z has a shifted form");

// The characters that both symbologies write as themselves, except where one is a shift character.
constexpr bool IsPlain(char c, const char shifts[4])
{
	if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || c == '-' || c == '.' || c == ' ') return true;
	return std::string_view("$%/+").find(c) != std::string_view::npos && std::find(shifts, shifts + 4, c) == shifts + 4;
}

} // namespace

std::string DecodeCode39AndCode93FullASCII(std::string encoded, const char shifts[4])
{
	auto out = encoded.begin();
	for (auto in = encoded.cbegin(); in != encoded.cend(); ++in) {
		const char c = *in;
		const auto shift = std::find(shifts, shifts + 4, c) - shifts;
		if (shift == 4) {
			*out++ = c;
			continue;
		}
		if (++in == encoded.cend()) return {};
		const char next = *in;
		if (next < 'A' || next > 'Z') return {};
		*out++ = ShiftedChar(static_cast<int>(shift), next);
	}
	encoded.erase(out, encoded.end());
	return encoded;
}

std::optional<std::string> EncodeCode39AndCode93FullASCII(std::wstring_view text, const char shifts[4],
														  wchar_t* unencodable)
{
	std::string res;
	res.reserve(2 * text.size());
	for (wchar_t c : text) {
		if (static_cast<uint32_t>(c) > 127) { // wchar_t may be signed or unsigned
			if (unencodable) *unencodable = c;
			return std::nullopt;
		}
		const char ch = static_cast<char>(c);
		if (IsPlain(ch, shifts)) {
			res += ch;
		} else {
			const ShiftPair pair = SHIFT_PAIRS[static_cast<unsigned char>(ch)];
			res += shifts[pair.shift];
			res += pair.letter;
		}
	}
	return res;
}

Result Code39Reader::decodePattern(int rowNumber, PatternView& next, std::unique_ptr<DecodingState>&) const
{
	// start, at least one data character and stop; with a check character one more
	const int minCharCount = _opts.checkCode39Digit() ? 4 : 3;

	next = FindLeftGuard(next, minCharCount * CHAR_LEN, START_PATTERN, QUIET_ZONE);
	if (!next.isValid()) return {};
	if (LookupBitPattern(NarrowWideBitPattern(next), CHARACTER_ENCODINGS, ALPHABET) != '*') return {};

	const int xStart = next.pixelsBefore();
	const int maxGap = next.total() / 2; // between characters at most half a character

	std::string txt;
	txt.reserve(20);
	while (true) {
		// the inter-character gap, then the next character
		next.advance(CHAR_LEN);
		if (!next.fitsRow(1 + CHAR_LEN) || next[0] > maxGap) return {};
		next.advance(1);
		const char c = LookupBitPattern(NarrowWideBitPattern(next), CHARACTER_ENCODINGS, ALPHABET);
		if (c == 0) return {};
		if (c == '*') break;
		txt.push_back(c);
	}

	if (static_cast<int>(txt.size()) < minCharCount - 2) return {};

	// Unless the stop character touches the image border, it needs a quiet zone of half its width.
	if (!next.endsAtLastBar() && (!next.fitsRow(CHAR_LEN + 1) || next[CHAR_LEN] < next.total() / 2)) return {};

	// The last character is a check character if it is the mod-43 sum of the others.
	const char check = txt.back();
	txt.pop_back();
	int sum = 0;
	for (char c : txt) {
		const char* pos = std::find(ALPHABET, ALPHABET + 43, c);
		sum += pos == ALPHABET + 43 ? -1 : static_cast<int>(pos - ALPHABET);
	}
	const bool hasValidCheckDigit = sum >= 0 ? check == ALPHABET[sum % 43] : false;
	if (!hasValidCheckDigit) txt.push_back(check);

	bool fullAsciiApplied = false;
	if (_opts.code39FullAscii() && txt.find_first_of("$%/+") != std::string::npos) {
		auto decoded = DecodeCode39AndCode93FullASCII(txt, "$%/+");
		if (!decoded.empty()) {
			txt = std::move(decoded);
			fullAsciiApplied = true;
		}
	}

	if (hasValidCheckDigit) txt.push_back(check);

	Error error = !hasValidCheckDigit && _opts.checkCode39Digit() ? ChecksumError() : Error();

	const SymbologyIdentifier si = {'A', "0145"[2 * fullAsciiApplied + hasValidCheckDigit]};
	const int xStop = next.pixelsBefore() + next.total() - 1;
	return Result(txt, rowNumber, xStart, xStop, BarcodeFormat::Code39, si, std::move(error));
}

} // namespace Symbra::OneD
