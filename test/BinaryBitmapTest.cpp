#include "BinaryBitmap.h"
#include "BitMatrixIO.h"
#include "ThresholdBinarizer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>
#include <vector>

using namespace Symbra;

namespace {

// Counts how often the matrix is computed.
class CountingBitmap : public BinaryBitmap {
public:
	mutable std::atomic<int> calls = 0;
	using BinaryBitmap::BinaryBitmap;

	std::shared_ptr<const BitMatrix> getBlackMatrix() const override
	{
		++calls;
		std::this_thread::sleep_for(std::chrono::milliseconds(5));
		return std::make_shared<BitMatrix>(binarize(127));
	}
	bool getPatternRow(int, int, RunRow&) const override { return false; }
};

ImageView Lum(const std::vector<uint8_t>& px, int w, int h) { return ImageView(px.data(), w, h, ImageFormat::Lum); }

// Pixel values 0, 127, 128, 255 repeated.
std::vector<uint8_t> Steps(int n)
{
	std::vector<uint8_t> px(n);
	for (int i = 0; i < n; ++i) px[i] = std::array<uint8_t, 4>{0, 127, 128, 255}[i % 4];
	return px;
}

} // namespace

TEST(BinaryBitmapTest, MatrixComputedOnceAcrossThreads)
{
	auto px = Steps(64 * 8);
	CountingBitmap bitmap(Lum(px, 64, 8));
	EXPECT_EQ(bitmap.width(), 64);
	EXPECT_EQ(bitmap.height(), 8);

	std::vector<const BitMatrix*> seen(4);
	std::vector<std::thread> threads;
	for (int i = 0; i < 4; ++i) threads.emplace_back([&, i] { seen[i] = bitmap.getBitMatrix(); });
	for (auto& t : threads) t.join();

	EXPECT_EQ(bitmap.calls, 1);
	ASSERT_NE(seen[0], nullptr);
	for (auto* m : seen) EXPECT_EQ(m, seen[0]);
	EXPECT_EQ(bitmap.getBitMatrix(), seen[0]);
}

TEST(BinaryBitmapTest, Invert)
{
	auto px = Steps(8 * 2);
	ThresholdBinarizer bitmap(Lum(px, 8, 2), 127);
	const auto before = bitmap.getBitMatrix()->copy();
	EXPECT_EQ(ToString(before, 'X', '.', false), "XX..XX..\nXX..XX..\n");

	bitmap.invert();
	EXPECT_TRUE(bitmap.inverted());
	EXPECT_EQ(ToString(*bitmap.getBitMatrix(), 'X', '.', false), "..XX..XX\n..XX..XX\n");
	bitmap.invert();
	EXPECT_EQ(*bitmap.getBitMatrix(), before);
	EXPECT_EQ(std::vector<uint8_t>(before.data(), before.data() + 16),
			  std::vector<uint8_t>(bitmap.getBitMatrix()->data(), bitmap.getBitMatrix()->data() + 16));

	// Inverting before the matrix exists still gives the inverted matrix once it is computed.
	ThresholdBinarizer early(Lum(px, 8, 2), 127);
	early.invert();
	EXPECT_TRUE(early.inverted());
	EXPECT_EQ(ToString(*early.getBitMatrix(), 'X', '.', false), "..XX..XX\n..XX..XX\n");
}

TEST(BinaryBitmapTest, CloseFillsHoles)
{
	// A 3 x 3 black square with a white centre on a white 7 x 7 image.
	std::vector<uint8_t> px(7 * 7, 255);
	for (int y = 2; y <= 4; ++y)
		for (int x = 2; x <= 4; ++x) px[y * 7 + x] = 0;
	px[3 * 7 + 3] = 255;
	const std::string closed = ".......\n.......\n..XXX..\n..XXX..\n..XXX..\n.......\n.......\n";

	ThresholdBinarizer bitmap(Lum(px, 7, 7), 127);
	EXPECT_EQ(ToString(*bitmap.getBitMatrix(), 'X', '.', false)[3 * 8 + 3], '.');
	bitmap.close();
	EXPECT_TRUE(bitmap.isClosed());
	EXPECT_EQ(ToString(*bitmap.getBitMatrix(), 'X', '.', false), closed);

	ThresholdBinarizer early(Lum(px, 7, 7), 127);
	early.close();
	EXPECT_EQ(ToString(*early.getBitMatrix(), 'X', '.', false), closed);

	// Too small for any interior position: unchanged.
	ThresholdBinarizer tiny(Lum(px, 7, 2), 127);
	tiny.close();
	EXPECT_EQ(ToString(*tiny.getBitMatrix(), 'X', '.', false), ".......\n.......\n");
}

