#include "oned/ODITFReader.h"

#include "Code128Runs.h"
#include "DiscreteRuns.h"
#include "ReadBarcode.h"

#include <gtest/gtest.h>

using namespace Symbra;
using namespace Symbra::OneD;
using namespace Symbra::Testing;

namespace {

// Narrow/wide patterns of the digits 0-9 (first element most significant, 1 = wide).
constexpr int DIGIT_PATTERNS[10] = {0x06, 0x11, 0x09, 0x18, 0x05, 0x14, 0x0C, 0x03, 0x12, 0x0A};

struct ITFLayout : RowLayout {
	int wide = 3;
};

// `pairs` is a list of narrow/wide patterns of 10 elements (bars of the first digit interleaved with the
// spaces of the second); Pairs() makes them from digits.
RunRow ITFRowFromPairs(const std::vector<int>& pairs, const ITFLayout& l = {})
{
	std::vector<int> widths = {1, 1, 1, 1};
	for (int p : pairs) AppendNarrowWide(widths, p, 10, l.wide);
	widths.insert(widths.end(), {l.wide, 1, 1});
	return RowFromModuleWidths(widths, l);
}

std::vector<int> Pairs(const std::string& digits)
{
	std::vector<int> pairs;
	for (size_t i = 0; i + 1 < digits.size(); i += 2) {
		const int a = DIGIT_PATTERNS[digits[i] - '0'], b = DIGIT_PATTERNS[digits[i + 1] - '0'];
		int p = 0;
		for (int k = 4; k >= 0; --k) p = (p << 2) | (((a >> k) & 1) << 1) | ((b >> k) & 1);
		pairs.push_back(p);
	}
	return pairs;
}

RunRow ITFRow(const std::string& digits, const ITFLayout& l = {}) { return ITFRowFromPairs(Pairs(digits), l); }

Result DecodeRow(const RunRow& row, const ReaderOptions& opts = {})
{
	ITFReader reader(opts);
	PatternView view(row);
	std::unique_ptr<RowReader::DecodingState> state;
	return reader.decodePattern(2, view, state);
}

const auto ITF_ONLY = ReaderOptions().setEnabledFormats(BarcodeFormat::ITF);

} // namespace

TEST(ODITFReaderTest, DigitsCheckDigitAndPosition)
{
	auto r = DecodeRow(ITFRow("12345678"));
	ASSERT_TRUE(r.isValid());
	EXPECT_EQ(r.format(), BarcodeFormat::ITF);
	EXPECT_EQ(r.text(), "12345678");
	EXPECT_EQ(r.symbologyIdentifier(), "]I0");
	// start 4, four pairs of 18 modules, stop 5 modules, 2 px per module
	EXPECT_EQ(r.position()[0], PointI(24, 2));
	EXPECT_EQ(r.position()[1], PointI(24 + 2 * (4 + 4 * 18 + 5) - 1, 2));

	auto itf14 = DecodeRow(ITFRow("00012345600012"));
	EXPECT_EQ(itf14.text(), "00012345600012");
	EXPECT_EQ(itf14.symbologyIdentifier(), "]I1"); // the last digit is a GS1 check digit

	// The check digit of 0 1 2 is 3.
	EXPECT_EQ(DecodeRow(ITFRow("0123"), ITF_ONLY).symbologyIdentifier(), "]I1");
	EXPECT_EQ(DecodeRow(ITFRow("0124"), ITF_ONLY).symbologyIdentifier(), "]I0");
	auto checked = ReaderOptions(ITF_ONLY).setCheckItfDigit(true);
	EXPECT_TRUE(DecodeRow(ITFRow("0123"), checked).isValid());
	auto bad = DecodeRow(ITFRow("0124"), checked);
	EXPECT_FALSE(bad.isValid());
	EXPECT_EQ(bad.error().kind(), Error::Checksum);
	EXPECT_EQ(bad.text(), "0124");

	// Every digit in both positions of a pair, with a wide:narrow ratio of 2 as well.
	ITFLayout ratio2;
	ratio2.wide = 2;
	for (const auto* digits : {"0123456789", "9876543210"}) {
		EXPECT_EQ(DecodeRow(ITFRow(digits)).text(), digits);
		EXPECT_EQ(DecodeRow(ITFRow(digits, ratio2)).text(), digits);
	}
}

