/*
 * Checks the mapping between character set values and their names in both directions. Several
 * spellings can lead to one set, but each set prints a single name, so the round trip starts from
 * the value and not from the name.
 */
#include "CharacterSet.h"

#include <gtest/gtest.h>

using namespace Symbra;

TEST(CharacterSetTest, ToStringGivesTheFirstName)
{
	// Values without a name, such as 26 or anything from CharsetCount on, must give an empty
	// string and not read past the names.
	const std::pair<CharacterSet, const char*> cases[] = {
		{CharacterSet::Unknown, ""},
		{CharacterSet::ASCII, "ASCII"},
		{CharacterSet::ISO8859_1, "ISO-8859-1"},
		{CharacterSet::ISO8859_11, "ISO-8859-11"},
		{CharacterSet::ISO8859_13, "ISO-8859-13"},
		{CharacterSet::ISO8859_16, "ISO-8859-16"},
		{CharacterSet::Cp437, "Cp437"},
		{CharacterSet::Cp1250, "Cp1250"},
		{CharacterSet::Cp1256, "Cp1256"},
		{CharacterSet::Shift_JIS, "SJIS"},
		{CharacterSet::Big5, "Big5"},
		{CharacterSet::GB2312, "GB2312"},
		{CharacterSet::GB18030, "GB18030"},
		{CharacterSet::EUC_KR, "EUC-KR"},
		{CharacterSet::UTF16BE, "UTF-16BE"},
		{CharacterSet::UTF8, "UTF-8"},
		{CharacterSet::UTF16LE, "UTF-16LE"},
		{CharacterSet::UTF32BE, "UTF-32BE"},
		{CharacterSet::UTF32LE, "UTF-32LE"},
		{CharacterSet::BINARY, "BINARY"},
		{CharacterSet(26), ""},
		{CharacterSet::CharsetCount, ""},
		{CharacterSet(200), ""},
	};
	for (auto [cs, name] : cases) EXPECT_EQ(ToString(cs), name) << int(cs);
}

TEST(CharacterSetTest, EveryNamedSetRoundTrips)
{
	for (int i = 1; i < int(CharacterSet::CharsetCount); ++i) {
		// 26 is a gap in the numbering and has no name to look up.
		if (i == 26) continue;
		auto cs = CharacterSet(i);
		ASSERT_FALSE(ToString(cs).empty()) << i;
		EXPECT_EQ(CharacterSetFromString(ToString(cs)), cs) << i;
	}
}

TEST(CharacterSetTest, FromStringNormalisesNames)
{
	// Case and punctuation are ignored, but the rest must match in full: "UTF-8x" is not accepted
	// for its beginning, and "---" has nothing left to match.
	const std::pair<const char*, CharacterSet> cases[] = {
		{"utf8", CharacterSet::UTF8},
		{"UTF_8", CharacterSet::UTF8},
		{"[utf-8]", CharacterSet::UTF8},
		{"iso 8859 1", CharacterSet::ISO8859_1},
		{"ISO8859-1", CharacterSet::ISO8859_1},
		{"Shift-JIS", CharacterSet::Shift_JIS},
		{"sjis", CharacterSet::Shift_JIS},
		{"US-ASCII", CharacterSet::ASCII},
		{"windows-1252", CharacterSet::Cp1252},
		{"UnicodeBigUnmarked", CharacterSet::UTF16BE},
		{"UnicodeBig", CharacterSet::UTF16BE},
		{"GBK", CharacterSet::GB18030},
		{"euc-cn", CharacterSet::GB18030},
		{"binary", CharacterSet::BINARY},
		{"utf-16", CharacterSet::Unknown},
		{"ISO-8859-12", CharacterSet::Unknown},
		{"", CharacterSet::Unknown},
		{"---", CharacterSet::Unknown},
		{"UTF-8x", CharacterSet::Unknown},
		{"\xc3\x9cTF-8", CharacterSet::Unknown}, // non-ASCII bytes are not case-folded
	};
	for (auto [name, cs] : cases) EXPECT_EQ(CharacterSetFromString(name), cs) << name;
	// The length is given because the string would otherwise end at the NUL. That byte is skipped
	// like punctuation, which leaves UTF8.
	EXPECT_EQ(CharacterSetFromString(std::string("UTF\0-8", 6)), CharacterSet::UTF8);
}
