#include "oned/ODDataBarReader.h"

#include "ModuleRows.h"
#include "ReadBarcode.h"
#include "oned/ODDataBarCommon.h"
#include "oned/ODDataBarExpandedReader.h"
#include "oned/ODDataBarLimitedReader.h"

#include <gtest/gtest.h>

#include <numeric>
#include <random>
#include <set>

using namespace Symbra;
using namespace Symbra::OneD;
using Symbra::Testing::ModuleImage;
using Symbra::Testing::ModulesFromHex;
using Symbra::Testing::RowFromHex;
using Symbra::Testing::RowFromModules;

namespace {

// Module rows of symbols made by an independent generator.
const std::string OMNI_0123456789012 = "51105C01773A9BB97F1C699D"; // 01234567890128
const std::string OMNI_2001234567890 = "51D04FE14DBEC129601C6D8D"; // 20012345678909
const std::vector<std::string> STACKED_0987654321098 = {"411447016E6888", "04DBA9FC952C00", "BB225E033BD34"};
const std::vector<std::string> STACKED_OMNI_0000000012345 = {"54804FE17F2A8", "0B7FA01480D40", "05555555555540",
															 "0538A014805000", "BAC75FE37FAD4"};

struct RowScan {
	ReaderOptions opts;
	DataBarReader reader{opts};
	std::unique_ptr<RowReader::DecodingState> state;

	Result operator()(const RunRow& row, int rowNumber = 5)
	{
		PatternView view(row);
		return reader.decodePattern(rowNumber, view, state);
	}
};

std::vector<Result> Read(const ModuleImage& img, ReaderOptions opts = {})
{
	return ReadBarcodes(img.view(), opts.setEnabledFormats(BarcodeFormat::DataBar));
}

} // namespace

TEST(ODDataBarReaderTest, SingleRow)
{
	RowScan scan;
	auto res = scan(RowFromHex(OMNI_0123456789012, 3));
	ASSERT_TRUE(res.isValid());
	EXPECT_EQ(res.format(), BarcodeFormat::DataBar);
	EXPECT_EQ(res.text(), "01234567890128");
	EXPECT_EQ(res.symbologyIdentifier(), "]e0");
	EXPECT_EQ(res.lineCount(), 0);
	EXPECT_EQ(res.position()[0].y, 5);
	EXPECT_EQ(res.position()[0].x, 30 + 3); // behind the quiet zone and the guard space

	EXPECT_EQ(RowScan()(RowFromHex(OMNI_2001234567890, 2)).text(), "20012345678909");
}

TEST(ODDataBarReaderTest, Images)
{
	struct Case {
		std::vector<std::string> rows;
		std::string text;
	} const CASES[] = {
		{{OMNI_0123456789012}, "01234567890128"},
		{STACKED_0987654321098, "09876543210982"},
		{STACKED_OMNI_0000000012345, "00000000123457"},
	};
	for (const auto& c : CASES)
		for (bool turned : {false, true}) {
			ModuleImage img(c.rows, 2, 12);
			if (turned) img.turn180();
			auto res = Read(img);
			ASSERT_EQ(res.size(), 1u) << c.text << turned;
			EXPECT_EQ(res[0].text(), c.text);
			EXPECT_EQ(res[0].orientation(), turned ? 180 : 0);
		}
}

TEST(ODDataBarReaderTest, InnerCharacterWithoutNarrowEvenElement)
{
	// The inner character of the left half is 1 2 3 2 1 2 2 2 modules (read from the right): none of its
	// even elements is one module wide.
	ModuleImage img({"490847F966C68", "05F6A814BAA80", "B2055FE305174"}, 2, 12);
	auto res = Read(img);
	ASSERT_EQ(res.size(), 1u);
	EXPECT_EQ(res[0].text(), "03873980243951");
	EXPECT_EQ(RowScan()(RowFromHex("490847F966C6C8157F8C145D")).text(), "03873980243951");
}

TEST(ODDataBarReaderTest, LinkageFlag)
{
	// The linear row of a composite symbol has the linkage flag set: 10000000000000 more.
	auto row = RowFromHex("04ED8470176BCF4E9601C642D");
	EXPECT_EQ(RowScan()(row).text(), "01234567890128");
}

