#include "oned/ODDataBarExpandedReader.h"

#include "ModuleRows.h"
#include "ReadBarcode.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace Symbra;
using namespace Symbra::OneD;
using Symbra::Testing::ModuleImage;
using Symbra::Testing::RowFromHex;

namespace {

// Module rows of symbols made by an independent generator.
const std::string ROW = "48636FF0B8651A062BF0E9C094FB98FC2EC1247962FF38DE85";
const std::string TEXT = "(01)98898765432106(3202)012345(15)991231";
const std::string SMALL = "5A202FF0A202D7CB8BC02BE174"; // (10)12: a check character and three data characters
// The same content stacked in two rows of two pairs and in four rows of one pair, with separator rows.
const std::vector<std::string> STACKED_2 = {"48636FF0B8651A062BF0E9C094", "079C900A479AE5F9D40A163F40",
											"0555555555555555555555555540", "0E84E100B961DB7C8940A620C0",
											"A17B1CFF469E2483743F19DF28"};
const std::vector<std::string> STACKED_4 = {"48636FF0B86510", "079C900A479A80", "05555555555500", "0BF3A8142C7E80",
											"B40C57E1D38128", "0BF3A8142C7E80", "05555555555500", "0C11940A44FB00",
											"53EE63F0BB0490", "0C11940A44FB00", "05555555555500", "0C34E804390B80",
											"A3CB17F9C6F428"};

struct RowScan {
	ReaderOptions opts;
	DataBarExpandedReader reader{opts};
	std::unique_ptr<RowReader::DecodingState> state;

	// Reads the row forward, and reversed when that finds nothing (rows of stacked symbols alternate).
	Result operator()(const std::string& hex, int rowNumber = 5)
	{
		auto row = RowFromHex(hex, 2);
		PatternView view(row);
		auto res = reader.decodePattern(rowNumber, view, state);
		if (res.isValid()) return res;
		std::reverse(row.begin(), row.end());
		PatternView reversed(row);
		return reader.decodePattern(rowNumber, reversed, state);
	}
};

std::vector<Result> Read(const ModuleImage& img)
{
	return ReadBarcodes(img.view(), ReaderOptions().setEnabledFormats(BarcodeFormat::DataBarExpanded));
}

} // namespace

TEST(ODDataBarExpandedReaderTest, SingleRow)
{
	RowScan scan;
	auto res = scan(ROW);
	ASSERT_TRUE(res.isValid());
	EXPECT_EQ(res.format(), BarcodeFormat::DataBarExpanded);
	EXPECT_EQ(res.text(), TEXT);
	EXPECT_EQ(res.text(TextMode::Decoded), "0198898765432106320201234515991231");
	EXPECT_EQ(res.contentType(), ContentType::GS1);
	EXPECT_EQ(res.symbologyIdentifier(), "]e1");
	EXPECT_EQ(res.position()[0], PointI(24, 5)); // behind the quiet zone and the guard space and bar
	EXPECT_EQ(res.lineCount(), 0);

	// The pairs were used up; the same row yields the symbol again.
	EXPECT_EQ(scan(ROW).text(), TEXT);
	EXPECT_EQ(RowScan()(SMALL).text(), "(10)12");
}

TEST(ODDataBarExpandedReaderTest, StackedRowsCombine)
{
	RowScan scan;
	EXPECT_FALSE(scan(STACKED_2[0], 10).isValid());
	auto res = scan(STACKED_2[4], 30);
	ASSERT_TRUE(res.isValid());
	EXPECT_EQ(res.text(), TEXT);
	// The first row alone is not enough, nor the second.
	EXPECT_FALSE(RowScan()(STACKED_2[4], 30).isValid());
}

TEST(ODDataBarExpandedReaderTest, Images)
{
	for (const auto& rows : {std::vector<std::string>{ROW}, STACKED_2, STACKED_4})
		for (bool turned : {false, true}) {
			ModuleImage img(rows, 2, 10);
			if (turned) img.turn180();
			auto res = Read(img);
			ASSERT_EQ(res.size(), 1u) << rows.size() << turned;
			EXPECT_EQ(res[0].text(), TEXT);
			// (pairs read in both directions of a turned stacked symbol mix their positions)
			if (!turned || rows.size() == 1) {
				EXPECT_EQ(res[0].orientation(), turned ? 180 : 0);
			}
		}
}

TEST(ODDataBarExpandedReaderTest, IncompleteSymbol)
{
	// Three of the four rows: the sequence of six finders is never complete.
	ModuleImage img({STACKED_4[0], STACKED_4[4], STACKED_4[8]}, 2, 10);
	EXPECT_TRUE(Read(img).empty());
	// A row cut off behind the first pair: nothing.
	EXPECT_FALSE(RowScan()(ROW.substr(0, 12)).isValid());
}
