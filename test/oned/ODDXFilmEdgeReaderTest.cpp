#include "oned/ODDXFilmEdgeReader.h"

#include "DXFilmEdgeImage.h"
#include "ModuleRows.h"
#include "ReadBarcode.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <random>

using namespace Symbra;
using namespace Symbra::OneD;
using namespace Symbra::Testing;

namespace {

const DXCode FN_CODE = {115, 10, 19, false};   // "115-10/19"
const DXCode HALF_CODE = {23, 3, 42, true};    // "23-3/42A"
const DXCode NO_FN_CODE = {106, 5, -1, false}; // "106-5"

// Drives one reader over a sequence of rows the way the linear reader does, with one decoding state for all
// of them, and collects the texts read.
struct RowScan {
	ReaderOptions opts;
	std::unique_ptr<RowReader::DecodingState> state;

	std::vector<Result> read(int rowNumber, const RunRow& row)
	{
		DXFilmEdgeReader reader(opts);
		std::vector<Result> results;
		PatternView next(row);
		int calls = 0;
		do {
			auto res = reader.decodePattern(rowNumber, next, state);
			if (res.isValid()) results.push_back(std::move(res));
			if (++calls > 2 * std::ssize(row) + 2) {
				ADD_FAILURE() << "no progress on row " << rowNumber;
				break;
			}
			if (next.count != 0) {
				next.advance(next.indexInRow() % 2 == 0 ? 2 : 1);
				next.extendToRowEnd();
			}
		} while (next.count != 0);
		return results;
	}
};

std::vector<Result> ReadImage(const GrayImage& img, ReaderOptions opts = {})
{
	return ReadBarcodes(img.view(), opts.setEnabledFormats(BarcodeFormat::DXFilmEdge));
}

// The data bits of `code` with bit `index` set and the parity made right again.
std::vector<bool> WithFixedBitSet(const DXCode& code, int index)
{
	auto bits = DXDataBits(code);
	const int parityIndex = std::ssize(bits) - 2;
	bits[index] = true;
	bits[parityIndex] = false;
	bits[parityIndex] = std::count(bits.begin(), bits.begin() + parityIndex, true) % 2 == 1;
	return bits;
}

} // namespace

TEST(ODDXFilmEdgeReaderTest, ClockRowThenDataRow)
{
	for (const auto& code : {FN_CODE, HALF_CODE, NO_FN_CODE}) {
		const bool fn = code.frame >= 0;
		RowScan scan;
		// A clock row records the clock and yields nothing; the data track next to it is read.
		EXPECT_TRUE(scan.read(50, RowFromModules(DXClockTrack(fn), 3, 10)).empty());
		auto res = scan.read(52, RowFromModules(DXDataTrack(DXDataBits(code)), 3, 10));
		ASSERT_EQ(res.size(), 1u) << DXText(code);
		EXPECT_EQ(res[0].format(), BarcodeFormat::DXFilmEdge);
		EXPECT_EQ(res[0].text(), DXText(code));
		EXPECT_EQ(res[0].symbologyIdentifier(), "");
		EXPECT_FALSE(res[0].error());
		EXPECT_EQ(res[0].position()[0], PointI(30, 52));
		EXPECT_EQ(res[0].position()[1], PointI(30 + (fn ? 31 : 23) * 3 - 1, 52));
	}
}

TEST(ODDXFilmEdgeReaderTest, TextForms)
{
	const std::pair<DXCode, const char*> CASES[] = {
		{{1, 0, -1, false}, "1-0"},          {{127, 15, -1, false}, "127-15"}, {{1, 0, 0, false}, "1-0/0"},
		{{127, 15, 63, true}, "127-15/63A"}, {{64, 8, 32, false}, "64-8/32"},  {{85, 7, 1, true}, "85-7/1A"},
	};
	for (const auto& [code, text] : CASES) {
		RowScan scan;
		scan.read(10, RowFromModules(DXClockTrack(code.frame >= 0), 4, 8));
		auto res = scan.read(14, RowFromModules(DXDataTrack(DXDataBits(code)), 4, 8));
		ASSERT_EQ(res.size(), 1u) << text;
		EXPECT_EQ(res[0].text(), text);
	}
}

