#include "oned/ODReader.h"

#include "Code128Runs.h"
#include "HybridBinarizer.h"
#include "LinearRender.h"
#include "MultiFormatReader.h"
#include "ReadBarcode.h"
#include "ThresholdBinarizer.h"
#include "oned/ODUPCEANCommon.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace Symbra;
using namespace Symbra::OneD::Code128;
using Symbra::Testing::Code128Row;
using Symbra::Testing::RenderRows;

namespace {

constexpr int A = 33, B = 34;

struct TestImage {
	std::vector<uint8_t> pixels;
	int width = 0, height = 0;

	ImageView view() const { return {pixels.data(), width, height, ImageFormat::Lum}; }

	// White rows above and below the symbol rows [top, top + rows).
	static TestImage Symbol(const RunRow& row, int height, int top = 0, int rows = -1)
	{
		TestImage img;
		img.height = height;
		img.pixels = RenderRows(row, height, img.width);
		if (rows < 0) rows = height - top;
		for (int y = 0; y < height; ++y)
			if (y < top || y >= top + rows) std::fill_n(img.pixels.begin() + y * img.width, img.width, 255);
		return img;
	}

	TestImage rotated90() const // clockwise
	{
		TestImage r;
		r.width = height;
		r.height = width;
		r.pixels.resize(pixels.size());
		for (int y = 0; y < height; ++y)
			for (int x = 0; x < width; ++x) r.pixels[x * r.width + (height - 1 - y)] = pixels[y * width + x];
		return r;
	}

	TestImage mirrored() const
	{
		TestImage r = *this;
		for (int y = 0; y < height; ++y) std::reverse(r.pixels.begin() + y * width, r.pixels.begin() + (y + 1) * width);
		return r;
	}
};

std::vector<Result> Scan(const TestImage& img, const ReaderOptions& opts, int maxSymbols = 0)
{
	ThresholdBinarizer bitmap(img.view());
	OneD::Reader reader(opts);
	return reader.decode(bitmap, maxSymbols);
}

const RunRow SYMBOL = Code128Row({CODE_START_B, A, B, A, B});

} // namespace

TEST(ODReaderTest, PositionSpansTheRowsRead)
{
	auto img = TestImage::Symbol(SYMBOL, 60, 10, 40);
	for (bool searchHard : {true, false}) {
		auto res = Scan(img, ReaderOptions().setSearchHard(searchHard));
		ASSERT_EQ(res.size(), 1u) << searchHard;
		const auto& p = res[0].position();
		EXPECT_EQ(res[0].orientation(), 0);
		EXPECT_EQ(p[0].x, 20);
		EXPECT_EQ(p[1].x, img.width - 21);
		EXPECT_GE(res[0].lineCount(), 2);
		// rows are visited from the middle outwards; the position widens to the outermost rows found
		EXPECT_LT(p[0].y, 30);
		EXPECT_GT(p[3].y, 30);
		EXPECT_GE(p[0].y, 10);
		EXPECT_LT(p[3].y, 50);
		if (searchHard) { // every row is read
			EXPECT_EQ(res[0].lineCount(), 40);
			EXPECT_EQ(p[0].y, 10);
			EXPECT_EQ(p[3].y, 49);
		}
	}
}

TEST(ODReaderTest, RequiredLineCount)
{
	// A symbol one row high in a taller image: read on one row only.
	auto img = TestImage::Symbol(SYMBOL, 64, 32, 1);
	EXPECT_TRUE(Scan(img, ReaderOptions()).empty());
	EXPECT_EQ(Scan(img, ReaderOptions().setRequiredLineCount(1)).size(), 1u);
	EXPECT_EQ(Scan(img, ReaderOptions().setPureSymbol(true)).size(), 1u);

	// An image of a single row needs only that row.
	auto single = TestImage::Symbol(SYMBOL, 1);
	EXPECT_EQ(Scan(single, ReaderOptions()).size(), 1u);
	EXPECT_EQ(Scan(single, ReaderOptions().setSearchHard(false)).size(), 1u);

	// Without trying harder the rows next to a find are read before the next regular row, so a symbol of
	// 3 rows in a tall image is confirmed although the regular rows are far apart.
	auto thin = TestImage::Symbol(SYMBOL, 640, 319, 3);
	auto res = Scan(thin, ReaderOptions().setSearchHard(false));
	ASSERT_EQ(res.size(), 1u);
	EXPECT_EQ(res[0].lineCount(), 3);
}

