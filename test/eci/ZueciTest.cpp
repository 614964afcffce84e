/*
 * Checks conversion between the bytes of an ECI character set and UTF-8, in both directions. The
 * tests go through two wrappers that first ask for the output length, then allocate a buffer and
 * convert into it, so the length functions are tested along with the converters. When decoding,
 * the reported length must be exact; when encoding, it is only an upper bound. Table rows pin down
 * single conversions, including replacement and skipping of bad input, while the round-trip test
 * sweeps the code ranges and compares the two directions with each other. Argument, unknown-ECI
 * and length-bound tests call the functions directly, because the wrappers would hide the details
 * they look at.
 */
#include "eci/zueci.h"
#include "Utf.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

// The ECI numbers that the loops below expect to be supported. A number added here must not also
// stand in the list of UnknownEcisAreRejected, which probes the gaps (14, 19) and the neighbours
// of the ranges.
const int ALL_ECIS[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 15, 16, 17,  18,
						20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 170, 899};

// The pointer borrows the string's storage, so it is valid only while `s` lives and is not
// modified. The length has to be passed separately, since the data may contain zero bytes.
const unsigned char* U(const std::string& s) { return reinterpret_cast<const unsigned char*>(s.data()); }

// Result of both wrappers: `text` is UTF-8 after Decode and the ECI's bytes after Encode. It is
// empty when `status` is ZUECI_ERROR or above; lower values count as success, with 1 meaning that
// something was replaced.
struct Decoded {
	int status;
	std::string text;
};

// Decodes with the length function first, checking that both agree.
Decoded Decode(int eci, const std::string& in, unsigned repl = 0, unsigned flags = 0)
{
	// No valid length is negative, so -1 shows up if the call reports success without setting the
	// length.
	int len = -1;
	int status = zueci_dest_len_utf8(eci, U(in), int(in.size()), repl, flags, &len);
	if (status >= ZUECI_ERROR) return {status, {}};
	// The converter takes no buffer capacity, so this size is the only thing that keeps its writes
	// in bounds.
	std::string out(len, '\0');
	int written = -1;
	int status2 = zueci_eci_to_utf8(eci, U(in), int(in.size()), repl, flags,
									reinterpret_cast<unsigned char*>(out.data()), &written);
	// Both passes must reach the same verdict: if the length pass reports 1 for a replaced byte,
	// the conversion has to report 1 too.
	EXPECT_EQ(status2, status);
	EXPECT_EQ(written, len);
	return {status, out};
}

// Unlike in Decode, the length call gives just an upper bound and may accept input that the
// conversion then refuses, so the final status comes from the second call. For "a\xC3\xA9" in ECI
// 3 the bound is 3, but 2 bytes are written.
Decoded Encode(int eci, const std::string& in)
{
	int len = -1;
	int status = zueci_dest_len_eci(eci, U(in), int(in.size()), &len);
	if (status >= ZUECI_ERROR) return {status, {}};
	std::string out(len, '\0');
	int written = -1;
	status = zueci_utf8_to_eci(eci, U(in), int(in.size()), reinterpret_cast<unsigned char*>(out.data()), &written);
	if (status >= ZUECI_ERROR) return {status, {}};
	EXPECT_LE(written, len);
	// Cuts off the unused tail of the bound; otherwise comparisons with the expected bytes would
	// see trailing zeros.
	out.resize(written);
	return {status, out};
}

// The code point becomes a single wide character, so it must fit in one wchar_t. Callers do not
// pass surrogates, which have no valid UTF-8 form.
std::string Utf8(uint32_t cp) { return Symbra::ToUtf8(std::wstring(1, static_cast<wchar_t>(cp))); }

// UTF-8 form of U+FFFD, the expected output wherever a row passes 0xFFFD as replacement. It must
// stay defined above DECODE_CASES, whose initialisers read it: globals in one source file are
// initialised in order of definition.
const std::string FFFD = "\xEF\xBF\xBD";

