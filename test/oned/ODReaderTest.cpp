#include "oned/ODReader.h"

#include "Code128Runs.h"
#include "ReadBarcode.h"
#include "ThresholdBinarizer.h"

#include <gtest/gtest.h>

#include <algorithm>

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
