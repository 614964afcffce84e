/*
 * Converts text between UTF-8 and wide strings, and makes characters or bytes readable. Decoding
 * feeds one byte at a time through a state table; the lenient and the strict functions share that
 * loop and differ only in what they do when it does not finish in the accepting state. Escaping a
 * UTF-8 string decodes it, escapes the wide form and encodes the result again.
 */
#include "Utf.h"

#include <cstdint>
#include <cstdio>
#include <iterator>
#include <stdexcept>

namespace Symbra {

namespace {

// Table-driven UTF-8 decoder by Björn Höhrmann (MIT licence): 256 byte classes, followed by the
// state transitions indexed by state + class. State 0 accepts, state 12 rejects and is never left.
constexpr std::uint8_t UTF8_ACCEPT = 0;
constexpr std::uint8_t UTF8_REJECT = 12;

constexpr std::uint8_t UTF8_DFA[] = {
	// byte classes
	0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,   // 00..1F
	0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,   // 20..3F
	0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,   // 40..5F
	0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,   // 60..7F
	1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9,   // 80..9F
	7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7,   // A0..BF
	8, 8, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2,   // C0..DF
	10, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 4, 3, 3, 11, 6, 6, 6, 5, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, // E0..FF
	// state transitions
	0, 12, 24, 36, 60, 96, 84, 12, 12, 12, 48, 72,  // state 0
	12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, // state 12 (reject)
	12, 0, 12, 12, 12, 12, 12, 0, 12, 0, 12, 12,    // state 24
	12, 24, 12, 12, 12, 12, 12, 24, 12, 24, 12, 12, // state 36
	12, 12, 12, 12, 12, 12, 12, 24, 12, 12, 12, 12, // state 48
	12, 24, 12, 12, 12, 12, 12, 12, 12, 24, 12, 12, // state 60
	12, 12, 12, 12, 12, 12, 12, 36, 12, 36, 12, 12, // state 72
	12, 36, 12, 12, 12, 12, 12, 36, 12, 36, 12, 12, // state 84
	12, 36, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, // state 96
};

// Nine states of twelve classes. States are stored as multiples of 12, so the highest index used
// is 256 + 96 + 11 = 363, the last entry.
static_assert(std::size(UTF8_DFA) == 256 + 108);

// Pass UTF8_ACCEPT to start and then the previous result. `codep` holds a whole code point only
// when the result is UTF8_ACCEPT; before that it is partial.
inline std::uint8_t Utf8Decode(std::uint8_t state, std::uint32_t& codep, std::uint8_t byte)
{
	std::uint8_t type = UTF8_DFA[byte];
	// A lead byte's class doubles as the shift that masks off its length bits; later bytes add six
	// bits each. For E2 82 AC the class of E2 is 3, so `codep` goes 0x2, 0x82, 0x20AC while the
	// state goes 36, 24, 0.
	codep = state != UTF8_ACCEPT ? (byte & 0x3Fu) | (codep << 6) : (0xFFu >> type) & byte;
	return UTF8_DFA[256 + state + type];
}

// Decodes up to the first invalid sequence; `complete` tells whether the whole input was decoded.
template<typename CharT>
std::wstring FromUtf8Impl(std::basic_string_view<CharT> utf8, bool* complete = nullptr)
{
	// Counts the bytes that are not continuation bytes. Each decoded code point has exactly one,
	// so this is enough room even when decoding stops early.
	std::size_t count = 0;
	for (CharT c : utf8) count += (static_cast<std::uint8_t>(c) & 0xC0) != 0x80;

	std::wstring res;
	res.reserve(count);

	std::uint8_t state = UTF8_ACCEPT;
	std::uint32_t codep = 0;
	for (CharT c : utf8) {
		state = Utf8Decode(state, codep, static_cast<std::uint8_t>(c));
		if (state == UTF8_ACCEPT)
			res.push_back(static_cast<wchar_t>(codep));
		else if (state == UTF8_REJECT)
			break;
	}
	// Input that ends inside a sequence leaves a state that is neither accept nor reject, so this
	// test catches truncation too. Empty input counts as complete.
	if (complete) *complete = state == UTF8_ACCEPT;
	return res;
}

int Utf8Length(std::uint32_t c) { return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4; }

// Indexed by the code itself, so only values below 0x20 may be looked up.
constexpr const char* ASCII_CONTROL_NAMES[32] = {
	"NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL", "BS",  "HT", "LF",  "VT",  "FF", "CR", "SO", "SI",
	"DLE", "DC1", "DC2", "DC3", "DC4", "NAK", "SYN", "ETB", "CAN", "EM", "SUB", "ESC", "FS", "GS", "RS", "US",
};

// The tests build on each other: a range counts as graphical only because the exceptions below it
// have already returned. Keep their order when adding one.
bool IsGraphical(std::uint32_t c)
{
	if (c < 0x20 || c == 0x7F) return false;
	if (c < 0x7F) return true;
	if (c <= 0xA0) // C1 controls and the no-break space
		return false;
	if (c < 0x2000) return true;
	if (c == 0x2000 || c == 0x2007 || c == 0x2028 || c == 0x2029) // invisible spaces, line/paragraph separators
		return false;
	if (c >= 0xD800 && c <= 0xDFFF) // surrogates
		return false;
	if (c >= 0xFFF9 && c <= 0xFFFB) // interlinear annotation marks
		return false;
	if (c == 0xFFFD) // replacement character
		return false;
	if (c > 0x10FFFF) return false;
	// The mask ignores the plane and the lowest bit, so 0xFFFE, 0xFFFF and 0x1FFFF all match.
	if (c >= 0xFFFC && (c & 0xFFFE) == 0xFFFE) // non-characters U+xxFFFE / U+xxFFFF
		return false;
	return true;
}

} // namespace

std::wstring FromUtf8(std::string_view utf8) { return FromUtf8Impl(utf8); }

std::wstring FromUtf8(std::u8string_view utf8) { return FromUtf8Impl(utf8); }

std::wstring FromUtf8Strict(std::string_view utf8)
{
	bool complete = false;
	std::wstring res = FromUtf8Impl(utf8, &complete);
	if (!complete) throw std::invalid_argument("Unexpected charcode");
	return res;
}

std::string ToUtf8(std::wstring_view str)
{
	// Adds up the exact output size first, using the same length function as the switch below, so
	// the string does not grow while it is filled.
	std::size_t len = 0;
	for (wchar_t wc : str) len += Utf8Length(static_cast<std::uint32_t>(wc));

	std::string res;
	res.reserve(len);
	for (wchar_t wc : str) {
		auto c = static_cast<std::uint32_t>(wc);
		switch (Utf8Length(c)) {
		case 1:
			res += static_cast<char>(c);
			break;
		case 2:
			res += static_cast<char>(0xC0 | (c >> 6));
			res += static_cast<char>(0x80 | (c & 0x3F));
			break;
		case 3:
			res += static_cast<char>(0xE0 | (c >> 12));
			res += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
			res += static_cast<char>(0x80 | (c & 0x3F));
			break;
		default:
			// U+1F600 becomes F0 9F 98 80. Only bits 18 to 20 reach the lead byte.
			res += static_cast<char>(0xF0 | ((c >> 18) & 0x07));
			res += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
			res += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
			res += static_cast<char>(0x80 | (c & 0x3F));
			break;
		}
	}
	return res;
}

std::wstring EscapeNonGraphical(std::wstring_view str)
{
	std::wstring res;
	res.reserve(str.size());

	for (wchar_t wc : str) {
		auto c = static_cast<std::uint32_t>(wc);
		if (IsGraphical(c)) {
			// A literal '<' is graphical and passes unchanged, so escaped text cannot be turned
			// back without ambiguity.
			res += wc;
			continue;
		}
		// The longest form has eight hex digits: 12 characters and the terminator, which fit.
		char buf[16];
		if (c < 0x20)
			std::snprintf(buf, sizeof(buf), "<%s>", ASCII_CONTROL_NAMES[c]);
		else if (c == 0x7F)
			std::snprintf(buf, sizeof(buf), "<DEL>");
		else
			std::snprintf(buf, sizeof(buf), c < 0x100 ? "<U+%02X>" : "<U+%04X>", static_cast<unsigned>(c));
		for (const char* p = buf; *p; ++p) res += static_cast<wchar_t>(*p);
	}
	return res;
}

// Invalid UTF-8 ends the decoding, so what follows it is missing from the result, not escaped.
std::string EscapeNonGraphical(std::string_view utf8) { return ToUtf8(EscapeNonGraphical(FromUtf8(utf8))); }

std::string ToHex(const ByteArray& bytes)
{
	static constexpr char HEX[] = "0123456789ABCDEF";
	std::string res;
	// Without this return, the unsigned size below would wrap around for zero bytes. Two bytes
	// need 2 * 3 - 1 = 5 characters.
	if (bytes.empty()) return res;
	res.reserve(bytes.size() * 3 - 1);
	for (std::size_t i = 0; i < bytes.size(); ++i) {
		if (i > 0) res += ' ';
		res += HEX[bytes[i] >> 4];
		res += HEX[bytes[i] & 0x0F];
	}
	return res;
}

} // namespace Symbra