TEST(ZueciTest, EmptySourceSucceedsForEveryEci)
{
	// The arrays supply non-null pointers, so the zero length is the one unusual argument.
	const unsigned char empty[1] = {0};
	unsigned char dest[1];
	for (int eci : ALL_ECIS) {
		int len = -1;
		EXPECT_EQ(zueci_dest_len_utf8(eci, empty, 0, 0, 0, &len), 0) << eci;
		EXPECT_EQ(len, 0) << eci;
		// Reset before each call, or the 0 left by the previous one would satisfy the check even
		// if this call set nothing.
		len = -1;
		// Passes a replacement and flags, unlike the length call above: with no input they must
		// make no difference.
		EXPECT_EQ(zueci_eci_to_utf8(eci, empty, 0, 0xFFFD, 3, dest, &len), 0) << eci;
		EXPECT_EQ(len, 0) << eci;
		len = -1;
		EXPECT_EQ(zueci_dest_len_eci(eci, empty, 0, &len), 0) << eci;
		EXPECT_EQ(len, 0) << eci;
		len = -1;
		EXPECT_EQ(zueci_utf8_to_eci(eci, empty, 0, dest, &len), 0) << eci;
		EXPECT_EQ(len, 0) << eci;
	}
}

TEST(ZueciTest, UnknownEcisAreRejected)
{
	const unsigned char src[] = "A";
	unsigned char dest[16];
	int len;
	// Gaps and direct neighbours of supported numbers, plus negative and very large values. The
	// other arguments are valid, so the ECI alone can cause the error.
	for (int eci : {14, 19, 36, -1, -3, 169, 171, 898, 900, 999999}) {
		EXPECT_EQ(zueci_dest_len_utf8(eci, src, 1, 0, 0, &len), ZUECI_ERROR_INVALID_ECI) << eci;
		EXPECT_EQ(zueci_eci_to_utf8(eci, src, 1, 0, 0, dest, &len), ZUECI_ERROR_INVALID_ECI) << eci;
		EXPECT_EQ(zueci_dest_len_eci(eci, src, 1, &len), ZUECI_ERROR_INVALID_ECI) << eci;
		EXPECT_EQ(zueci_utf8_to_eci(eci, src, 1, dest, &len), ZUECI_ERROR_INVALID_ECI) << eci;
	}
}

TEST(ZueciTest, InvalidArguments)
{
	const unsigned char src[] = "A";
	unsigned char dest[16];
	int len;
	// Each call from here on spoils one argument and keeps the rest valid, so a failure points to
	// that argument's check.
	EXPECT_EQ(zueci_dest_len_utf8(3, nullptr, 1, 0, 0, &len), ZUECI_ERROR_INVALID_ARGS);
	EXPECT_EQ(zueci_dest_len_utf8(3, src, 1, 0, 0, nullptr), ZUECI_ERROR_INVALID_ARGS);
	EXPECT_EQ(zueci_dest_len_utf8(3, src, -1, 0, 0, &len), ZUECI_ERROR_INVALID_ARGS);
	EXPECT_EQ(zueci_eci_to_utf8(3, nullptr, 1, 0, 0, dest, &len), ZUECI_ERROR_INVALID_ARGS);
	EXPECT_EQ(zueci_eci_to_utf8(3, src, 1, 0, 0, nullptr, &len), ZUECI_ERROR_INVALID_ARGS);
	EXPECT_EQ(zueci_eci_to_utf8(3, src, 1, 0, 0, dest, nullptr), ZUECI_ERROR_INVALID_ARGS);
	EXPECT_EQ(zueci_dest_len_eci(3, nullptr, 1, &len), ZUECI_ERROR_INVALID_ARGS);
	EXPECT_EQ(zueci_dest_len_eci(3, src, 1, nullptr), ZUECI_ERROR_INVALID_ARGS);
	EXPECT_EQ(zueci_utf8_to_eci(3, nullptr, 1, dest, &len), ZUECI_ERROR_INVALID_ARGS);
	EXPECT_EQ(zueci_utf8_to_eci(3, src, 1, nullptr, &len), ZUECI_ERROR_INVALID_ARGS);
	EXPECT_EQ(zueci_utf8_to_eci(3, src, 1, dest, nullptr), ZUECI_ERROR_INVALID_ARGS);
	EXPECT_EQ(zueci_utf8_to_eci(3, src, -5, dest, &len), ZUECI_ERROR_INVALID_ARGS);

	// The replacement character must be a BMP scalar value (or 0 for none).
	for (unsigned bad : {0xD800u, 0xDBFFu, 0xDC00u, 0xDFFFu, 0x10000u, 0x10FFFFu, 0x110000u, 0xFFFFFFFFu}) {
		// The values cover both ends of the surrogate range and the first value past the BMP. "A"
		// decodes without needing a replacement, so this also shows that the value is checked up
		// front and not on first use.
		EXPECT_EQ(zueci_dest_len_utf8(3, src, 1, bad, 0, &len), ZUECI_ERROR_INVALID_ARGS) << bad;
		EXPECT_EQ(zueci_eci_to_utf8(3, src, 1, bad, 0, dest, &len), ZUECI_ERROR_INVALID_ARGS) << bad;
	}
	// The accepted side of the same borders: 0xD7FF and 0xE000 enclose the surrogates, and 0xFFFF
	// is the last BMP value.
	for (unsigned good : {0u, 1u, 0x3Fu, 0xD7FFu, 0xE000u, 0xFFFDu, 0xFFFFu})
		EXPECT_EQ(zueci_dest_len_utf8(3, src, 1, good, 0, &len), 0) << good;
}