// Product number 0, a wrong parity bit and set fixed bits are refused, next to a good clock.
TEST(ODDXFilmEdgeReaderTest, InvalidDataBits)
{
	auto wrongParity = [](const DXCode& code) {
		auto bits = DXDataBits(code);
		bits[bits.size() - 2] = !bits[bits.size() - 2];
		return bits;
	};
	const std::pair<std::vector<bool>, const char*> CASES[] = {
		{DXDataBits({0, 5, -1, false}), "product 0"}, {DXDataBits({0, 5, 12, false}), "product 0 with frame"},
		{wrongParity(NO_FN_CODE), "parity"},          {wrongParity(FN_CODE), "parity with frame"},
		{WithFixedBitSet(NO_FN_CODE, 8), "bit 8"},    {WithFixedBitSet(FN_CODE, 8), "bit 8 with frame"},
		{WithFixedBitSet(FN_CODE, 20), "bit 20"},
	};
	for (const auto& [bits, what] : CASES) {
		RowScan scan;
		scan.read(10, RowFromModules(DXClockTrack(bits.size() == 23), 4, 8));
		EXPECT_TRUE(scan.read(14, RowFromModules(DXDataTrack(bits), 4, 8)).empty()) << what;
	}
	// The first and the last data bit sit next to a bar of the start and of the stop pattern: setting them
	// changes the run lengths, which must not pass either.
	for (int index : {0, 14}) {
		RowScan scan;
		scan.read(10, RowFromModules(DXClockTrack(false), 4, 8));
		EXPECT_TRUE(scan.read(14, RowFromModules(DXDataTrack(WithFixedBitSet(NO_FN_CODE, index)), 4, 8)).empty())
			<< index;
	}
	for (int index : {0, 22}) {
		RowScan scan;
		scan.read(10, RowFromModules(DXClockTrack(true), 4, 8));
		EXPECT_TRUE(scan.read(14, RowFromModules(DXDataTrack(WithFixedBitSet(FN_CODE, index)), 4, 8)).empty()) << index;
	}
}

// A data track is read only next to a clock of its length seen earlier in the scan, aligned to half a module
// and at most four modules of rows away.
TEST(ODDXFilmEdgeReaderTest, DataNeedsItsClock)
{
	const auto data = RowFromModules(DXDataTrack(DXDataBits(FN_CODE)), 4, 8);
	{
		RowScan scan;
		EXPECT_TRUE(scan.read(10, data).empty()); // no clock yet
		scan.read(12, RowFromModules(DXClockTrack(true), 4, 8));
		EXPECT_EQ(scan.read(14, data).size(), 1u);
	}
	{
		RowScan scan; // a clock of the short form does not serve the long data track
		scan.read(12, RowFromModules(DXClockTrack(false), 4, 8));
		EXPECT_TRUE(scan.read(14, data).empty());
	}
	{
		RowScan scan; // clock shifted by one module
		scan.read(12, RowFromModules(DXClockTrack(true), 4, 9));
		EXPECT_TRUE(scan.read(14, data).empty());
	}
	{
		RowScan scan; // 4 modules = 16 rows away
		scan.read(12, RowFromModules(DXClockTrack(true), 4, 8));
		EXPECT_TRUE(scan.read(28, data).empty());
		EXPECT_EQ(scan.read(26, data).size(), 1u);
	}
	{
		// a damaged clock (two of its one-module elements run together) is no clock
		auto clock = DXClockTrack(true);
		clock[11] = true;
		RowScan scan;
		scan.read(12, RowFromModules(clock, 4, 8));
		EXPECT_TRUE(scan.read(14, data).empty());
	}
}

// The clock follows the data tracks read against it, so a slowly drifting strip stays in reach.
TEST(ODDXFilmEdgeReaderTest, ClockFollowsDataTrack)
{
	const auto modules = DXDataTrack(DXDataBits(NO_FN_CODE));
	RowScan scan;
	scan.read(10, RowFromModules(DXClockTrack(false), 6, 8));
	// each data row moved one pixel further right: only in reach because the clock moves along
	for (int shift = 1; shift <= 4; ++shift) {
		auto row = RowFromModules(modules, 6, 8);
		row.front() += shift;
		row.back() -= shift;
		EXPECT_EQ(scan.read(10 + shift, row).size(), 1u) << shift;
	}
}

// The clocks remembered per scan are capped; a flood of clock-like patterns elsewhere does not keep the
// clock of a real symbol from being recorded.
TEST(ODDXFilmEdgeReaderTest, ManyClocks)
{
	RowScan scan;
	RunRow flood = {4};
	for (int i = 0; i < 300; ++i) {
		auto one = RowFromModules(DXClockTrack(true), 2, 3);
		flood.back() += one.front();
		flood.insert(flood.end(), one.begin() + 1, one.end());
	}
	for (int r = 0; r < 50; r += 10) scan.read(r, flood);
	scan.read(60, RowFromModules(DXClockTrack(true), 4, 8));
	EXPECT_EQ(scan.read(62, RowFromModules(DXDataTrack(DXDataBits(FN_CODE)), 4, 8)).size(), 1u);
}

