#include "TextDecoder.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

using namespace Symbra;

namespace {

CharacterSet Guess(std::string_view s, CharacterSet fallback = CharacterSet::ISO8859_1)
{
	return TextDecoder::GuessEncoding(reinterpret_cast<const uint8_t*>(s.data()), s.size(), fallback);
}

std::string Decode(std::string_view s, CharacterSet cs, bool sjisAsAscii = true)
{
	std::string out = "<";
	TextDecoder::Append(out, reinterpret_cast<const uint8_t*>(s.data()), s.size(), cs, sjisAsAscii);
	return out;
}

} // namespace

TEST(TextDecoderTest, GuessEncoding)
{
	using CS = CharacterSet;
	const std::tuple<std::string, CS, CS> cases[] = {
		{"Hello, world", CS::ISO8859_1, CS::ISO8859_1},
		{"\xC3\xA9", CS::ISO8859_1, CS::UTF8},                                  // valid 2-byte UTF-8
		{"A\xE2\x82\xAC\x42", CS::ISO8859_1, CS::UTF8},                         // 3-byte UTF-8
		{"\xF0\x9F\x98\x80", CS::ISO8859_1, CS::UTF8},                          // 4-byte UTF-8
		{"\xEF\xBB\xBF\x41\x42", CS::ISO8859_1, CS::UTF8},                      // byte-order mark
		{"\x82\xA0\x82\xA2\x82\xA4", CS::ISO8859_1, CS::Shift_JIS},             // three double-byte characters
		{"A\xC3", CS::ISO8859_1, CS::ISO8859_1},                                // one katakana, truncated UTF-8
		{"A\xC3\xA9\xE9", CS::ISO8859_1, CS::ISO8859_1},                        // UTF-8 and Shift_JIS cut at the end
		{"\xE9\t", CS::ISO8859_1, CS::ISO8859_1},                               // tab cuts UTF-8 and Shift_JIS
		{"\x81\x40", CS::ISO8859_1, CS::Shift_JIS},                             // C1 byte rules out Latin-1
		{"\xB1\xB2\x41\x42", CS::ISO8859_1, CS::Shift_JIS},                     // exactly two katakana in one run
		{"\xB1" + std::string(20, 'A') + "\xB2", CS::ISO8859_1, CS::ISO8859_1}, // two katakana, two runs
		{"\xB1\xB2\xB3", CS::ISO8859_1, CS::Shift_JIS},                         // katakana run of 3
		{"\xA9" + std::string(9, '1'), CS::ISO8859_1, CS::Shift_JIS},           // 10 x 1 high-other >= 10 bytes
		{"\xA9" + std::string(10, '1'), CS::ISO8859_1, CS::ISO8859_1},          // 10 x 1 < 11 bytes
		{"\xE9tA", CS::ISO8859_1, CS::ISO8859_1},                               // Latin-1 and one double-byte char
		{"\xE9tA", CS::Shift_JIS, CS::Shift_JIS},                               // the Shift_JIS fallback tips it
		{"\xE9tA", static_cast<CS>(26), CS::Shift_JIS},
		{"\x80", CS::Cp1252, CS::Cp1252}, // nothing fits: the fallback
		{"\xFF\xFE\x80", CS::GB18030, CS::GB18030},
		{"\x81\x40\x01", CS::Cp437, CS::Cp437}, // control rules out Shift_JIS
		{"\xC0\x80", CS::ISO8859_1, CS::UTF8},  // only lead/continuation bits count
	};
	for (const auto& [in, fallback, expected] : cases)
		EXPECT_EQ(Guess(in, fallback), expected) << ::testing::PrintToString(in);
}

TEST(TextDecoderTest, GuessEncodingOfNothing)
{
	// Stays in bounds for an empty buffer (and a null pointer).
	EXPECT_EQ(TextDecoder::GuessEncoding(nullptr, 0), CharacterSet::Shift_JIS);
}

TEST(TextDecoderTest, DefaultEncoding) { EXPECT_EQ(TextDecoder::DefaultEncoding(), CharacterSet::ISO8859_1); }