struct DecodeCase {
	int eci;
	// Rows with zero bytes need the constructor that takes a length, because a plain literal would
	// end at the first zero. Literals are split before a letter such as "A", which a preceding \x
	// escape would otherwise absorb as another hex digit.
	std::string in;
	// With `repl` 0, undecodable input is an error; otherwise it is replaced and the status is 1.
	// Byte 0x80 in ECI 3 thus gives ZUECI_ERROR_INVALID_DATA with 0, but U+FFFD and status 1 with
	// 0xFFFD.
	unsigned repl, flags;
	int status;
	// Not compared when decoding ends in an error.
	std::string out;
};

// Decoding, including the replacement rules: how far the input advances past an invalid sequence.
const DecodeCase DECODE_CASES[] = {
	// Latin-1 and the straight-through flag.
	{3, "\x80", 0xFFFD, 0, 1, FFFD},
	{3, "\x80", 0xFFFD, ZUECI_FLAG_SB_STRAIGHT_THRU, 0, "\xC2\x80"},
	{3, "\x80", 0, 0, ZUECI_ERROR_INVALID_DATA, ""},
	{1, "A\x9F\xA0\xFF", '?', 0, 1, "A?\xC2\xA0\xC3\xBF"},
	{27, "\x7F\x80", 0xFFFD, 0, 1, "\x7F" + FFFD},
	{27, "\xFF", 0, ZUECI_FLAG_SB_STRAIGHT_THRU, 0, "\xC3\xBF"},
	{170, "A#$@[\\]^`{|}~\x7F", '?', 0, 1, "A????????????\x7F"},
	{170, "#", 0, ZUECI_FLAG_SB_STRAIGHT_THRU, 0, "#"},
	{899, std::string("\x00\x80\xFF", 3), 0, 0, 0, std::string("\x00\xC2\x80\xC3\xBF", 5)},
	// Single-byte pages.
	{0, "\x80\xFF", 0, 0, 0, "\xC3\x87\xC2\xA0"},
	{4, "\xA1\xFF", 0, 0, 0, "\xC4\x84\xCB\x99"},
	{4, "\x85", 0xFFFD, 0, 1, FFFD},
	{4, "\x85", 0, ZUECI_FLAG_SB_STRAIGHT_THRU, 0, "\xC2\x85"},
	{5, "\xA5", 0, 0, ZUECI_ERROR_INVALID_DATA, ""},            // undefined in 8859-3
	{5, "\xA5", 0, ZUECI_FLAG_SB_STRAIGHT_THRU, 0, "\xC2\xA5"}, // passed through
	{23,
	 "\x80\x81"
	 "A",
	 0xFFFD, 0, 1, "\xE2\x82\xAC" + FFFD + "A"},                // 1252: 0x81 undefined
	{23, "\x81", 0xFFFD, ZUECI_FLAG_SB_STRAIGHT_THRU, 1, FFFD}, // flag is for 8859 only
	{24, "\xC7", 0, 0, 0, "\xD8\xA7"},
	// Shift JIS.
	{20, "\x5C\x7E", 0, 0, 0, "\xC2\xA5\xE2\x80\xBE"},
	{20, "\x5C\x7E", 0, ZUECI_FLAG_SJIS_STRAIGHT_THRU, 0, "\\~"},
	{20, "\x81\x5F\xA1\xDF", 0, 0, 0, "\\\xEF\xBD\xA1\xEF\xBE\x9F"},
	{20, "\x88\x9F\xEA\xA4", 0, 0, 0, "\xE4\xBA\x9C\xE7\x86\x99"},
	{20, "\xF0\x40\xF0\x80\xF9\xFC", 0, 0, 0, "\xEE\x80\x80\xEE\x80\xBF\xEE\x9D\x97"},
	{20,
	 "\x80"
	 "AB",
	 0xFFFD, 0, 1, FFFD + "B"}, // two bytes skipped
	{20,
	 "\x81\x7F"
	 "A",
	 0xFFFD, 0, 1, FFFD + "A"},
	{20, "A\x81", 0xFFFD, 0, 1, "A" + FFFD},              // one byte left
	{20, "\x85\x40", 0, 0, ZUECI_ERROR_INVALID_DATA, ""}, // unassigned row
	// Other double-byte sets.
	{28, "\xA4\x40\xF9\xD5", 0, 0, 0, "\xE4\xB8\x80\xE9\xBE\x98"},
	{28,
	 "\xA1\x30"
	 "A",
	 0xFFFD, 0, 1, FFFD + "A"},
	{28, "\xC6\xA1", 0xFFFD, 0, 1, FFFD},
	{29, "\xB0\xA1\xD7\xF9", 0, 0, 0, "\xE5\x95\x8A\xE5\xBA\xA7"},
	{29, "\xA1", 0xFFFD, 0, 1, FFFD},
	{30, "\xB0\xA1\xA4\xD4", 0, 0, 0, "\xEA\xB0\x80\xE3\x85\xA4"},
	{31, "\x81\x40\x80", 0xFFFD, 0, 1, "\xE4\xB8\x82" + FFFD},
	// GB 18030.
	{32, "\xA8\xBC\x81\x35\xF4\x37", 0, 0, 0, "\xE1\xB8\xBF\xEE\x9F\x87"},
	{32, "\x81\x30\x81\x30\x84\x31\xA4\x39", 0, 0, 0, "\xC2\x80\xEF\xBF\xBF"},
	{32, "\x90\x30\x81\x30\xE3\x32\x9A\x35", 0, 0, 0, "\xF0\x90\x80\x80\xF4\x8F\xBF\xBF"},
	{32, "\xFE\x51\xFE\x91\xAA\xA1\xA7\xA0", 0, 0, 0, "\xF0\xA0\x82\x87\xF0\xA4\x87\xBE\xEE\x80\x80\xEE\x9D\xA5"},
	{32,
	 "\xE3\x32\x9A\x36"
	 "A",
	 0xFFFD, 0, 1, FFFD + "A"}, // above U+10FFFF: 4 skipped
	{32,
	 "\x84\x31\xA5\x30"
	 "A",
	 0xFFFD, 0, 1, FFFD + "A"}, // past the BMP area
	{32,
	 "\x85\x30\x81\x30"
	 "A",
	 0xFFFD, 0, 1, FFFD + "A"}, // unused lead
	{32,
	 "\x81\x30\x81"
	 "A",
	 0xFFFD, 0, 1, FFFD},                            // bad fourth byte: 4 skipped
	{32, "\x81\x30\x81", 0xFFFD, 0, 1, FFFD + FFFD}, // truncated: 2 skipped, then 1
	{32,
	 "\x80"
	 "AB",
	 0xFFFD, 0, 1, FFFD + "B"},
	{32, "\xFF", 0xFFFD, 0, 1, FFFD},
	// UTF-16 and UTF-32.
	{25,
	 std::string("\xD8\x3D\xDE\x00\x00"
				 "A",
				 6),
	 0, 0, 0,
	 "\xF0\x9F\x98\x80"
	 "A"},
	{25,
	 std::string("\xD8\x00\x00"
				 "A",
				 4),
	 0xFFFD, 0, 1, FFFD + "A"}, // unpaired high surrogate
	{25,
	 std::string("\xDC\x00\x00"
				 "A",
				 4),
	 0xFFFD, 0, 1, FFFD + "A"}, // lone low surrogate
	{25, std::string("\xD8\x00", 2), 0xFFFD, 0, 1, FFFD},
	{25,
	 std::string("\x00"
				 "A"
				 "\x00",
				 3),
	 0xFFFD, 0, 1, "A" + FFFD}, // odd byte at the end
	{25, std::string("\xD8\x00", 2), 0, 0, ZUECI_ERROR_INVALID_DATA, ""},
	{33, std::string("\x3D\xD8\x00\xDE", 4), 0, 0, 0, "\xF0\x9F\x98\x80"},
	{34, std::string("\x00\x01\xF6\x00\x00\x00\xD8\x00\x00\x11\x00\x00\x00\x00", 14), '?', 0, 1, "\xF0\x9F\x98\x80???"},
	{35, std::string("\x00\xF6\x01\x00\x41", 5), '?', 0, 1, "\xF0\x9F\x98\x80?"},
	// UTF-8: invalid sequences are replaced once, skipping the continuation bytes after the bad lead.
	{26, "A\xC3\xA9\xF0\x9F\x98\x80", 0, 0, 0, "A\xC3\xA9\xF0\x9F\x98\x80"},
	{26,
	 "\xC0\x80"
	 "A",
	 0xFFFD, 0, 1, FFFD + "A"},
	{26,
	 "\xE0\x80\x80"
	 "A",
	 0xFFFD, 0, 1, FFFD + "A"},
	{26,
	 "\xED\xA0\x80"
	 "A",
	 0xFFFD, 0, 1, FFFD + "A"},
	{26,
	 "\xF4\x90\x80\x80"
	 "A",
	 0xFFFD, 0, 1, FFFD + "A"},
	{26,
	 "\xE2\x82"
	 "A",
	 0xFFFD, 0, 1, FFFD + "A"},
	{26, "A\xE2\x82", 0xFFFD, 0, 1, "A" + FFFD},
	{26, "\x80\x80\xFF", 0xFFFD, 0, 1, FFFD + FFFD},
	{26, "\xE2\x82", 0, 0, ZUECI_ERROR_INVALID_UTF8, ""},
};

