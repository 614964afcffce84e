#include "GS1.h"

#include <gtest/gtest.h>

#include <string>

using namespace Symbra;

namespace {

const std::string GS = "\x1D";

struct Gs1Case {
	std::string in;
	std::string hri;
};

} // namespace

TEST(GS1Test, HRIFromGS1WellFormed)
{
	const Gs1Case cases[] = {
		{"010401234567890110ABC", "(01)04012345678901(10)ABC"},
		{"3103000123", "(3103)000123"},                       // four-digit measure family
		{"10ABC" + GS + "3103000123", "(10)ABC(3103)000123"}, // separator after a variable field
		{"7031ABC", "(7031)ABC"},                             // 703x family
		{"3901123", "(3901)123"},                             // 39x family
		{"00123456789012345678", "(00)123456789012345678"},
		{"01040123456789013103000123", "(01)04012345678901(3103)000123"},
		// a separator after a fixed-length field is skipped too
		{"0104012345678901" + GS + "21XYZ", "(01)04012345678901(21)XYZ"},
		// a variable field ends at its maximum length; the rest is the next element
		{"30123456780104012345678901", "(30)12345678(01)04012345678901"},
		// 4321 has a fixed length of 1
		{"43211", "(4321)1"},
		// assorted table rows: fixed lengths and four-digit families
		{"4307FR", "(4307)FR"},
		{"39401234", "(3940)1234"},
		{"7040ABCD81111234", "(7040)ABCD(8111)1234"},
		{"427AB", "(427)AB"},
		{"8200http://x", "(8200)http://x"},
		// a trailing separator is consumed
		{"10ABC" + GS, "(10)ABC"},
	};
	for (const auto& c : cases) EXPECT_EQ(HRIFromGS1(c.in), c.hri) << c.in;
}

TEST(GS1Test, HRIFromGS1Malformed)
{
	const std::string cases[] = {
		"10",                        // AI without data
		"10" + GS + "21A",           // empty variable field
		"01123",                     // fixed field too short
		"3",                         // incomplete AI
		"310",                       // four-digit AI cut short
		"3103",                      // AI without data
		"05123",                     // unknown AI
		"99" + std::string(91, 'A'), // overlong field continues as an unknown AI "A..."
		GS + "0104012345678901",     // leading separator is not an AI
		"10ABC" + GS + GS + "21X",   // two separators in a row
		"0104012345678901"
		"XX", // trailing garbage
	};
	for (const auto& c : cases) EXPECT_EQ(HRIFromGS1(c), "") << c;
	EXPECT_EQ(HRIFromGS1(""), "");
}

TEST(GS1Test, AiSize)
{
	EXPECT_EQ((AiInfo{"310", 6}).aiSize(), 4);
	EXPECT_EQ((AiInfo{"369", 6}).aiSize(), 4);
	EXPECT_EQ((AiInfo{"390", -15}).aiSize(), 4);
	EXPECT_EQ((AiInfo{"703", -30}).aiSize(), 4);
	EXPECT_EQ((AiInfo{"723", -30}).aiSize(), 4);
	EXPECT_EQ((AiInfo{"370", -8}).aiSize(), 3); // not a measure family
	EXPECT_EQ((AiInfo{"240", -30}).aiSize(), 3);
	EXPECT_EQ((AiInfo{"01", 14}).aiSize(), 2);
	EXPECT_EQ((AiInfo{"8200", -70}).aiSize(), 4);
}

TEST(GS1Test, HRIFromISO15434)
{
	EXPECT_EQ(HRIFromISO15434("[)>\x1E"
							  "06\x1D"),
			  "[)>\u241E06\u241D");
	EXPECT_EQ(HRIFromISO15434(std::string("\0 \x7F\xC3\xA9", 5)), "\u2400\u2420\x7F\xC3\xA9");
	EXPECT_EQ(HRIFromISO15434(""), "");
}
