#include "oned/ODDataBarLimitedReader.h"

#include "ModuleRows.h"
#include "ReadBarcode.h"

#include <gtest/gtest.h>

using namespace Symbra;
using namespace Symbra::OneD;
using Symbra::Testing::ModuleImage;
using Symbra::Testing::ModulesFromHex;
using Symbra::Testing::RowFromHex;
using Symbra::Testing::RowFromModules;

namespace {

// Module rows made by an independent generator.
const std::string LIMITED_1987654321098 = "4F7CBAD6D495D7EEED4";        // 0119876543210989
const std::string LIMITED_LINKED_1987654321098 = "488502552A75D7EEED4"; // the same with the linkage flag set
const std::string TEXT = "0119876543210989";

Result DecodeRow(const RunRow& row, int rowNumber = 3)
{
	ReaderOptions opts;
	DataBarLimitedReader reader(opts);
	std::unique_ptr<RowReader::DecodingState> state;
	PatternView view(row);
	return reader.decodePattern(rowNumber, view, state);
}

// The symbol's modules: a one-module space in front of the left guard bar, 74 in all.
std::vector<bool> Modules(const std::string& hex)
{
	auto m = ModulesFromHex(hex);
	m.resize(74);
	return m;
}

} // namespace

TEST(ODDataBarLimitedReaderTest, Row)
{
	auto res = DecodeRow(RowFromHex(LIMITED_1987654321098, 2, 10));
	ASSERT_TRUE(res.isValid());
	EXPECT_EQ(res.format(), BarcodeFormat::DataBarLimited);
	EXPECT_EQ(res.text(), TEXT);
	EXPECT_EQ(res.symbologyIdentifier(), "]e0");
	EXPECT_EQ(res.position()[0], PointI(22, 3));           // the left guard bar behind quiet zone and guard space
	EXPECT_EQ(res.position()[1], PointI(22 + 146 - 1, 3)); // 73 modules up to the right guard bar

	// The linkage flag (set in the linear part of a composite symbol) is not part of the number.
	EXPECT_EQ(DecodeRow(RowFromHex(LIMITED_LINKED_1987654321098)).text(), TEXT);
}

TEST(ODDataBarLimitedReaderTest, QuietZones)
{
	const auto modules = Modules(LIMITED_1987654321098);
	// At the borders of the image no quiet zone is needed.
	auto bordered = RowFromModules(modules, 2, 0);
	EXPECT_EQ(DecodeRow(bordered).text(), TEXT);
	// A trailing space shorter than 5 modules rejects the symbol; 5 are enough.
	for (int quiet : {4, 5}) {
		auto row = RowFromModules(modules, 2, 10);
		row.back() = static_cast<uint16_t>(2 * quiet);
		row.push_back(1); // a bar behind it: the space is not the row's last element
		row.push_back(20);
		EXPECT_EQ(DecodeRow(row).isValid(), quiet == 5) << quiet;
	}
}

TEST(ODDataBarLimitedReaderTest, WrongCheckCharacter)
{
	// Widen the first and narrow the second bar of the check character by one module: a pattern that is
	// not one of the check characters, or not the right one.
	auto row = RowFromHex(LIMITED_1987654321098, 2, 10);
	// element 0 of the view is the left guard bar; the check character is elements 15 to 28
	ASSERT_TRUE(DecodeRow(row).isValid());
	auto broken = row;
	broken[1 + 15] += 2;
	broken[1 + 16] -= 2;
	auto res = DecodeRow(broken);
	EXPECT_FALSE(res.isValid());
	// The reader gives up on the row: the view is empty.
	ReaderOptions opts;
	DataBarLimitedReader reader(opts);
	std::unique_ptr<RowReader::DecodingState> state;
	PatternView v(broken);
	reader.decodePattern(0, v, state);
	EXPECT_EQ(v.count, 0);
}

TEST(ODDataBarLimitedReaderTest, Images)
{
	for (bool turned : {false, true}) {
		ModuleImage img({LIMITED_1987654321098}, 3, 20);
		if (turned) img.turn180();
		auto res = ReadBarcodes(img.view(), ReaderOptions().setEnabledFormats(BarcodeFormat::DataBarLimited));
		ASSERT_EQ(res.size(), 1u) << turned;
		EXPECT_EQ(res[0].text(), TEXT);
		EXPECT_EQ(res[0].orientation(), turned ? 180 : 0);
	}
}