TEST(ZueciTest, Decoding)
{
	for (const auto& c : DECODE_CASES) {
		auto r = Decode(c.eci, c.in, c.repl, c.flags);
		EXPECT_EQ(r.status, c.status) << "ECI " << c.eci << " input " << testing::PrintToString(c.in);
		// Decode returns no text on an error, so a comparison would add nothing to the status
		// check above.
		if (r.status < ZUECI_ERROR) {
			EXPECT_EQ(r.text, c.out) << "ECI " << c.eci << " input " << testing::PrintToString(c.in);
		}
	}
}

struct EncodeCase {
	int eci;
	uint32_t cp;
	std::string out; // empty: not representable
};

// Several rows sit on either side of a limit: in ECI 20, U+E757 takes the last user-defined code
// F9 FC and U+E758 has none; in ECI 32, U+20087 has a two-byte code while U+20088 needs four
// bytes.
const EncodeCase ENCODE_CASES[] = {
	{3, 0xE9, "\xE9"},
	{3, 0x80, ""},
	{1, 0xA0, "\xA0"},
	{27, 0xE9, ""},
	{27, 0x7F, "\x7F"},
	{170, '#', ""},
	{170, '~', ""},
	{170, 0x7F, "\x7F"},
	{899, 0xFF, "\xFF"},
	{899, 0x100, ""},
	{0, 0xC7, "\x80"},
	{0, 0xA0, "\xFF"},
	{0, 0xE9, "\x82"},
	{4, 0x104, "\xA1"},
	{4, 0xE9, "\xE9"},
	{4, 0x85, ""},
	{17, 0x20AC, "\xA4"},
	{17, 0xA4, ""},
	{23, 0x20AC, "\x80"},
	{23, 0x81, ""},
	{20, '\\', "\x81\x5F"},
	{20, '~', ""},
	{20, 0xA5, "\x5C"},
	{20, 0x203E, "\x7E"},
	{20, 0xFF3C, "\x81\x5F"},
	{20, 0xFF61, "\xA1"},
	{20, 0x4E9C, "\x88\x9F"},
	{20, 0xE000, "\xF0\x40"},
	{20, 0xE03F, "\xF0\x80"},
	{20, 0xE0BC, "\xF1\x40"},
	{20, 0xE757, "\xF9\xFC"},
	{20, 0xE758, ""},
	{28, 0x4E00, "\xA4\x40"},
	{28, 0x5341, "\xA4\x51"},
	{29, 0x554A, "\xB0\xA1"},
	{29, 0x20AC, ""},
	{30, 0xAC00, "\xB0\xA1"},
	{30, 0x3164, "\xA4\xD4"},
	{31, 0x4E02, "\x81\x40"},
	{31, 0xE000, ""},
	{32, 0x80, "\x81\x30\x81\x30"},
	{32, 0x1E3F, "\xA8\xBC"},
	{32, 0xE7C7, "\x81\x35\xF4\x37"},
	{32, 0x20AC, "\xA2\xE3"},
	{32, 0xE000, "\xAA\xA1"},
	{32, 0xE234, "\xF8\xA1"},
	{32, 0xE4C6, "\xA1\x40"},
	{32, 0xE765, "\xA7\xA0"},
	{32, 0xE816, ""},
	{32, 0xFFFF, "\x84\x31\xA4\x39"},
	{32, 0x10000, "\x90\x30\x81\x30"},
	{32, 0x10FFFF, "\xE3\x32\x9A\x35"},
	{32, 0x20087, "\xFE\x51"},
	{32, 0x241FE, "\xFE\x91"},
	{32, 0x20088, "\x95\x32\x90\x32"},
	{25, 0x1F600, std::string("\xD8\x3D\xDE\x00", 4)},
	{33, 0x1F600, std::string("\x3D\xD8\x00\xDE", 4)},
	{34, 0x1F600, std::string("\x00\x01\xF6\x00", 4)},
	{35, 0x1F600, std::string("\x00\xF6\x01\x00", 4)},
	{26, 0x10FFFF, "\xF4\x8F\xBF\xBF"},
};