// Without scanRotated the rows above the first row of the scan are not examined.
TEST(ODDXFilmEdgeReaderTest, RowsAboveFirstRow)
{
	const auto clock = RowFromModules(DXClockTrack(true), 4, 8);
	const auto data = RowFromModules(DXDataTrack(DXDataBits(FN_CODE)), 4, 8);
	for (bool rotated : {false, true}) {
		RowScan scan;
		scan.opts.setScanRotated(rotated);
		scan.read(50, data); // the first row
		scan.read(46, clock);
		EXPECT_EQ(scan.read(44, data).size(), rotated ? 1u : 0u) << rotated;
	}
}

namespace {

struct Variant {
	const char* name;
	DXCode code;
	DXStyle style;
	int jpegQuality = 0;
};

DXStyle Style(int module, bool inverted = false, double skew = 0, int blur = 0, int turns = 0, bool clockAbove = true)
{
	DXStyle s;
	s.module = module;
	s.inverted = inverted;
	s.skewDegrees = skew;
	s.blurRadius = blur;
	s.quarterTurns = turns;
	s.clockAbove = clockAbove;
	return s;
}

GrayImage Render(const Variant& v)
{
	const auto img = RenderDXFilmEdge(DXClockTrack(v.code.frame >= 0), DXDataTrack(DXDataBits(v.code)), v.style);
	return v.jpegQuality ? JpegRoundTrip(img, v.jpegQuality) : img;
}

const Variant VARIANTS[] = {
	{"fn m2", FN_CODE, Style(2)},
	{"fn m3", FN_CODE, Style(3)},
	{"half m4", HALF_CODE, Style(4)},
	{"nofn m2", NO_FN_CODE, Style(2)},
	{"nofn m5", NO_FN_CODE, Style(5)},
	{"fn m8", FN_CODE, Style(8)},
	{"inverted fn", FN_CODE, Style(4, true)},
	{"inverted nofn", NO_FN_CODE, Style(3, true)},
	{"skew 2", FN_CODE, Style(4, false, 2)},
	{"skew -3", HALF_CODE, Style(5, false, -3)},
	{"skew 5", NO_FN_CODE, Style(6, false, 5)},
	{"skew 5 m4", FN_CODE, Style(4, false, 5)},
	{"skew -5 inverted", FN_CODE, Style(6, true, -5)},
	{"blur", FN_CODE, Style(4, false, 0, 1)},
	{"blur inverted skew", HALF_CODE, Style(5, true, 3, 1)},
	{"jpeg", FN_CODE, Style(4), 60},
	{"jpeg inverted skew", NO_FN_CODE, Style(5, true, -2), 70},
	{"quarter turn", FN_CODE, Style(4, false, 0, 0, 1)},
	{"three quarter turns", NO_FN_CODE, Style(3, false, 0, 0, 3)},
	{"quarter turn inverted skew", HALF_CODE, Style(5, true, 4, 0, 1)},
	{"half turn", HALF_CODE, Style(4, false, 0, 0, 2)},
	{"clock below", FN_CODE, Style(4, false, 0, 0, 0, false)},
};

} // namespace

TEST(ODDXFilmEdgeReaderTest, ImageVariants)
{
	for (const auto& v : VARIANTS) {
		const auto results = ReadImage(Render(v));
		EXPECT_EQ(results.size(), 1u) << v.name;
		if (results.size() != 1) continue;
		EXPECT_EQ(results[0].text(), DXText(v.code)) << v.name;
		EXPECT_GE(results[0].lineCount(), 2) << v.name;
	}
}

// Images whose tracks are damaged or wrong: nothing is read, with all formats enabled.
TEST(ODDXFilmEdgeReaderTest, BrokenImages)
{
	auto damagedClock = DXClockTrack(true);
	damagedClock[12] = false; // a missing one-module bar
	const std::pair<GrayImage, const char*> CASES[] = {
		{RenderDXFilmEdge(damagedClock, DXDataTrack(DXDataBits(FN_CODE))), "damaged clock"},
		{RenderDXFilmEdge({}, DXDataTrack(DXDataBits(FN_CODE))), "data without clock"},
		{RenderDXFilmEdge(DXClockTrack(true), {}), "clock without data"},
		{RenderDXFilmEdge(DXClockTrack(false), DXDataTrack(DXDataBits({0, 3, -1, false}))), "product 0"},
		{RenderDXFilmEdge(DXClockTrack(false), DXDataTrack(WithFixedBitSet(NO_FN_CODE, 8))), "fixed bit"},
		{RenderDXFilmEdge(DXClockTrack(true), DXDataTrack(WithFixedBitSet(FN_CODE, 20))), "fixed bit 20"},
	};
	for (const auto& [img, what] : CASES) EXPECT_TRUE(ReadBarcodes(img.view()).empty()) << what;

	auto bits = DXDataBits(HALF_CODE);
	bits[21] = !bits[21];
	EXPECT_TRUE(ReadBarcodes(RenderDXFilmEdge(DXClockTrack(true), DXDataTrack(bits)).view()).empty()) << "parity";
}