TEST(ODReaderTest, TallImagesHaveEveryLineReadWhereNeeded)
{
	// Searching hard, the lines of a tall image are read every second one first: a symbol on lines between them
	// is found by the second round, in the rows and in the columns, and no line counts twice.
	for (int top : {101, 100}) {
		auto one = TestImage::Symbol(SYMBOL, 200, top, 1);
		for (const auto& img : {one, one.rotated90()}) {
			auto res = Scan(img, ReaderOptions().setRequiredLineCount(1));
			ASSERT_EQ(res.size(), 1u) << top;
			EXPECT_EQ(res[0].lineCount(), 1);
		}
		auto two = TestImage::Symbol(SYMBOL, 200, top, 2);
		auto res = Scan(two, ReaderOptions());
		ASSERT_EQ(res.size(), 1u) << top;
		EXPECT_EQ(res[0].lineCount(), 2);
		EXPECT_TRUE(Scan(two, ReaderOptions().setRequiredLineCount(3)).empty());
	}
}

TEST(ODReaderTest, UpsideDownAndRotated)
{
	auto img = TestImage::Symbol(SYMBOL, 30);

	auto upsideDown = Scan(img.mirrored(), ReaderOptions());
	ASSERT_EQ(upsideDown.size(), 1u);
	EXPECT_EQ(upsideDown[0].text(), "ABAB");
	EXPECT_EQ(upsideDown[0].orientation(), 180);
	EXPECT_EQ(upsideDown[0].position()[0].x, img.width - 21);

	auto turned = img.rotated90();
	auto rotated = Scan(turned, ReaderOptions());
	ASSERT_EQ(rotated.size(), 1u);
	EXPECT_EQ(rotated[0].orientation(), 90);
	EXPECT_EQ(rotated[0].position()[0].y, 20); // reading starts at the top
	EXPECT_TRUE(Scan(turned, ReaderOptions().setScanRotated(false)).empty());

	ThresholdBinarizer bitmap(turned.view());
	ReaderOptions opts;
	EXPECT_EQ(OneD::Reader(opts).decode(bitmap).text(), "ABAB");
	opts.setScanRotated(false);
	EXPECT_FALSE(OneD::Reader(opts).decode(bitmap).isValid());
}

TEST(ODReaderTest, SeveralSymbolsAndLimits)
{
	// Two symbols side by side in one row, and a third below them.
	RunRow second = Code128Row({CODE_START_C, 12, 34, 56});
	RunRow both = SYMBOL;
	both.back() += second.front();
	both.insert(both.end(), second.begin() + 1, second.end());
	auto top = TestImage::Symbol(both, 40);
	auto bottom = TestImage::Symbol(Code128Row({CODE_START_B, B, B, B}), 40);
	TestImage img = top;
	img.height = 80;
	img.pixels.resize(img.width * 80, 255);
	for (int y = 0; y < 40; ++y)
		std::copy_n(bottom.pixels.begin() + y * bottom.width, bottom.width, img.pixels.begin() + (40 + y) * img.width);

	auto all = Scan(img, ReaderOptions());
	std::vector<std::string> texts;
	for (const auto& r : all) texts.push_back(r.text());
	std::sort(texts.begin(), texts.end());
	EXPECT_EQ(texts, (std::vector<std::string>{"123456", "ABAB", "BBB"}));

	EXPECT_EQ(Scan(img, ReaderOptions(), 2).size(), 2u);
	EXPECT_EQ(Scan(img, ReaderOptions(), 1).size(), 1u);

	// Without trying harder each row is read once per direction: only the first symbol of a row is found.
	EXPECT_EQ(Scan(top, ReaderOptions().setSearchHard(false)).size(), 1u);
	EXPECT_EQ(Scan(top, ReaderOptions()).size(), 2u);
}

