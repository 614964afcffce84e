#include "oned/ODCode128Reader.h"

#include "Code128Runs.h"
#include "oned/ODCode128Patterns.h"

#include <gtest/gtest.h>

#include <set>

using namespace Symbra;
using namespace Symbra::OneD;
using namespace Symbra::OneD::Code128;
using Symbra::Testing::Code128Layout;
using Symbra::Testing::Code128Row;

namespace {

constexpr int A = 33, B = 34, C = 35; // the letters in code set B (value + 32)

Result DecodeRow(const RunRow& row, int rowNumber = 7)
{
	ReaderOptions opts;
	Code128Reader reader(opts);
	PatternView view(row);
	std::unique_ptr<RowReader::DecodingState> state;
	return reader.decodePattern(rowNumber, view, state);
}

Result Decode(const std::vector<int>& codes, const Code128Layout& layout = {})
{
	return DecodeRow(Code128Row(codes, layout));
}

std::string Bytes(const Result& r) { return std::string(r.bytes().begin(), r.bytes().end()); }

} // namespace

TEST(ODCode128ReaderTest, PatternTableIsConsistent)
{
	std::set<std::array<int, 4>> keys;
	for (const auto& p : CODE_PATTERNS) {
		int sum = 0, bars = 0;
		for (int i = 0; i < 6; ++i) {
			sum += p[i];
			bars += i % 2 ? 0 : p[i];
		}
		EXPECT_EQ(sum, 11);
		EXPECT_EQ(bars % 2, 0); // even bar parity
		keys.insert({p[0] + p[1], p[1] + p[2], p[2] + p[3], p[3] + p[4]});
	}
	EXPECT_EQ(keys.size(), CODE_PATTERNS.size()); // edge-to-edge widths identify each character
}

TEST(ODCode128ReaderTest, CodeSetCAndPosition)
{
	auto r = Decode({CODE_START_C, 12, 34});
	ASSERT_TRUE(r.isValid());
	EXPECT_EQ(r.format(), BarcodeFormat::Code128);
	EXPECT_EQ(r.text(), "1234"); // the check character's digits are not part of the text
	EXPECT_EQ(r.symbologyIdentifier(), "]C0");
	EXPECT_FALSE(r.readerProgramming());
	// start 11 + 2 × 11 + check 11 + stop 13 modules of 2 px, after a quiet zone of 20 px
	EXPECT_EQ(r.position()[0], PointI(20, 7));
	EXPECT_EQ(r.position()[1], PointI(20 + 2 * 57 - 1, 7));
}

TEST(ODCode128ReaderTest, CodeSetsShiftAndFnc4)
{
	struct Case {
		std::vector<int> codes;
		std::string bytes;
	} const CASES[] = {
		{{CODE_START_B, A, B, C}, "ABC"},
		{{CODE_START_A, 73, A}, "\tA"},                                 // tab in code set A
		{{CODE_START_B, CODE_SHIFT, 73, 65}, "\ta"},                    // SHIFT: one character of set A
		{{CODE_START_A, CODE_SHIFT, 65, 73}, "a\t"},                    // and back
		{{CODE_START_C, 12, CODE_CODE_B, A, CODE_CODE_C, 34}, "12A34"}, // switching sets
		{{CODE_START_B, CODE_CODE_B, A, A},
		 "\xC1"
		 "A"}, // FNC4 once: the next character only
		{{CODE_START_B, CODE_CODE_B, CODE_CODE_B, A, A, CODE_CODE_B, CODE_CODE_B, A},
		 "\xC1\xC1"
		 "A"},                                     // latch
		{{CODE_START_A, CODE_CODE_A, 73}, "\x89"}, // FNC4 in set A
		{{CODE_START_B, CODE_FNC_2, A}, "A"},      // FNC2 ignored
	};
	for (const auto& c : CASES) {
		auto r = Decode(c.codes);
		ASSERT_TRUE(r.isValid()) << c.bytes;
		EXPECT_EQ(Bytes(r), c.bytes);
	}
}