TEST(ZueciTest, Encoding)
{
	for (const auto& c : ENCODE_CASES) {
		auto r = Encode(c.eci, Utf8(c.cp));
		if (c.out.empty()) {
			// std::hex follows the ECI number because it affects everything streamed after it: the
			// ECI stays decimal and the code point prints in hex.
			EXPECT_EQ(r.status, ZUECI_ERROR_INVALID_DATA) << "ECI " << c.eci << " U+" << std::hex << c.cp;
		} else {
			EXPECT_EQ(r.status, 0) << "ECI " << c.eci << " U+" << std::hex << c.cp;
			EXPECT_EQ(r.text, c.out) << "ECI " << c.eci << " U+" << std::hex << c.cp;
		}
	}
}

TEST(ZueciTest, EncodingRejectsInvalidUtf8)
{
	// The expected error is the UTF-8 one, not ZUECI_ERROR_INVALID_DATA: malformed input must be
	// told apart from a valid character that the ECI lacks.
	const std::string invalid[] = {
		"\x80",                     // stray continuation byte
		"\xC3",                     // truncated two-byte sequence
		"\xE2\x82",                 // truncated three-byte sequence
		"\xF0\x9F\x98",             // truncated four-byte sequence
		"\xC0\xAF",                 // overlong
		"\xE0\x80\xAF",             // overlong
		"\xF0\x80\x80\xAF",         // overlong
		"\xED\xA0\x80",             // high surrogate
		"\xED\xBF\xBF",             // low surrogate
		"\xED\xA0\xBD\xED\xB8\x80", // surrogate pair spelled out
		"\xF4\x90\x80\x80",         // above U+10FFFF
		"\xF5\x80\x80\x80",         // invalid lead
		"\xFF",
		"A\xC3"
		"A", // continuation byte missing before ASCII
	};
	for (int eci : ALL_ECIS) {
		for (const auto& s : invalid) {
			EXPECT_EQ(Encode(eci, s).status, ZUECI_ERROR_INVALID_UTF8)
				<< "ECI " << eci << " input " << testing::PrintToString(s);
		}
	}
}

