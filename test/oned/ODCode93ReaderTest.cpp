#include "oned/ODCode93Reader.h"

#include "DiscreteRuns.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using namespace Symbra;
using namespace Symbra::OneD;
using namespace Symbra::Testing;

namespace {

int IndexOf(char c)
{
	return static_cast<int>(std::find(Code93::ALPHABET, Code93::ALPHABET + 48, c) - Code93::ALPHABET);
}

// The mod-47 check character over `data` with weights 1 .. maxWeight from the right.
char CheckCharacter(const std::string& data, int maxWeight)
{
	int sum = 0;
	for (int i = 0; i < static_cast<int>(data.size()); ++i)
		sum += IndexOf(data[data.size() - 1 - i]) * (i % maxWeight + 1);
	return Code93::ALPHABET[sum % 47];
}

std::string WithChecks(std::string data, int kOffset = 0)
{
	data += CheckCharacter(data, 20);
	data += Code93::ALPHABET[(IndexOf(CheckCharacter(data, 15)) + kOffset) % 47];
	return data;
}

struct Code93Layout : RowLayout {
	int terminationBar = 1;
};

// `symbolChars` between the start and stop characters, check characters included.
RunRow Code93Row(const std::string& symbolChars, const Code93Layout& l = {})
{
	std::vector<int> widths;
	for (char c : '*' + symbolChars + '*') AppendModuleBits(widths, Code93::CHARACTER_ENCODINGS[IndexOf(c)], 9);
	widths.push_back(l.terminationBar); // the stop character ends with a space, then the termination bar
	return RowFromModuleWidths(widths, l);
}

Result DecodeRow(const RunRow& row, const ReaderOptions& opts = {})
{
	Code93Reader reader(opts);
	PatternView view(row);
	std::unique_ptr<RowReader::DecodingState> state;
	return reader.decodePattern(5, view, state);
}

std::string Bytes(const Result& r) { return std::string(r.bytes().begin(), r.bytes().end()); }

} // namespace

TEST(ODCode93ReaderTest, PatternTable)
{
	std::set<int> patterns(std::begin(Code93::CHARACTER_ENCODINGS), std::end(Code93::CHARACTER_ENCODINGS));
	EXPECT_EQ(patterns.size(), std::size(Code93::CHARACTER_ENCODINGS));
	for (int p : Code93::CHARACTER_ENCODINGS) {
		// 9 modules, three bars and three spaces of 1 to 4 modules, starting with a bar, ending with a space
		std::vector<int> widths;
		AppendModuleBits(widths, p, 9);
		EXPECT_EQ(widths.size(), 6u) << p;
		EXPECT_TRUE((p >> 8) & 1) << p;
		EXPECT_FALSE(p & 1) << p;
		EXPECT_EQ(*std::max_element(widths.begin(), widths.end()) <= 4, true) << p;
	}
	EXPECT_EQ(WithChecks("TEST93"), "TEST93+6"); // the usual example
}

TEST(ODCode93ReaderTest, ChecksAndFullAscii)
{
	// The shared check character (used by reader and writer): the two checks of "TEST93" are "+6".
	EXPECT_EQ(Code93::CheckCharacter("TEST93", 20), '+');
	EXPECT_EQ(Code93::CheckCharacter("TEST93+", 15), '6');
	const std::string longer = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
	EXPECT_EQ(Code93::CheckCharacter(longer, 20), CheckCharacter(longer, 20));
	EXPECT_EQ(Code93::CheckCharacter(longer, 15), CheckCharacter(longer, 15));

	struct Case {
		std::string symbolChars;
		std::string bytes;
		Error::Kind error = Error::None;
	} const CASES[] = {
		{WithChecks("TEST93"), "TEST93"},
		{WithChecks("A"), "A"},
		{WithChecks("dTdEdSdT"), "test"},                     // (+) lower case
		{WithChecks("aMaJ"), "\r\n"},                         // ($) control characters
		{WithChecks("bAbFbVbU"), std::string("\x1B;@\0", 4)}, // (%) second table
		{WithChecks("cAcO cZ"), "!/ :"},                      // (/) punctuation
		{WithChecks("%$/+-. "), "%$/+-. "},                   // the literal characters are no shifts
		{WithChecks("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"), "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"}, // weights wrap
		{WithChecks("TEST93", 1), "TEST93", Error::Checksum},                                         // wrong K
		{WithChecks("d1"), "", Error::Format}, // a shift needs a letter
	};
	for (const auto& c : CASES) {
		auto r = DecodeRow(Code93Row(c.symbolChars));
		EXPECT_EQ(r.format(), BarcodeFormat::Code93) << c.symbolChars;
		EXPECT_EQ(r.error().kind(), c.error) << c.symbolChars;
		EXPECT_EQ(Bytes(r), c.bytes) << c.symbolChars;
		EXPECT_EQ(r.symbologyIdentifier(), "]G0") << c.symbolChars;
	}
	auto format = DecodeRow(Code93Row(WithChecks("d1")));
	EXPECT_EQ(format.error().message(), "ASCII decoding of Code93 failed");

	// A wrong C character too.
	auto wrongC = WithChecks("TEST93");
	wrongC[6] = 'A';
	EXPECT_EQ(DecodeRow(Code93Row(wrongC)).error().kind(), Error::Checksum);
}

TEST(ODCode93ReaderTest, PositionAndStructure)
{
	auto r = DecodeRow(Code93Row(WithChecks("AB")));
	ASSERT_TRUE(r.isValid());
	// start, 2 data, 2 check and stop characters of 9 modules and the termination bar, 2 px per module
	EXPECT_EQ(r.position()[0], PointI(24, 5));
	EXPECT_EQ(r.position()[1], PointI(24 + 2 * 55 - 1, 5));

	// Only the two check characters: no data.
	EXPECT_FALSE(DecodeRow(Code93Row(WithChecks(""))).isValid());
	EXPECT_EQ(DecodeRow(Code93Row(WithChecks(""))).error().kind(), Error::None);

	// The termination bar is one module; two are too wide.
	Code93Layout wideBar;
	wideBar.terminationBar = 3;
	EXPECT_FALSE(DecodeRow(Code93Row(WithChecks("AB"), wideBar)).isValid());

	// Without its stop character nothing is read.
	auto row = Code93Row(WithChecks("ABC"));
	row.resize(row.size() - 8);
	row.push_back(30);
	EXPECT_FALSE(DecodeRow(row).isValid());
}

TEST(ODCode93ReaderTest, QuietZones)
{
	struct Case {
		int quietLeft, quietRight;
		bool valid;
	} const CASES[] = {
		{12, 12, true},
		{6, 5, true}, // 6 modules in front, half the 10 modules of stop and termination bar behind
		{5, 12, false},
		{12, 4, false},
	};
	for (const auto& c : CASES) {
		Code93Layout l;
		l.quietLeft = c.quietLeft;
		l.quietRight = c.quietRight;
		EXPECT_EQ(DecodeRow(BetweenBars(Code93Row(WithChecks("AB"), l))).isValid(), c.valid)
			<< c.quietLeft << " " << c.quietRight;
	}
	// The image border counts as a quiet zone.
	Code93Layout tight;
	tight.quietLeft = tight.quietRight = 1;
	EXPECT_TRUE(DecodeRow(Code93Row(WithChecks("AB"), tight)).isValid());
}