TEST(ODDXFilmEdgeReaderTest, EnabledByFormatName)
{
	const auto img = RenderDXFilmEdge(DXClockTrack(true), DXDataTrack(DXDataBits(FN_CODE)));
	auto results = ReadBarcodes(img.view(), ReaderOptions().setEnabledFormats(BarcodeFormatsFromString("DXFilmEdge")));
	ASSERT_EQ(results.size(), 1u);
	EXPECT_EQ(results[0].text(), "115-10/19");
	results = ReadBarcodes(img.view()); // all formats
	ASSERT_EQ(results.size(), 1u);
	EXPECT_EQ(results[0].format(), BarcodeFormat::DXFilmEdge);
	EXPECT_TRUE(ReadBarcodes(img.view(), ReaderOptions().setEnabledFormats(BarcodeFormat::Code128)).empty());
}

// A symbol lying entirely above the middle row: without scanRotated the rows there are not read; with it the
// scan reaches them going upwards, meeting the clock track (here the lower one) before the data track.
TEST(ODDXFilmEdgeReaderTest, SymbolAboveMiddle)
{
	auto img = RenderDXFilmEdge(DXClockTrack(true), DXDataTrack(DXDataBits(FN_CODE)), Style(4, false, 0, 0, 0, false));
	// move the tracks to the upper third by adding film base below
	img.pixels.resize(img.pixels.size() * 3, 255);
	img.height *= 3;
	EXPECT_TRUE(ReadImage(img, ReaderOptions().setScanRotated(false)).empty());
	auto results = ReadImage(img);
	ASSERT_EQ(results.size(), 1u);
	EXPECT_EQ(results[0].text(), "115-10/19");
}

// Random rows, and random rows after clock rows of several sizes, through the reader with one state per
// scan: no crash, no read outside the row, and every loop ends (checked by RowScan).
TEST(ODDXFilmEdgeReaderTest, RandomRows)
{
	std::mt19937 rng(16);
	for (int scanNo = 0; scanNo < 200; ++scanNo) {
		RowScan scan;
		scan.opts.setScanRotated(scanNo % 2 == 0);
		const int module = 1 + scanNo % 6;
		for (int r = 0; r < 40; ++r) {
			RunRow row;
			const int kind = (scanNo + r) % 5;
			if (kind == 0) {
				row = RowFromModules(DXClockTrack(r % 2 == 0), module, rng() % 4);
			} else {
				row.resize(1 + rng() % 120);
				for (auto& e : row) {
					switch (kind) {
					case 1:
						e = static_cast<uint16_t>(module * (1 + rng() % 3));
						break; // module multiples
					case 2:
						e = static_cast<uint16_t>(rng() % 8);
						break; // zeros and tiny runs
					case 3:
						e = static_cast<uint16_t>(rng() % 2 ? 65535 : rng() % 4);
						break;
					default:
						e = static_cast<uint16_t>(rng());
						break;
					}
				}
			}
			scan.read(100 + static_cast<int>(rng() % 40) - 20, row);
		}
	}
}

// Writes the committed samples (test/samples/dxfilmedge-*) again; run with --gtest_also_run_disabled_tests.
TEST(ODDXFilmEdgeReaderTest, DISABLED_WriteSamples)
{
	const std::string dir = Symbra::Test::SamplesDir();
	const std::pair<Variant, const char*> SAMPLES[] = {
		{{"", FN_CODE, Style(4)}, "dxfilmedge-frame.png"},
		{{"", NO_FN_CODE, Style(3, false, 0, 0, 1)}, "dxfilmedge-short-rot90.png"},
		{{"", HALF_CODE, Style(5, true, 3, 1)}, "dxfilmedge-half-inverted-skew3.png"},
		{{"", {88, 12, 7, false}, Style(4, true, -4), 70}, "dxfilmedge-negative-skew4.jpg"},
	};
	for (const auto& [v, file] : SAMPLES) {
		auto img = RenderDXFilmEdge(DXClockTrack(v.code.frame >= 0), DXDataTrack(DXDataBits(v.code)), v.style);
		ASSERT_TRUE(WriteImage(img, dir + "/" + file, v.jpegQuality)) << file;
		std::printf("{\"file\": \"%s\", \"symbols\": [{\"format\": \"DXFilmEdge\", \"text\": \"%s\"}]}\n", file,
					DXText(v.code).c_str());
	}
}