TEST(ODCode128ReaderTest, Fnc1AndFnc3)
{
	auto gs1 = Decode({CODE_START_C, CODE_FNC_1, 1, 95, 21, 23, 45, 43, 21, 30});
	ASSERT_TRUE(gs1.isValid());
	EXPECT_EQ(gs1.symbologyIdentifier(), "]C1");
	EXPECT_EQ(gs1.contentType(), ContentType::GS1);
	EXPECT_EQ(gs1.text(TextMode::Decoded), "0195212345432130");
	EXPECT_EQ(gs1.text(), "(01)95212345432130"); // human-readable: AIs in parentheses

	auto separator = Decode({CODE_START_B, A, B, CODE_FNC_1, C});
	EXPECT_EQ(Bytes(separator), "AB\x1D"
								"C");
	EXPECT_EQ(separator.symbologyIdentifier(), "]C0");

	auto letterIndicator = Decode({CODE_START_B, A, CODE_FNC_1, C});
	EXPECT_EQ(letterIndicator.symbologyIdentifier(), "]C2");
	EXPECT_EQ(Bytes(letterIndicator), "AC");

	auto digitIndicator = Decode({CODE_START_C, 42, CODE_FNC_1, 12});
	EXPECT_EQ(digitIndicator.symbologyIdentifier(), "]C2");

	auto init = Decode({CODE_START_B, CODE_FNC_3, A});
	ASSERT_TRUE(init.isValid());
	EXPECT_TRUE(init.readerProgramming());
}

TEST(ODCode128ReaderTest, BadSymbolsAreNotReported)
{
	// A wrong check character gives a result that carries a checksum error and is not valid.
	Code128Layout wrongCheck;
	wrongCheck.checkOffset = 1;
	auto r = Decode({CODE_START_B, A, B}, wrongCheck);
	EXPECT_FALSE(r.isValid());
	EXPECT_EQ(r.error().kind(), Error::Checksum);

	// Everything else fails without a result.
	EXPECT_EQ(Decode({CODE_START_B, CODE_SHIFT, CODE_SHIFT, A}).format(), BarcodeFormat::None);
	EXPECT_EQ(Decode({CODE_START_B, A, CODE_START_A, B}).format(), BarcodeFormat::None); // start character inside
	EXPECT_EQ(Decode({CODE_START_B}).format(), BarcodeFormat::None);                     // only a check character

	// A symbol character that matches no pattern: 1 1 1 1 1 6.
	auto row = Code128Row({CODE_START_B, A, B, C});
	const int at = 1 + 6 * 2; // third character
	const int bad[] = {1, 1, 1, 1, 1, 6};
	for (int i = 0; i < 6; ++i) row[at + i] = static_cast<uint16_t>(bad[i] * 2);
	EXPECT_EQ(DecodeRow(row).format(), BarcodeFormat::None);

	// The final bar of the stop pattern may not be wider than a quarter of the rest.
	Code128Layout wideBar;
	wideBar.finalBar = 4;
	EXPECT_EQ(Decode({CODE_START_B, A, B}, wideBar).format(), BarcodeFormat::None);
}

TEST(ODCode128ReaderTest, QuietZones)
{
	// The image border counts as an unlimited quiet zone on both sides.
	Code128Layout layout;
	layout.quietLeft = layout.quietRight = 0;
	EXPECT_TRUE(Decode({CODE_START_B, A, B}, layout).isValid());
	layout.quietLeft = layout.quietRight = 1;
	EXPECT_TRUE(Decode({CODE_START_B, A, B}, layout).isValid());

	// With something else in the row, 5 modules of space are needed before the start and after the stop
	// (5 of the stop pattern's 13 modules).
	auto withNeighbours = [](int left, int right) {
		Code128Layout l;
		l.quietLeft = left;
		l.quietRight = right;
		RunRow symbol = Code128Row({CODE_START_B, A, B}, l);
		RunRow row = {20, 4};
		row.insert(row.end(), symbol.begin(), symbol.end());
		row.insert(row.end(), {4, 20});
		return row;
	};
	EXPECT_TRUE(DecodeRow(withNeighbours(5, 5)).isValid());
	EXPECT_FALSE(DecodeRow(withNeighbours(3, 5)).isValid());
	EXPECT_FALSE(DecodeRow(withNeighbours(5, 4)).isValid());
}

TEST(ODCode128ReaderTest, UnevenWidthsAndModuleSizes)
{
	for (int module : {1, 2, 3, 5, 9}) {
		Code128Layout layout;
		layout.module = module;
		auto r = Decode({CODE_START_B, A, B, C, 0, 94}, layout);
		ASSERT_TRUE(r.isValid()) << module;
		EXPECT_EQ(Bytes(r), "ABC ~");
	}

	// Bars one pixel wider and spaces one pixel narrower (ink spread) at 4 px per module.
	Code128Layout layout;
	layout.module = 4;
	auto row = Code128Row({CODE_START_B, A, B, C}, layout);
	for (size_t i = 1; i + 1 < row.size(); ++i) row[i] = static_cast<uint16_t>(i % 2 ? row[i] + 1 : row[i] - 1);
	auto r = DecodeRow(row);
	ASSERT_TRUE(r.isValid());
	EXPECT_EQ(Bytes(r), "ABC");
}