TEST(ZueciTest, FirstUnrepresentableCharacterStopsEncoding)
{
	// U+00E9 has no code in ECI 27, so the call fails although the letters around it could be
	// encoded.
	EXPECT_EQ(Encode(27, "abc\xC3\xA9xyz").status, ZUECI_ERROR_INVALID_DATA);
	// An invalid UTF-8 sequence after an unrepresentable character is not reached.
	EXPECT_EQ(Encode(27, "\xC3\xA9\xFF").status, ZUECI_ERROR_INVALID_DATA);
	// The same two sequences swapped: input is handled from left to right, and the first problem
	// decides the status.
	EXPECT_EQ(Encode(27, "\xFF\xC3\xA9").status, ZUECI_ERROR_INVALID_UTF8);
}

TEST(ZueciTest, EncodedLengthBound)
{
	struct Case {
		int eci;
		std::string in;
		// The exact bound to be reported, which can exceed the encoded size: U+4E00 in ECI 28 has
		// a bound of 3 but encodes to 2 bytes.
		int len;
	};
	// In ECI 20 a backslash becomes the two bytes 81 5F, so "a\\b\\" needs 1 + 2 + 1 + 2 = 6. The
	// row "\xFF\xFF" expects success for malformed UTF-8: this function measures, and Encode's
	// second call reports the error.
	const Case cases[] = {
		{20, "a\\b\\", 6},
		{20, "\xC2\xA5", 2},
		{25, "a\xC3\xA9", 4},
		{33, "ab", 4},
		{32, "a\xC3\xA9", 6},
		{34, "a\xC3\xA9", 8},
		{35, "\xF0\x9F\x98\x80", 8},
		{3, "a\xC3\xA9", 3},
		{28, "\xE4\xB8\x80", 3},
		{26, "\xFF\xFF", 2},
		{899, "\\\\", 2},
	};
	for (const auto& c : cases) {
		int len = -1;
		EXPECT_EQ(zueci_dest_len_eci(c.eci, U(c.in), int(c.in.size()), &len), 0) << c.eci;
		EXPECT_EQ(len, c.len) << c.eci << " " << testing::PrintToString(c.in);
	}
}

