/*
 * Pins the mapping between ECI numbers and character sets in both directions, the escaped text
 * form of a number and the two range checks. Several numbers can lead to the same set, so the
 * reverse direction has to pick one of them, and the tests fix which. A number without a set gives
 * Unknown instead of an error, while formatting a number outside six digits throws.
 */
#include "ECI.h"
#include "Error.h"

#include <gtest/gtest.h>

using namespace Symbra;

TEST(ECITest, ToCharacterSetFollowsTheTable)
{
	const std::pair<int, CharacterSet> cases[] = {
		{0, CharacterSet::Cp437},        {1, CharacterSet::ISO8859_1},   {2, CharacterSet::Cp437},
		{3, CharacterSet::ISO8859_1},    {4, CharacterSet::ISO8859_2},   {13, CharacterSet::ISO8859_11},
		{14, CharacterSet::Unknown},     {15, CharacterSet::ISO8859_13}, {18, CharacterSet::ISO8859_16},
		{19, CharacterSet::Unknown},     {20, CharacterSet::Shift_JIS},  {21, CharacterSet::Cp1250},
		{24, CharacterSet::Cp1256},      {25, CharacterSet::UTF16BE},    {26, CharacterSet::UTF8},
		{27, CharacterSet::ASCII},       {28, CharacterSet::Big5},       {29, CharacterSet::GB2312},
		{30, CharacterSet::EUC_KR},      {31, CharacterSet::Unknown},    {32, CharacterSet::GB18030},
		{33, CharacterSet::UTF16LE},     {34, CharacterSet::UTF32BE},    {35, CharacterSet::UTF32LE},
		{36, CharacterSet::Unknown},     {170, CharacterSet::ASCII},     {899, CharacterSet::BINARY},
		{900, CharacterSet::Unknown},    {-1, CharacterSet::Unknown},    {-2, CharacterSet::Unknown},
		{999999, CharacterSet::Unknown},
	};
	for (auto [eci, cs] : cases) EXPECT_EQ(ToCharacterSet(ECI(eci)), cs) << eci;
	// ECI n in 4..13 is ISO-8859-(n-2).
	for (int n = 4; n <= 13; ++n) EXPECT_EQ(ToString(ToCharacterSet(ECI(n))), "ISO-8859-" + std::to_string(n - 2));
}

// Where several numbers lead to one set, the choice is 3 rather than 1 for ISO8859_1, 2 rather
// than 0 for Cp437, and 27 rather than 170 for ASCII.
TEST(ECITest, ToECIGivesThePreferredNumber)
{
	EXPECT_EQ(ToECI(CharacterSet::ISO8859_1), ECI(3));
	EXPECT_EQ(ToECI(CharacterSet::Cp437), ECI(2));
	EXPECT_EQ(ToECI(CharacterSet::ASCII), ECI(27));
	EXPECT_EQ(ToECI(CharacterSet::GB18030), ECI(32));
	EXPECT_EQ(ToECI(CharacterSet::UTF8), ECI(26));
	EXPECT_EQ(ToECI(CharacterSet::BINARY), ECI(899));
	EXPECT_EQ(ToECI(CharacterSet::Unknown), ECI::Unknown);
	EXPECT_EQ(ToECI(CharacterSet(26)), ECI::Unknown);
	// Every set with an ECI maps back to itself.
	for (int i = 1; i < int(CharacterSet::CharsetCount); ++i) {
		// The value 26 has no ECI, as asserted above, so it cannot make the round trip.
		if (i != 26) {
			EXPECT_EQ(ToCharacterSet(ToECI(CharacterSet(i))), CharacterSet(i)) << i;
		}
	}
}

TEST(ECITest, ToStringIsSixPaddedDigits)
{
	EXPECT_EQ(ToString(ECI(26)), "\\000026");
	EXPECT_EQ(ToString(ECI(899)), "\\000899");
	EXPECT_EQ(ToString(ECI(0)), "\\000000");
	EXPECT_EQ(ToString(ECI(999999)), "\\999999");
	for (int bad : {-1, 1000000}) {
		try {
			ToString(ECI(bad));
			// Reached just when nothing was thrown. EXPECT_THROW would not do here, because the
			// kind and message are checked as well.
			ADD_FAILURE() << bad;
		} catch (const Error& e) {
			EXPECT_EQ(e.kind(), Error::Format);
			EXPECT_EQ(e.message(), "Invalid value");
		}
	}
}

// Both ranges end at 899. Unknown is not text yet can be processed, so a missing ECI does not
// block content the way 900 does.
TEST(ECITest, TextAndProcessableRanges)
{
	EXPECT_TRUE(IsText(ECI(0)));
	EXPECT_TRUE(IsText(ECI::Binary));
	EXPECT_FALSE(IsText(ECI(900)));
	EXPECT_FALSE(IsText(ECI::Unknown));
	EXPECT_TRUE(CanProcess(ECI(899)));
	EXPECT_TRUE(CanProcess(ECI::Unknown));
	EXPECT_FALSE(CanProcess(ECI(900)));
}