TEST(ODReaderTest, InvalidSymbolsOnlyWhenAsked)
{
	Testing::Code128Layout layout;
	layout.checkOffset = 5;
	auto img = TestImage::Symbol(Code128Row({CODE_START_B, A, B}, layout), 20);
	EXPECT_TRUE(Scan(img, ReaderOptions()).empty());

	auto kept = Scan(img, ReaderOptions().setKeepInvalid(true));
	ASSERT_EQ(kept.size(), 1u);
	EXPECT_EQ(kept[0].error().kind(), Error::Checksum);
	EXPECT_FALSE(kept[0].isValid());
}

TEST(ODReaderTest, OnlyEnabledFormats)
{
	auto img = TestImage::Symbol(SYMBOL, 20);
	EXPECT_EQ(Scan(img, ReaderOptions().setEnabledFormats(BarcodeFormat::Code128)).size(), 1u);
	EXPECT_TRUE(Scan(img, ReaderOptions().setEnabledFormats(BarcodeFormat::EAN13)).empty());
}

namespace {

using Symbra::Testing::GreyImage;
using Symbra::Testing::LinearRendering;
using Symbra::Testing::RenderLinear;

// Run lengths in modules, quiet zones of 10 modules included.
RunRow Code128Modules(const std::string& text)
{
	std::vector<int> codes = {CODE_START_B};
	for (char c : text) codes.push_back(c - ' ');
	return Code128Row(codes, {1, 10, 10});
}

RunRow EAN13Modules(const std::string& d, const std::string& addOn = {})
{
	using namespace OneD::UPCEANCommon;
	std::vector<int> m = {1, 1, 1};
	auto append = [&](const std::array<int, 4>& p, bool g) {
		for (int i = 0; i < 4; ++i) m.push_back(p[g ? 3 - i : i]);
	};
	const int parities = FIRST_DIGIT_PARITIES[d[0] - '0'];
	for (int i = 1; i <= 6; ++i) append(L_PATTERNS[d[i] - '0'], (parities >> (6 - i)) & 1);
	m.insert(m.end(), {1, 1, 1, 1, 1});
	for (int i = 7; i <= 12; ++i) append(L_PATTERNS[d[i] - '0'], false);
	m.insert(m.end(), {1, 1, 1});
	if (addOn.size() == 5) {
		constexpr int ADDON5[] = {0x18, 0x14, 0x12, 0x11, 0x0C, 0x06, 0x03, 0x0A, 0x09, 0x05};
		auto D = [&](int i) { return addOn[i] - '0'; };
		const int p = ADDON5[(3 * (D(0) + D(2) + D(4)) + 9 * (D(1) + D(3))) % 10];
		m.insert(m.end(), {9, 1, 1, 2});
		for (int i = 0; i < 5; ++i) {
			if (i > 0) m.insert(m.end(), {1, 1});
			append(L_PATTERNS[D(i)], (p >> (4 - i)) & 1);
		}
	}
	return Testing::RowFromModules(m, 1, 10);
}

// Interleaved 2 of 5 with wide elements of 3 modules.
RunRow ITFModules(const std::string& d)
{
	constexpr int WEIGHTS[] = {1, 2, 4, 7, 0};
	auto isWide = [&](char c, int i) {
		const int v = c == '0' ? 11 : c - '0';
		for (int a = 0; a < 5; ++a)
			for (int b = a + 1; b < 5; ++b)
				if (WEIGHTS[a] + WEIGHTS[b] == v) return i == a || i == b;
		return false;
	};
	std::vector<int> m = {1, 1, 1, 1};
	for (size_t k = 0; k + 1 < d.size(); k += 2)
		for (int i = 0; i < 5; ++i) m.insert(m.end(), {isWide(d[k], i) ? 3 : 1, isWide(d[k + 1], i) ? 3 : 1});
	m.insert(m.end(), {3, 1, 1});
	return Testing::RowFromModules(m, 1, 10);
}

std::vector<std::string> Texts(const GreyImage& img, const ReaderOptions& opts = {})
{
	std::vector<std::string> res;
	for (const auto& r : ReadBarcodes(img.view(), opts)) res.push_back(r.text());
	return res;
}

} // namespace