TEST(ODITFReaderTest, MinimumLength)
{
	// Six digits with several formats enabled, four with ITF alone; half of that when the symbol spans
	// the whole row, from the first bar to the last space (whole pairs: 3 digits mean 2 pairs).
	ITFLayout spanning;
	spanning.quietLeft = spanning.quietRight = 1;
	struct Case {
		std::string digits;
		bool itfOnly, spansRow, valid;
	} const CASES[] = {
		{"123456", false, false, true}, {"1234", false, false, false}, {"1234", true, false, true},
		{"12", true, false, false},     {"1234", false, true, true},   {"12", false, true, false},
		{"12", true, true, true},
	};
	for (const auto& c : CASES) {
		auto row = c.spansRow ? ITFRow(c.digits, spanning) : BetweenBars(ITFRow(c.digits));
		EXPECT_EQ(DecodeRow(row, c.itfOnly ? ITF_ONLY : ReaderOptions()).isValid(), c.valid)
			<< c.digits << " " << c.itfOnly << " " << c.spansRow;
	}
}

TEST(ODITFReaderTest, QuietZones)
{
	// In front 6 modules; behind more than twice the sum of both thresholds (4 px each at 2 px per module).
	struct Case {
		int quietLeft, quietRight;
		bool valid;
	} const CASES[] = {{12, 12, true}, {6, 12, true}, {5, 12, false}, {12, 9, true}, {12, 8, false}};
	for (const auto& c : CASES) {
		ITFLayout l;
		l.quietLeft = c.quietLeft;
		l.quietRight = c.quietRight;
		EXPECT_EQ(DecodeRow(BetweenBars(ITFRow("123456", l))).isValid(), c.valid) << c.quietLeft << " " << c.quietRight;
	}

	// A symbol filling the row may have narrow margins, but they must be alike.
	ITFLayout l;
	l.quietLeft = 1;
	for (int right : {1, 2}) {
		l.quietRight = right;
		EXPECT_TRUE(DecodeRow(ITFRow("123456", l)).isValid()) << right;
	}
	l.quietRight = 3;
	EXPECT_FALSE(DecodeRow(ITFRow("123456", l)).isValid());

	// ITF-14 in a bearer frame: the vertical bearer bars cross every row 10 modules from the symbol.
	auto row = ITFRow("15400141288763");
	RunRow framed = {10, 10};
	framed.push_back(20);
	framed.insert(framed.end(), row.begin() + 1, row.end() - 1);
	framed.insert(framed.end(), {20, 10, 10});
	auto r = DecodeRow(framed);
	EXPECT_EQ(r.text(), "15400141288763");
	EXPECT_EQ(r.symbologyIdentifier(), "]I1");
}

TEST(ODITFReaderTest, DataEndsAtTheStopPattern)
{
	// A pair with three wide bars, or an element far wider than its threshold, ends the data: the stop pattern
	// must follow right there.
	auto pairs = Pairs("123456");
	const int threeWideBars = 0x2A8 | 0x01; // W n W n W n n n n w
	auto broken = pairs;
	broken.insert(broken.begin() + 2, threeWideBars);
	EXPECT_FALSE(DecodeRow(ITFRowFromPairs(broken)).isValid());

	auto row = ITFRow("12345678");
	row[1 + 4 + 10 + 1] = 60; // a space of 30 modules in the second pair
	EXPECT_FALSE(DecodeRow(row).isValid());

	// A start pattern with a wide element is no start pattern.
	auto wideStart = ITFRow("123456");
	wideStart[2] = 6;
	EXPECT_FALSE(DecodeRow(wideStart).isValid());

	// A narrow first stop bar is no stop pattern.
	auto narrowStop = ITFRow("123456");
	narrowStop[narrowStop.size() - 4] = 2;
	EXPECT_FALSE(DecodeRow(narrowStop).isValid());
}

TEST(ODITFReaderTest, ReadFromImage)
{
	// Through the linear reader: the minimum length depends on the enabled formats.
	int width = 0;
	auto pixels = RenderRows(BetweenBars(ITFRow("0123")), 20, width);
	ImageView image(pixels.data(), width, 20, ImageFormat::Lum);
	auto res = ReadBarcodes(image, ITF_ONLY);
	ASSERT_EQ(res.size(), 1u);
	EXPECT_EQ(res[0].text(), "0123");
	EXPECT_TRUE(
		ReadBarcodes(image, ReaderOptions().setEnabledFormats(BarcodeFormat::ITF | BarcodeFormat::Code39)).empty());

	pixels = RenderRows(ITFRow("01234567"), 20, width);
	image = ImageView(pixels.data(), width, 20, ImageFormat::Lum);
	res = ReadBarcodes(image);
	ASSERT_EQ(res.size(), 1u);
	EXPECT_EQ(res[0].format(), BarcodeFormat::ITF);
	EXPECT_EQ(res[0].text(), "01234567");
}
