#include "datamatrix/DMHighLevelEncoder.h"

#include "ECI.h"
#include "TextEncoder.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <stdexcept>
#include <string_view>
#include <utility>

namespace Symbra::DataMatrix {

namespace {

enum Mode : int { ASCII = 0, C40 = 1, TEXT = 2, X12 = 3, EDIFACT = 4, BASE256 = 5 };

constexpr int PAD = 129;
constexpr int UPPER_SHIFT = 235;
constexpr int FNC1 = 232;
constexpr int ECI_DESIGNATOR = 241;
constexpr int MACRO_05 = 236;
constexpr int MACRO_06 = 237;
constexpr int UNLATCH = 254;
constexpr int X12_UNLATCH = 254;
constexpr int EDIFACT_UNLATCH = 31;
constexpr int GS = 0x1D;

constexpr std::array<int, 6> LATCH = {0, 230, 239, 238, 240, 231};

bool IsDigit(int c) { return c >= '0' && c <= '9'; }
bool IsExtended(int c) { return c >= 128; }
bool IsNativeC40(int c) { return c == ' ' || IsDigit(c) || (c >= 'A' && c <= 'Z'); }
bool IsNativeText(int c) { return c == ' ' || IsDigit(c) || (c >= 'a' && c <= 'z'); }
bool IsX12TermSep(int c) { return c == '\r' || c == '*' || c == '>'; }
bool IsNativeX12(int c) { return IsX12TermSep(c) || IsNativeC40(c); }
bool IsNativeEDIFACT(int c) { return c >= ' ' && c <= '^'; }

int ByteAt(std::string_view msg, int i) { return static_cast<uint8_t>(msg[i]); }

// The ceilings of the counts, their minimum and which modes reach it; returns how many do.
int FindMinimums(const std::array<float, 6>& counts, std::array<int, 6>& ints, int& min, std::array<bool, 6>& mins)
{
	min = INT_MAX;
	for (int i = 0; i < 6; ++i) {
		ints[i] = static_cast<int>(std::ceil(counts[i]));
		min = std::min(min, ints[i]);
	}
	int minCount = 0;
	for (int i = 0; i < 6; ++i) {
		mins[i] = ints[i] == min;
		minCount += mins[i];
	}
	return minCount;
}

// ISO/IEC 16022 Annex P: the mode to continue with from startpos on, given the current mode. The counts
// are single-precision floats on purpose: the mode choice depends on their exact rounding.
int LookAheadTest(std::string_view msg, int startpos, int currentMode)
{
	const int size = static_cast<int>(msg.size());
	if (startpos >= size) return currentMode;

	std::array<float, 6> counts;
	if (currentMode == ASCII) {
		counts = {0, 1, 1, 1, 1, 1.25f};
	} else {
		counts = {1, 2, 2, 2, 2, 2.25f};
		counts[currentMode] = 0;
	}

	std::array<int, 6> ints;
	std::array<bool, 6> mins;
	int min;
	int charsProcessed = 0;
	while (true) {
		if (startpos + charsProcessed == size) {
			const int minCount = FindMinimums(counts, ints, min, mins);
			if (ints[ASCII] == min) return ASCII;
			if (minCount == 1) {
				if (mins[BASE256]) return BASE256;
				if (mins[EDIFACT]) return EDIFACT;
				if (mins[TEXT]) return TEXT;
				if (mins[X12]) return X12;
			}
			return C40;
		}

		const int c = ByteAt(msg, startpos + charsProcessed);
		++charsProcessed;

		// ASCII
		if (IsDigit(c)) {
			counts[ASCII] += 0.5f;
		} else {
			counts[ASCII] = std::ceil(counts[ASCII]);
			counts[ASCII] += IsExtended(c) ? 2.f : 1.f;
		}

		// C40
		if (IsNativeC40(c))
			counts[C40] += 2.0f / 3.0f;
		else if (IsExtended(c))
			counts[C40] += 8.0f / 3.0f;
		else
			counts[C40] += 4.0f / 3.0f;

		// Text
		if (IsNativeText(c))
			counts[TEXT] += 2.0f / 3.0f;
		else if (IsExtended(c))
			counts[TEXT] += 8.0f / 3.0f;
		else
			counts[TEXT] += 4.0f / 3.0f;

		// X12
		if (IsNativeX12(c))
			counts[X12] += 2.0f / 3.0f;
		else if (IsExtended(c))
			counts[X12] += 13.0f / 3.0f;
		else
			counts[X12] += 10.0f / 3.0f;

		// EDIFACT
		if (IsNativeEDIFACT(c))
			counts[EDIFACT] += 3.0f / 4.0f;
		else if (IsExtended(c))
			counts[EDIFACT] += 17.0f / 4.0f;
		else
			counts[EDIFACT] += 13.0f / 4.0f;

		// Base 256
		counts[BASE256] += 1.f;

		if (charsProcessed >= 4) {
			const int minCount = FindMinimums(counts, ints, min, mins);
			if (ints[ASCII] < ints[BASE256] && ints[ASCII] < ints[C40] && ints[ASCII] < ints[TEXT] &&
				ints[ASCII] < ints[X12] && ints[ASCII] < ints[EDIFACT])
				return ASCII;
			if (ints[BASE256] < ints[ASCII] || !(mins[C40] || mins[TEXT] || mins[X12] || mins[EDIFACT])) return BASE256;
			if (minCount == 1 && mins[EDIFACT]) return EDIFACT;
			if (minCount == 1 && mins[TEXT]) return TEXT;
			if (minCount == 1 && mins[X12]) return X12;
			if (ints[C40] + 1 < ints[ASCII] && ints[C40] + 1 < ints[BASE256] && ints[C40] + 1 < ints[EDIFACT] &&
				ints[C40] + 1 < ints[TEXT]) {
				if (ints[C40] < ints[X12]) return C40;
				if (ints[C40] == ints[X12]) {
					for (int p = startpos + charsProcessed + 1; p < size; ++p) {
						const int tc = ByteAt(msg, p);
						if (IsX12TermSep(tc)) return X12;
						if (!IsNativeX12(tc)) break;
					}
					return C40;
				}
			}
		}
	}
}

std::string IllegalCharacter(int c)
{
	char buf[8];
	std::snprintf(buf, sizeof(buf), "0x%02x", c & 0xff);
	return std::string("Illegal character: ") + buf;
}

// Appends the C40 (text = false) or Text (text = true) values of byte c; returns how many.
int EncodeC40Value(int c, bool text, std::string& sb)
{
	auto put = [&](int v) { sb.push_back(static_cast<char>(v)); };
	if (c == ' ') {
		put(3);
		return 1;
	}
	if (IsDigit(c)) {
		put(c - 48 + 4);
		return 1;
	}
	if (!text && c >= 'A' && c <= 'Z') {
		put(c - 65 + 14);
		return 1;
	}
	if (text && c >= 'a' && c <= 'z') {
		put(c - 97 + 14);
		return 1;
	}
	if (c < ' ') {
		put(0); // Shift 1
		put(c);
		return 2;
	}
	if (c <= '/') {
		put(1); // Shift 2
		put(c - 33);
		return 2;
	}
	if (c <= '@') {
		put(1);
		put(c - 58 + 15);
		return 2;
	}
	if (c <= '_' && (!text || c >= '[')) {
		// C40: '[' .. '_' (the upper-case letters are basic); Text: the same range
		put(1);
		put(c - 91 + 22);
		return 2;
	}
	if (text) {
		if (c == '`') {
			put(2); // Shift 3
			put(0);
			return 2;
		}
		if (c >= 'A' && c <= 'Z') {
			put(2);
			put(c - 65 + 1);
			return 2;
		}
	}
	if (c <= 127) {
		put(2); // Shift 3
		put(c - 96);
		return 2;
	}
	put(1); // Shift 2, upper shift
	put(30);
	return 2 + EncodeC40Value(c - 128, text, sb);
}

// Two values per codeword pair for each complete triplet at the front of the buffer.
void WriteNextTriplet(EncoderContext& ctx, std::string& buffer)
{
	const int v = 1600 * static_cast<uint8_t>(buffer[0]) + 40 * static_cast<uint8_t>(buffer[1]) +
				  static_cast<uint8_t>(buffer[2]) + 1;
	ctx.write(v / 256);
	ctx.write(v % 256);
	buffer.erase(0, 3);
}

void EncodeAsciiStep(EncoderContext& ctx, bool gs1)
{
	const std::string_view msg = ctx.message;
	const int size = static_cast<int>(msg.size());
	if (ctx.pos + 1 < size && IsDigit(ByteAt(msg, ctx.pos)) && IsDigit(ByteAt(msg, ctx.pos + 1))) {
		ctx.write((ByteAt(msg, ctx.pos) - '0') * 10 + (ByteAt(msg, ctx.pos + 1) - '0') + 130);
		ctx.pos += 2;
		return;
	}
	const int newMode = LookAheadTest(msg, ctx.pos, ASCII);
	if (newMode != ASCII) {
		ctx.write(LATCH[newMode]);
		ctx.newEncoding = newMode;
		return;
	}
	const int c = ctx.currentChar();
	if (IsExtended(c)) {
		ctx.write(UPPER_SHIFT);
		ctx.write(c - 127);
	} else if (gs1 && c == GS) {
		ctx.write(FNC1);
	} else {
		ctx.write(c + 1);
	}
	ctx.pos++;
}

// The ASCII codewords the rest of the data needs: one per digit pair, two per byte from 128 on, else one.
// An unlatch may only be left out when these fit the symbol's last codewords.
int AsciiCodewordsLeft(const EncoderContext& ctx)
{
	const int end = static_cast<int>(ctx.message.size()) - ctx.skipAtEnd;
	int n = 0;
	for (int i = ctx.pos; i < end;) {
		const int c = ByteAt(ctx.message, i);
		const bool pair = IsDigit(c) && i + 1 < end && IsDigit(ByteAt(ctx.message, i + 1));
		n += IsExtended(c) ? 2 : 1;
		i += pair ? 2 : 1;
	}
	return n;
}

void HandleC40EOD(EncoderContext& ctx, std::string& buffer)
{
	const int unwritten = static_cast<int>(buffer.size() / 3) * 2;
	const int rest = static_cast<int>(buffer.size() % 3);
	const int cur = ctx.codewordCount() + unwritten;
	const int available = ctx.updateSymbolInfo(cur).dataCodewords - cur;

	if (rest == 2) {
		buffer.push_back('\0'); // Shift 1 as filler
		while (buffer.size() >= 3) WriteNextTriplet(ctx, buffer);
		if (ctx.hasMoreCharacters()) ctx.write(UNLATCH);
	} else if (available == 1 && rest == 1) {
		while (buffer.size() >= 3) WriteNextTriplet(ctx, buffer);
		if (ctx.hasMoreCharacters()) ctx.write(UNLATCH);
		// The last character is encoded again in ASCII, in the symbol's last codeword.
		ctx.pos--;
	} else if (rest == 0) {
		while (buffer.size() >= 3) WriteNextTriplet(ctx, buffer);
		if (available > 0 || ctx.hasMoreCharacters()) ctx.write(UNLATCH);
	} else {
		throw std::logic_error("Unexpected case. Please report!");
	}
	ctx.newEncoding = ASCII;
}

void EncodeC40Run(EncoderContext& ctx, int mode)
{
	const bool text = mode == TEXT;
	std::string buffer;
	while (ctx.hasMoreCharacters()) {
		const int c = ctx.currentChar();
		ctx.pos++;
		int lastCharSize = EncodeC40Value(c, text, buffer);

		const int unwritten = static_cast<int>(buffer.size() / 3) * 2;
		const int cur = ctx.codewordCount() + unwritten;
		const int available = ctx.updateSymbolInfo(cur).dataCodewords - cur;

		if (!ctx.hasMoreCharacters()) {
			// Give characters back until the values end the symbol in a way C40/Text can express.
			auto backtrack = [&]() {
				buffer.resize(buffer.size() - lastCharSize);
				ctx.pos--;
				std::string scratch;
				lastCharSize = EncodeC40Value(ctx.currentChar(), text, scratch);
				ctx.resetSymbolInfo();
			};
			if (buffer.size() % 3 == 2 && available != 2) backtrack();
			while (buffer.size() % 3 == 1 && (lastCharSize > 3 || available != 1)) backtrack();
			break;
		}
		if (buffer.size() % 3 == 0 && LookAheadTest(ctx.message, ctx.pos, mode) != mode) {
			ctx.newEncoding = ASCII;
			break;
		}
	}
	HandleC40EOD(ctx, buffer);
}

int X12Value(int c)
{
	switch (c) {
	case '\r':
		return 0;
	case '*':
		return 1;
	case '>':
		return 2;
	case ' ':
		return 3;
	}
	if (IsDigit(c)) return c - 48 + 4;
	if (c >= 'A' && c <= 'Z') return c - 65 + 14;
	throw std::invalid_argument(IllegalCharacter(c));
}

void EncodeX12Run(EncoderContext& ctx)
{
	std::string buffer;
	// The look-ahead judges X12 cheapest over a stretch that may still hold a character X12 cannot
	// encode; the run ends before it (with an explicit unlatch) instead of failing on a valid text.
	bool illegalNext = false;
	while (ctx.hasMoreCharacters()) {
		const int c = ctx.currentChar();
		if (!IsNativeX12(c)) {
			illegalNext = true;
			ctx.newEncoding = ASCII;
			break;
		}
		ctx.pos++;
		buffer.push_back(static_cast<char>(X12Value(c)));
		if (buffer.size() % 3 == 0) {
			WriteNextTriplet(ctx, buffer);
			if (LookAheadTest(ctx.message, ctx.pos, X12) != X12) {
				ctx.newEncoding = ASCII;
				break;
			}
		}
	}

	// End of data: an incomplete triplet goes back to ASCII.
	const int available = ctx.updateSymbolInfo().dataCodewords - ctx.codewordCount();
	ctx.pos -= static_cast<int>(buffer.size());
	const int remaining = ctx.remainingCharacters();
	if (illegalNext || remaining > 1 || available > 1 || remaining != available || AsciiCodewordsLeft(ctx) > available)
		ctx.write(X12_UNLATCH);
	if (ctx.newEncoding < 0) ctx.newEncoding = ASCII;
}

int EdifactValue(int c)
{
	if (c >= ' ' && c <= '?') return c;
	if (c >= '@' && c <= '^') return c - 64;
	throw std::invalid_argument(IllegalCharacter(c));
}

// Packs 1 to 4 six-bit values into 1 to 3 codewords.
std::string EdifactCodewords(std::string_view buffer)
{
	const int len = static_cast<int>(buffer.size());
	if (len == 0) throw std::invalid_argument("buffer must not be empty");
	auto at = [&](int i) { return i < len ? static_cast<uint8_t>(buffer[i]) : 0; };
	const int v = (at(0) << 18) + (at(1) << 12) + (at(2) << 6) + at(3);
	std::string res;
	res.push_back(static_cast<char>((v >> 16) & 255));
	if (len >= 2) res.push_back(static_cast<char>((v >> 8) & 255));
	if (len >= 3) res.push_back(static_cast<char>(v & 255));
	return res;
}

void HandleEdifactEOD(EncoderContext& ctx, std::string_view buffer, bool illegalNext)
{
	const int count = static_cast<int>(buffer.size());
	if (count == 1 && !illegalNext) {
		// Only the unlatch is left: when at most two codewords remain, the rest is encoded in ASCII
		// without it.
		int available = ctx.updateSymbolInfo().dataCodewords - ctx.codewordCount();
		const int remaining = ctx.remainingCharacters();
		if (remaining > available)
			available = ctx.updateSymbolInfo(ctx.codewordCount() + 1).dataCodewords - ctx.codewordCount();
		if (remaining <= available && available <= 2 && AsciiCodewordsLeft(ctx) <= available) return;
	}
	if (count > 4) throw std::invalid_argument("Count must not exceed 4");

	const int restChars = count - 1;
	const std::string encoded = EdifactCodewords(buffer);
	if (restChars <= 2) {
		if (ctx.updateSymbolInfo(ctx.codewordCount() + restChars).dataCodewords - ctx.codewordCount() > 2) {
			ctx.updateSymbolInfo(ctx.codewordCount() + static_cast<int>(encoded.size()));
		} else if (!ctx.hasMoreCharacters()) {
			// The last one or two characters fit the symbol's end better in ASCII.
			ctx.resetSymbolInfo();
			ctx.pos -= restChars;
			ctx.newEncoding = ASCII;
			return;
		}
	}
	for (char cw : encoded) ctx.write(static_cast<uint8_t>(cw));
	ctx.newEncoding = ASCII;
}

void EncodeEdifactRun(EncoderContext& ctx)
{
	std::string buffer;
	// As in X12: a character EDIFACT cannot encode ends the run with an explicit unlatch.
	bool illegalNext = false;
	while (ctx.hasMoreCharacters()) {
		if (!IsNativeEDIFACT(ctx.currentChar())) {
			illegalNext = true;
			ctx.newEncoding = ASCII;
			break;
		}
		buffer.push_back(static_cast<char>(EdifactValue(ctx.currentChar())));
		ctx.pos++;
		if (buffer.size() >= 4) {
			for (char cw : EdifactCodewords(std::string_view(buffer).substr(0, 4))) ctx.write(static_cast<uint8_t>(cw));
			buffer.erase(0, 4);
			if (LookAheadTest(ctx.message, ctx.pos, EDIFACT) != EDIFACT) {
				ctx.newEncoding = ASCII;
				break;
			}
		}
	}
	buffer.push_back(static_cast<char>(EDIFACT_UNLATCH));
	HandleEdifactEOD(ctx, buffer, illegalNext);
}

int Randomize255(int value, int position) { return (value + ((149 * position) % 255) + 1) % 256; }

void EncodeBase256Run(EncoderContext& ctx)
{
	std::string buffer(1, '\0'); // length field placeholder
	while (ctx.hasMoreCharacters()) {
		buffer.push_back(static_cast<char>(ctx.currentChar()));
		ctx.pos++;
		if (LookAheadTest(ctx.message, ctx.pos, BASE256) != BASE256) {
			ctx.newEncoding = ASCII;
			break;
		}
	}
	const int dataCount = static_cast<int>(buffer.size()) - 1;
	const int cur = ctx.codewordCount() + static_cast<int>(buffer.size());
	// A field that runs to the end of the symbol keeps length 0.
	if (cur < ctx.updateSymbolInfo(cur).dataCodewords || ctx.hasMoreCharacters()) {
		if (dataCount <= 249) {
			buffer[0] = static_cast<char>(dataCount);
		} else if (dataCount <= 1555) {
			buffer[0] = static_cast<char>(dataCount / 250 + 249);
			buffer.insert(1, 1, static_cast<char>(dataCount % 250));
		} else {
			throw std::invalid_argument("Message length not in valid ranges: " + std::to_string(dataCount));
		}
	}
	for (char b : buffer) ctx.write(Randomize255(static_cast<uint8_t>(b), ctx.codewordCount() + 1));
}

void WriteEci(EncoderContext& ctx, int eci)
{
	ctx.write(ECI_DESIGNATOR);
	if (eci < 127) {
		ctx.write(eci + 1);
	} else if (eci < 16383) {
		ctx.write((eci - 127) / 254 + 128);
		ctx.write((eci - 127) % 254 + 1);
	} else {
		ctx.write((eci - 16383) / 64516 + 192);
		ctx.write((eci - 16383) / 254 % 254 + 1);
		ctx.write((eci - 16383) % 254 + 1);
	}
}

bool HasMacroFrame(std::string_view msg, char kind)
{
	static constexpr std::string_view HEADER = "[)>\x1E"
											   "0";
	return msg.size() > 7 && msg.substr(0, 5) == HEADER && msg[5] == kind && msg[6] == '\x1D' &&
		   msg.substr(msg.size() - 2) == "\x1E\x04";
}

// Without a declared encoding every code point up to U+00FF is taken as the byte of that value, so binary
// data (C1 controls 0x80..0x9F included, which the ISO-8859-1 converter refuses) can be written.
std::string ToBytes(const std::wstring& text, CharacterSet encoding)
{
	if (encoding == CharacterSet::Unknown) {
		if (std::all_of(text.begin(), text.end(), [](wchar_t c) { return static_cast<uint32_t>(c) <= 0xFF; }))
			return std::string(text.begin(), text.end());
		encoding = CharacterSet::ISO8859_1;
	}
	return TextEncoder::FromUnicode(text, encoding);
}

// A message no symbol can hold is refused before it is encoded: a codeword holds at most two bytes (a digit
// pair), and a macro header and trailer (9 bytes) go into one codeword, so `msg` needs at least the count
// below, which is reported in the message.
void RefuseOversized(std::string_view msg, bool gs1)
{
	static const int maxDataCodewords =
		std::max_element(std::begin(SYMBOL_SIZES), std::end(SYMBOL_SIZES), [](const auto& a, const auto& b) {
			return a.dataCodewords < b.dataCodewords;
		})->dataCodewords;
	if (msg.size() <= 2 * static_cast<size_t>(maxDataCodewords)) return;
	const bool macro = !gs1 && (HasMacroFrame(msg, '5') || HasMacroFrame(msg, '6'));
	const size_t atLeast = macro ? 1 + (msg.size() - 9 + 1) / 2 : (msg.size() + 1) / 2;
	if (atLeast <= static_cast<size_t>(maxDataCodewords)) return;
	throw std::invalid_argument("Can't find a symbol arrangement that matches the message. Data codewords: " +
								std::to_string(atLeast));
}

} // namespace

EncoderContext::EncoderContext(std::string&& msg)
	: message(std::move(msg))
{
	codewords.reserve(message.size());
}

int EncoderContext::currentChar() const { return static_cast<uint8_t>(message.at(pos)); }

int EncoderContext::nextChar() const { return static_cast<uint8_t>(message.at(pos + 1)); }

const SymbolInfo& EncoderContext::updateSymbolInfo(int len)
{
	if (symbolInfo == nullptr || len > symbolInfo->dataCodewords) {
		symbolInfo = SymbolInfo::Lookup(len, shape, minWidth, minHeight, maxWidth, maxHeight);
		if (symbolInfo == nullptr)
			throw std::invalid_argument("Can't find a symbol arrangement that matches the message. Data codewords: " +
										std::to_string(len));
	}
	return *symbolInfo;
}

ByteArray Encode(const std::wstring& text, CharacterSet encoding, SymbolShape shape, int minWidth, int minHeight,
				 int maxWidth, int maxHeight, bool gs1)
{
	EncoderContext ctx(ToBytes(text, encoding));
	RefuseOversized(ctx.message, gs1);
	ctx.shape = shape;
	ctx.minWidth = minWidth;
	ctx.minHeight = minHeight;
	ctx.maxWidth = maxWidth;
	ctx.maxHeight = maxHeight;

	if (gs1) {
		ctx.write(FNC1);
	} else if (HasMacroFrame(ctx.message, '5') || HasMacroFrame(ctx.message, '6')) {
		// The header and trailer bytes are implied by the macro codeword.
		ctx.write(ctx.message[5] == '5' ? MACRO_05 : MACRO_06);
		ctx.skipAtEnd = 2;
		ctx.pos = 7;
	}
	if (encoding != CharacterSet::Unknown) {
		const int eci = ToInt(ToECI(encoding));
		if (eci >= 0) WriteEci(ctx, eci);
	}

	int mode = ASCII;
	while (ctx.hasMoreCharacters()) {
		switch (mode) {
		case ASCII:
			EncodeAsciiStep(ctx, gs1);
			break;
		case C40:
		case TEXT:
			EncodeC40Run(ctx, mode);
			break;
		case X12:
			EncodeX12Run(ctx);
			break;
		case EDIFACT:
			EncodeEdifactRun(ctx);
			break;
		default:
			EncodeBase256Run(ctx);
			break;
		}
		if (ctx.newEncoding >= 0) {
			mode = ctx.newEncoding;
			ctx.newEncoding = -1;
		}
	}

	const int capacity = ctx.updateSymbolInfo().dataCodewords;
	if (ctx.codewordCount() < capacity && (mode == C40 || mode == TEXT || mode == X12)) ctx.write(UNLATCH);
	if (ctx.codewordCount() < capacity) ctx.write(PAD);
	while (ctx.codewordCount() < capacity) {
		// Pseudo-random pad for the 1-based position p.
		const int r = (149 * (ctx.codewordCount() + 1)) % 253;
		ctx.write(r <= 124 ? 130 + r : r - 124);
	}
	return std::move(ctx.codewords);
}

ByteArray Encode(const std::wstring& text)
{
	return Encode(text, CharacterSet::Unknown, SymbolShape::Any, -1, -1, -1, -1);
}

} // namespace Symbra::DataMatrix