// Sub-pixel edges on the grey rows keep the width ratios where a binarized row loses them, lines at further
// angles cross symbols that no row or column crosses completely, and the mean of neighbouring pixel lines keeps
// the edges that strong pixel noise hides on any single one.
TEST(ODReaderTest, HardRenderingsAreRead)
{
	struct Symbol {
		const char* text;
		RunRow modules;
	};
	const Symbol symbols[] = {{"Symbra 128", Code128Modules("Symbra 128")},
							  {"4006381333931", EAN13Modules("4006381333931")}};
	struct Rendering {
		const char* name;
		LinearRendering r;
	};
	const Rendering renderings[] = {
		{"1.5 px modules, gradient", {.module = 1.5, .gradient = 0.4}},
		{"gradient", {.module = 2.5, .gradient = 0.12}},
		{"blur of 0.5 module, 3 px", {.module = 3, .blur = 1.5}},
		{"blur of 0.55 module, 3 px", {.module = 3, .blur = 1.65}},
		{"turned by 20 degrees", {.module = 2, .angle = 20, .height = 12}},
		{"turned by 200 degrees", {.module = 2, .angle = 200, .height = 12}},
		{"pixel noise of 26 grey levels, 3 px", {.module = 3, .noise = 26}},
		{"turned by 20 degrees, faint (30 grey levels)",
		 {.module = 2, .angle = 20, .height = 12, .dark = 110, .light = 140}},
	};
	for (const auto& s : symbols)
		for (const auto& r : renderings)
			EXPECT_EQ(Texts(RenderLinear(s.modules, r.r)), std::vector<std::string>{s.text})
				<< s.text << ", " << r.name;
}

// A line that enters a tilted ITF symbol through its top or bottom edge can see a shorter number whose
// start and stop patterns happen to occur inside the data; such a piece is never reported.
TEST(ODReaderTest, TiltedITFNeverYieldsAPartialNumber)
{
	for (std::string digits : {"32473758", "6086656496"}) {
		const auto modules = ITFModules(digits);
		for (double angle : {72, 76, 100, 248, 252, 284})
			for (double height : {20, 30}) {
				const auto texts =
					Texts(RenderLinear(modules, {.module = 3, .angle = angle, .height = height, .margin = 60}));
				EXPECT_EQ(texts, std::vector<std::string>{digits}) << angle << " degrees, height " << height;
			}
	}
}

// With the optional add-on policy an EAN-13 whose add-on is crossed by only some of the rows is still one
// symbol: reported once, with its add-on.
TEST(ODReaderTest, AddOnReadOnSomeRowsGivesOneResult)
{
	const auto plain = EAN13Modules("4006381333931");
	const auto withAddOn = EAN13Modules("4006381333931", "12345");
	const int plainLength = Testing::ModuleCount(plain) - 10; // without the right quiet zone
	for (double addOnShare : {0.3, 0.5, 0.8}) {
		auto img = Testing::RenderSymbol(
			[&](double u, double v) {
				return u < plainLength ? Testing::IsBarAt(plain, u)
									   : v < 40 * addOnShare && Testing::IsBarAt(withAddOn, u);
			},
			Testing::ModuleCount(withAddOn), {.module = 2, .height = 40});
		EXPECT_EQ(Texts(img, ReaderOptions().setAddOnPolicy(AddOnPolicy::Optional)),
				  std::vector<std::string>{"4006381333931 12345"})
			<< addOnShare;
		EXPECT_EQ(Texts(img), std::vector<std::string>{"4006381333931"}) << addOnShare;
	}
}

// The grey-level and angled lines are a further attempt: MultiFormatReader makes it when no reader found
// anything in the bitmap, unless asked not to.
TEST(ODReaderTest, GreyLinesAreAFurtherAttemptOfMultiFormatReader)
{
	const auto img = RenderLinear(Code128Modules("Symbra 128"), {.module = 2, .angle = 20, .height = 12});
	const ReaderOptions opts;
	const MultiFormatReader reader(opts);
	const HybridBinarizer bitmap(img.view());
	const auto found = reader.readMultiple(bitmap);
	ASSERT_EQ(found.size(), 1u);
	EXPECT_EQ(found[0].text(), "Symbra 128");
	EXPECT_EQ(reader.read(bitmap).text(), "Symbra 128");
	EXPECT_TRUE(reader.readMultiple(bitmap, 0, false).empty());
}