TEST(ThresholdBinarizerTest, ThresholdIsInclusive)
{
	auto px = Steps(8);
	auto text = [&](uint8_t threshold) {
		ThresholdBinarizer bitmap(Lum(px, 8, 1), threshold);
		return ToString(*bitmap.getBitMatrix(), 'X', '.', false);
	};
	EXPECT_EQ(text(127), "XX..XX..\n");
	EXPECT_EQ(text(0), "X...X...\n");
	EXPECT_EQ(text(255), "XXXXXXXX\n");
}

TEST(ThresholdBinarizerTest, AnyLayout)
{
	// 37 x 5 random pixels (long enough for the 16-byte loops and their tails) in several layouts.
	const int w = 37, h = 5;
	std::mt19937 rng(7);
	std::vector<uint8_t> lum(w * h);
	for (auto& v : lum) v = rng() % 256;
	auto expected = [&](int x, int y) { return lum[y * w + x] <= 100; };
	auto check = [&](const ImageView& view, const char* name) {
		ThresholdBinarizer bitmap(view, 100);
		auto* m = bitmap.getBitMatrix();
		ASSERT_NE(m, nullptr);
		ASSERT_EQ(m->width(), w);
		for (int y = 0; y < h; ++y)
			for (int x = 0; x < w; ++x) ASSERT_EQ(m->get(x, y), expected(x, y)) << name << " " << x << "," << y;
	};

	check(Lum(lum, w, h), "packed");

	std::vector<uint8_t> padded(50 * h, 0);
	for (int y = 0; y < h; ++y) std::copy_n(lum.begin() + y * w, w, padded.begin() + y * 50);
	check(ImageView(padded.data(), w, h, ImageFormat::Lum, 50), "row padding");

	// Colour layouts: the green byte is read.
	std::vector<uint8_t> rgb(w * h * 3, 255), rgbx(w * h * 4, 255);
	for (int i = 0; i < w * h; ++i) {
		rgb[3 * i + 1] = lum[i];
		rgbx[4 * i + 1] = lum[i];
	}
	check(ImageView(rgb.data(), w, h, ImageFormat::RGB), "RGB");
	check(ImageView(rgbx.data(), w, h, ImageFormat::RGBX), "RGBX");

	// Negative strides: a view upside down and mirrored, turned back by 180 degrees.
	std::vector<uint8_t> reversed(lum.rbegin(), lum.rend());
	check(Lum(reversed, w, h).rotated(180), "rotated");
}

TEST(ThresholdBinarizerTest, PatternRows)
{
	// 10 x 20 view: column x holds x black pixels at its bottom.
	const int w = 10, h = 20;
	std::vector<uint8_t> px(w * h, 200);
	for (int x = 0; x < w; ++x)
		for (int y = h - x; y < h; ++y) px[y * w + x] = 10;
	ThresholdBinarizer bitmap(Lum(px, w, h), 127);

	RunRow row;
	ASSERT_TRUE(bitmap.getPatternRow(19, 0, row));
	EXPECT_EQ(row, (RunRow{1, 9, 0}));
	ASSERT_TRUE(bitmap.getPatternRow(0, 0, row));
	EXPECT_EQ(row, (RunRow{10}));

	// Turned by 90 degrees the view is 20 x 10 and row r is column r read from the bottom up.
	ASSERT_TRUE(bitmap.getPatternRow(3, 90, row));
	EXPECT_EQ(row, (RunRow{0, 3, 17}));
	ASSERT_TRUE(bitmap.getPatternRow(9, 90, row));
	EXPECT_EQ(row, (RunRow{0, 9, 11}));
	// Turned by 270 degrees row r is column 9 - r read from the top down.
	ASSERT_TRUE(bitmap.getPatternRow(3, 270, row));
	EXPECT_EQ(row, (RunRow{14, 6, 0}));
	EXPECT_FALSE(bitmap.getPatternRow(10, 90, row));
	EXPECT_FALSE(bitmap.getPatternRow(-1, 0, row));
}
