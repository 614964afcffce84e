/*
 * Checks the conversion of UTF-8 and wide text into the bytes of a chosen character set, with one
 * table of texts that convert and one of texts that must throw.
 */
#include "TextEncoder.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

using namespace Symbra;

TEST(TextEncoderTest, GetBytes)
{
	const std::tuple<std::string, CharacterSet, std::string> cases[] = {
		{"\xC3\xA9", CharacterSet::ISO8859_1, "\xE9"},
		{"\xC3\xA9", CharacterSet::Unknown, "\xE9"}, // binary
		{"\xC3\xA9", CharacterSet::BINARY, "\xE9"},
		{"\xC3\xA9", CharacterSet::UTF8, "\xC3\xA9"},
		{"A\xC3\xA9", CharacterSet::UTF16BE, std::string("\x00\x41\x00\xE9", 4)},
		{"\xE3\x81\x82", CharacterSet::Shift_JIS, "\x82\xA0"},
		{"\xE2\x82\xAC", CharacterSet::Cp1252, "\x80"},
		{"", CharacterSet::ISO8859_1, ""},
	};
	for (const auto& [in, cs, out] : cases) {
		// The stale content shows that GetBytes replaces the output instead of appending to it;
		// for the empty input it must come back empty.
		std::string bytes = "garbage";
		TextEncoder::GetBytes(in, cs, bytes);
		EXPECT_EQ(bytes, out) << ToString(cs);
	}
}

TEST(TextEncoderTest, UnrepresentableTextThrows)
{
	const std::pair<std::string, CharacterSet> cases[] = {
		{"\xC3\xA9", CharacterSet::ASCII},         // é has no ASCII byte
		{"\xE2\x82\xAC", CharacterSet::ISO8859_1}, // € is not Latin-1
		{"\xE2\x82\xAC", CharacterSet::Unknown},   // nor a byte value
		{"A\xFF", CharacterSet::UTF8},             // invalid UTF-8
		{"A\xC3", CharacterSet::ISO8859_1},        // truncated UTF-8
		{"\xED\xA0\x80", CharacterSet::UTF16BE},   // encoded surrogate
	};
	for (const auto& [in, cs] : cases) {
		std::string bytes = "garbage";
		try {
			TextEncoder::GetBytes(in, cs, bytes);
			ADD_FAILURE() << "no exception for " << ::testing::PrintToString(in) << " in " << ToString(cs);
		} catch (const std::invalid_argument& e) {
			EXPECT_STREQ(e.what(), "Unexpected charcode");
		}
		// A failed conversion leaves the output empty: neither the old "garbage" nor the bytes
		// before the fault, such as the A of "A\xFF", remain.
		EXPECT_TRUE(bytes.empty());
	}
}

TEST(TextEncoderTest, WideInput)
{
	EXPECT_EQ(TextEncoder::FromUnicode(L"A\u00E9", CharacterSet::ISO8859_1), "A\xE9");
	std::string bytes;
	// U+3042 is the character given as UTF-8 bytes E3 81 82 in the GetBytes table, so both input
	// forms must yield 82 A0.
	TextEncoder::GetBytes(std::wstring(L"\u3042"), CharacterSet::Shift_JIS, bytes);
	EXPECT_EQ(bytes, "\x82\xA0");
	// A lone surrogate code point is not encodable.
	EXPECT_THROW(TextEncoder::FromUnicode(std::wstring(1, static_cast<wchar_t>(0xD800)), CharacterSet::UTF8),
				 std::invalid_argument);
}