TEST(TextDecoderTest, AppendDecodesThroughTheCharacterSet)
{
	EXPECT_EQ(Decode("A\xE9", CharacterSet::ISO8859_1), "<A\xC3\xA9");
	EXPECT_EQ(Decode("A\x80", CharacterSet::ISO8859_1), "<A\xC2\x80"); // straight through
	EXPECT_EQ(Decode(std::string("\xE9\x00", 2), CharacterSet::Unknown), std::string("<\xC3\xA9\0", 4)); // binary
	EXPECT_EQ(Decode("\xFF", CharacterSet::BINARY), "<\xC3\xBF");
	EXPECT_EQ(Decode("\xC3\xA9", CharacterSet::UTF8), "<\xC3\xA9");
	EXPECT_EQ(Decode(std::string("\x00\x41\xD8\x3D\xDE\x00", 6), CharacterSet::UTF16BE),
			  std::string("<A\xF0\x9F\x98\x80"));
	EXPECT_EQ(Decode("\x82\xA0", CharacterSet::Shift_JIS), "<\xE3\x81\x82"); // あ
	EXPECT_EQ(Decode("\x5C", CharacterSet::Shift_JIS, true), "<\\");
	EXPECT_EQ(Decode("\x5C", CharacterSet::Shift_JIS, false), "<\xC2\xA5"); // yen sign
	EXPECT_EQ(Decode("", CharacterSet::UTF8), "<");
}

TEST(TextDecoderTest, AppendReplacesInvalidInput)
{
	const std::string FFFD = "\xEF\xBF\xBD";
	const std::tuple<std::string, CharacterSet, std::string> cases[] = {
		{"A\xFF"
		 "B",
		 CharacterSet::UTF8, "A" + FFFD + "B"},    // invalid UTF-8 byte
		{"A\xC3", CharacterSet::UTF8, "A" + FFFD}, // truncated at the end
		{"A\xE2\x82"
		 "B",
		 CharacterSet::UTF8, "A" + FFFD + "B"}, // truncated in the middle
		{"\xED\xA0\x80"
		 "A",
		 CharacterSet::UTF8, FFFD + "A"},                                        // encoded surrogate
		{std::string("\xD8\x3D\x00\x41", 4), CharacterSet::UTF16BE, FFFD + "A"}, // unpaired high surrogate
		{std::string("\xDE\x00\x00\x41", 4), CharacterSet::UTF16BE, FFFD + "A"}, // unpaired low surrogate
		{std::string("\x00\x41\x00", 3), CharacterSet::UTF16BE, "A" + FFFD},     // odd byte count
		{std::string("\x00\x00\xD8\x00", 4), CharacterSet::UTF32BE, FFFD},       // surrogate in UTF-32
		{"\x81", CharacterSet::Shift_JIS, FFFD},                                 // missing trail byte
		{"\x81", CharacterSet::Cp1252, FFFD},                                    // undefined in the code page
	};
	for (const auto& [in, cs, out] : cases)
		EXPECT_EQ(Decode(in, cs), "<" + out) << ::testing::PrintToString(in) << " in " << ToString(cs);
}

TEST(TextDecoderTest, AppendReportsEngineFailure)
{
	// A null source with a length is rejected by the engine: that surfaces as a runtime error and the
	// output is left as it was.
	std::string out = "keep";
	try {
		TextDecoder::Append(out, nullptr, 3, CharacterSet::ISO8859_1);
		FAIL() << "no exception";
	} catch (const std::runtime_error& e) {
		EXPECT_STREQ(e.what(), "zueci_dest_len_utf8 failed");
	}
	EXPECT_EQ(out, "keep");

	// An empty range needs no conversion at all.
	EXPECT_NO_THROW(TextDecoder::Append(out, nullptr, 0, CharacterSet::ISO8859_1));
	EXPECT_EQ(out, "keep");
}

TEST(TextDecoderTest, AppendWide)
{
	std::wstring out = L">";
	const uint8_t bytes[] = {'A', 0xE9, 0x80};
	TextDecoder::Append(out, bytes, 3, CharacterSet::ISO8859_1);
	EXPECT_EQ(out, L">A\u00E9\u0080");
}