TEST(ODDataBarReaderTest, HalvesOfDifferentSymbolsDoNotCombine)
{
	auto a = ModulesFromHex(OMNI_0123456789012), b = ModulesFromHex(OMNI_2001234567890);
	std::vector<bool> mixed(a.begin(), a.begin() + 48);
	mixed.insert(mixed.end(), b.begin() + 48, b.begin() + 96);
	RowScan scan;
	EXPECT_FALSE(scan(RowFromModules(mixed)).isValid());
	// Both symbols in one row: each is found, its halves used up.
	std::vector<bool> both(a.begin(), a.begin() + 96);
	both.insert(both.end(), 20, false);
	both.insert(both.end(), b.begin(), b.begin() + 96);
	auto row = RowFromModules(both);
	std::set<std::string> texts;
	RowScan scanBoth;
	for (int i = 0; i < 3; ++i)
		if (auto r = scanBoth(row); r.isValid()) texts.insert(r.text());
	EXPECT_EQ(texts, (std::set<std::string>{"01234567890128", "20012345678909"}));
}

TEST(ODDataBarReaderTest, ShortView)
{
	RowScan scan;
	auto row = RowFromHex(OMNI_0123456789012);
	PatternView view(row);
	view.count = 21;
	view.rowEnd = view.first + 21;
	EXPECT_FALSE(scan.reader.decodePattern(0, view, scan.state).isValid());
	EXPECT_EQ(view.count, 0);
}

TEST(ODDataBarReaderTest, HostileRowsAllReaders)
{
	// Random run lengths, and many copies of a symbol's halves and pieces: no crash, no endless loop.
	ReaderOptions opts;
	const DataBarReader omni(opts);
	const DataBarExpandedReader expanded(opts);
	const DataBarLimitedReader limited(opts);
	const RowReader* readers[] = {&omni, &expanded, &limited};
	std::mt19937 rng(7);
	for (const RowReader* reader : readers) {
		std::unique_ptr<RowReader::DecodingState> state;
		for (int rowNumber = 0; rowNumber < 200; ++rowNumber) {
			RunRow row;
			const int n = 1 + rng() % 300;
			for (int i = 0; i < n; ++i)
				row.push_back(static_cast<uint16_t>(rowNumber % 3 ? rng() % 12 : rng() % 65536));
			if (row.size() % 2) row.push_back(0);
			PatternView view(row);
			int calls = 0;
			do {
				reader->decodePattern(rowNumber, view, state);
				if (view.count) {
					view.advance(view.indexInRow() % 2 == 0 ? 2 : 1);
					view.extendToRowEnd();
				}
			} while (view.count && ++calls < 1000);
			EXPECT_LT(calls, 1000);
		}
	}
}

TEST(ODDataBarReaderTest, PositionStaysInsideRow)
{
	// A right half reaches two widths of its guard space past that space, where a full guard bar and quiet
	// zone would be. Rows that end sooner (narrow guard bar, short or no quiet zone) bound the position.
	struct Case {
		int lead, guardBar, trail;
	} const CASES[] = {{30, 3, 30}, {30, 1, 1}, {30, 1, 0}, {0, 1, 0}, {3, 2, 0}};
	for (const auto& c : CASES) {
		auto row = RowFromHex(OMNI_0123456789012, 3, 10);
		row.front() = static_cast<uint16_t>(c.lead);
		row[row.size() - 2] = static_cast<uint16_t>(c.guardBar);
		row.back() = static_cast<uint16_t>(c.trail);
		const int width = std::accumulate(row.begin(), row.end(), 0);
		auto res = RowScan()(row);
		ASSERT_TRUE(res.isValid()) << c.lead << " " << c.guardBar << " " << c.trail;
		EXPECT_EQ(res.text(), "01234567890128");
		for (auto& p : res.position()) {
			EXPECT_GE(p.x, 0) << c.lead << " " << c.guardBar << " " << c.trail;
			EXPECT_LT(p.x, width) << c.lead << " " << c.guardBar << " " << c.trail;
		}
	}

	// The row of a fuzzing find (3-pixel modules, a 1-pixel guard bar and quiet zone), on one row of eight.
	const RunRow found = {30, 3, 3, 3, 9, 3, 9, 3, 15, 3,  3, 9, 27, 3, 3, 9, 3, 9, 6, 9, 3, 3, 3, 3,
						  6,  6, 3, 9, 3, 9, 6, 3, 3,  21, 9, 9, 9,  6, 3, 3, 6, 6, 6, 9, 3, 1, 1};
	RowScan scan;
	const RunRow empty = {0, 1, 313};
	EXPECT_FALSE(scan(empty, 0).isValid());
	auto res = scan(found, 1);
	ASSERT_TRUE(res.isValid());
	for (auto& p : res.position()) {
		EXPECT_GE(p.x, 0);
		EXPECT_LT(p.x, 314);
		EXPECT_EQ(p.y, 1);
	}
}