// Every character an ECI can encode decodes back to itself, and every code that decodes encodes back to the
// same bytes, apart from the few one-way mappings listed here.
TEST(ZueciTest, RoundTrips)
{
	struct OneWay {
		int eci;
		uint32_t cp;
	};
	// U+FF3C encodes to 81 5F in ECI 20, but those bytes decode to a backslash, so it cannot come
	// back as itself.
	const OneWay encodeOnly[] = {{20, 0xFF3C}};
	auto isEncodeOnly = [&](int eci, uint32_t cp) {
		for (auto& o : encodeOnly)
			if (o.eci == eci && o.cp == cp) return true;
		return false;
	};
	// Pairs of ECI and two-byte code. These codes decode, but the resulting character encodes to
	// different bytes.
	const uint32_t decodeOnly[][2] = {{28, 0xA1FE}, {28, 0xA240}, {28, 0xA2CC}, {28, 0xA2CE}};
	auto isDecodeOnly = [&](int eci, uint32_t code) {
		for (auto& o : decodeOnly)
			if (int(o[0]) == eci && o[1] == code) return true;
		return false;
	};

	for (int eci : ALL_ECIS) {
		// ECI 26 is UTF-8 on both sides; the tables above cover it.
		if (eci == 26) continue;
		// Visits each BMP code point, then every 97th from U+10000 on, which keeps the number of
		// conversions per ECI manageable.
		for (uint32_t cp = 0; cp <= 0x10FFFF; cp += cp < 0x10000 ? 1 : 97) {
			if (cp >= 0xD800 && cp <= 0xDFFF) continue;
			auto e = Encode(eci, Utf8(cp));
			// Characters that the ECI cannot represent are passed over, so this loop does not
			// notice one that is wrongly refused; ENCODE_CASES and the reverse loop below guard
			// against that.
			if (e.status || isEncodeOnly(eci, cp)) continue;
			// No replacement is given, so undecodable bytes surface as an error status and not as
			// substituted text.
			auto d = Decode(eci, e.text);
			EXPECT_EQ(d.status, 0) << "ECI " << eci << " U+" << std::hex << cp;
			EXPECT_EQ(d.text, Utf8(cp)) << "ECI " << eci << " U+" << std::hex << cp;
		}
		// Two-byte codes of the multi-byte sets.
		if (eci == 20 || (eci >= 28 && eci <= 32)) {
			for (uint32_t code = 0x8100; code <= 0xFEFF; ++code) {
				// High byte first: code 0x8140 becomes the bytes 81 40.
				std::string bytes{char(code >> 8), char(code)};
				auto d = Decode(eci, bytes);
				// Leaves out undecodable codes, the listed exceptions and results that start with
				// ASCII, such as 81 5F in ECI 20, which gives a lone backslash. A pair that reads
				// as two single-byte characters stays in: A1 41 in ECI 20 gives U+FF61 and "A",
				// and must still return to the same two bytes.
				if (d.status || isDecodeOnly(eci, code) || d.text.size() < 2 || (uint8_t(d.text[0]) < 0x80)) continue;
				auto e = Encode(eci, d.text);
				EXPECT_EQ(e.status, 0) << "ECI " << eci << " code " << std::hex << code;
				EXPECT_EQ(e.text, bytes) << "ECI " << eci << " code " << std::hex << code;
			}
		}
	}
}

} // namespace
