#include "oned/ODCodabarReader.h"

#include "DiscreteRuns.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bitset>
#include <set>

using namespace Symbra;
using namespace Symbra::OneD;
using namespace Symbra::Testing;

namespace {

struct CodabarLayout : RowLayout {
	int gap = 1;
	int wide = 3;
};

// All characters, start and stop included.
RunRow CodabarRow(const std::string& chars, const CodabarLayout& l = {})
{
	std::vector<int> widths;
	for (char c : chars) {
		if (!widths.empty()) widths.push_back(l.gap);
		const auto i = std::find(Codabar::ALPHABET, Codabar::ALPHABET + 20, c) - Codabar::ALPHABET;
		AppendNarrowWide(widths, Codabar::CHARACTER_ENCODINGS[i], 7, l.wide);
	}
	return RowFromModuleWidths(widths, l);
}

Result DecodeRow(const RunRow& row, const ReaderOptions& opts = {})
{
	CodabarReader reader(opts);
	PatternView view(row);
	std::unique_ptr<RowReader::DecodingState> state;
	return reader.decodePattern(9, view, state);
}

} // namespace

TEST(ODCodabarReaderTest, PatternTable)
{
	std::set<int> patterns(std::begin(Codabar::CHARACTER_ENCODINGS), std::end(Codabar::CHARACTER_ENCODINGS));
	EXPECT_EQ(patterns.size(), std::size(Codabar::CHARACTER_ENCODINGS));
	for (int i = 0; i < 20; ++i) {
		// digits and - $ have two wide elements, the other characters three
		const auto wide = std::bitset<7>(Codabar::CHARACTER_ENCODINGS[i]).count();
		EXPECT_EQ(wide, i < 12 ? 2u : 3u) << Codabar::ALPHABET[i];
	}
}

TEST(ODCodabarReaderTest, StartAndStopCharacters)
{
	auto r = DecodeRow(CodabarRow("A1234B"));
	ASSERT_TRUE(r.isValid());
	EXPECT_EQ(r.format(), BarcodeFormat::Codabar);
	EXPECT_EQ(r.text(), "A1234B"); // kept by default
	EXPECT_EQ(r.symbologyIdentifier(), "]F0");
	EXPECT_EQ(r.position()[0], PointI(24, 9));
	// A and B have 3 wide elements (13 modules), the digits 2 (11 modules), 5 gaps
	EXPECT_EQ(r.position()[1], PointI(24 + 2 * (2 * 13 + 4 * 11 + 5) - 1, 9));

	EXPECT_EQ(DecodeRow(CodabarRow("A1234B"), ReaderOptions().setKeepCodabarStartStop(false)).text(), "1234");
	EXPECT_EQ(DecodeRow(CodabarRow("C-$:/.+D")).text(), "C-$:/.+D");
	EXPECT_EQ(DecodeRow(CodabarRow("D12A")).text(), "D12A"); // two data characters are the minimum

	EXPECT_FALSE(DecodeRow(CodabarRow("A1B")).isValid()); // too short
	EXPECT_FALSE(DecodeRow(CodabarRow("AB")).isValid());
	EXPECT_FALSE(DecodeRow(CodabarRow("1234B")).isValid());   // no start character
	EXPECT_FALSE(DecodeRow(CodabarRow("A1234")).isValid());   // no stop character
	EXPECT_FALSE(DecodeRow(CodabarRow("A12B34C")).isValid()); // the first stop character ends the symbol
}

TEST(ODCodabarReaderTest, QuietZonesAndGaps)
{
	struct Case {
		int quietLeft, quietRight, gap;
		bool valid;
	} const CASES[] = {
		{12, 12, 1, true},  {7, 12, 1, true},  // in front more than half the start character (6.5 modules)
		{6, 12, 1, false},  {12, 7, 1, true},  // behind at least half the stop character
		{12, 6, 1, false},  {12, 12, 6, true}, // gaps up to half the start character
		{12, 12, 7, false},
	};
	for (const auto& c : CASES) {
		CodabarLayout l;
		l.quietLeft = c.quietLeft;
		l.quietRight = c.quietRight;
		l.gap = c.gap;
		EXPECT_EQ(DecodeRow(BetweenBars(CodabarRow("A1234B", l))).isValid(), c.valid)
			<< c.quietLeft << " " << c.quietRight << " " << c.gap;
	}
	CodabarLayout tight;
	tight.quietLeft = tight.quietRight = 1;
	EXPECT_TRUE(DecodeRow(CodabarRow("A1234B", tight)).isValid());
}

TEST(ODCodabarReaderTest, LeftGuard)
{
	auto row = CodabarRow("A12B");
	PatternView start(row);
	start.count = 7;
	EXPECT_TRUE(CodabarReader::IsLeftGuard(start, 14)); // more than half of 26 px
	EXPECT_FALSE(CodabarReader::IsLeftGuard(start, 13));
	start.advance(8); // the 1
	EXPECT_FALSE(CodabarReader::IsLeftGuard(start, 1000));
}
