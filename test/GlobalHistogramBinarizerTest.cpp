#include "GlobalHistogramBinarizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <random>
#include <thread>
#include <vector>

using namespace Symbra;

TEST(GlobalHistogramBinarizerTest, BlackPoint)
{
	std::array<int, 32> h = {};
	EXPECT_EQ(EstimateBlackPoint(h), -1); // empty

	h[2] = 100;
	h[28] = 200;
	// Valley score (x - 2)^2 * (28 - x) peaks at x = 19.
	EXPECT_EQ(EstimateBlackPoint(h), 19 * 8);
	h[19] = 150;
	h[20] = 10;
	EXPECT_EQ(EstimateBlackPoint(h), 18 * 8); // a filled valley bucket scores less

	std::array<int, 32> close = {};
	close[10] = 5;
	close[12] = 5;
	EXPECT_EQ(EstimateBlackPoint(close), -1); // peaks only 2 buckets apart
	close[12] = 0;
	close[13] = 5;
	EXPECT_EQ(EstimateBlackPoint(close), 12 * 8); // 3 apart: the valley next to the second peak wins

	// With one peak every other bucket scores 0 and bucket 0 becomes the second peak.
	std::array<int, 32> single = {};
	single[31] = 1000;
	EXPECT_EQ(EstimateBlackPoint(single), 21 * 8);
	single[31] = 0;
	single[2] = 1000;
	EXPECT_EQ(EstimateBlackPoint(single), -1);
}

TEST(GlobalHistogramBinarizerTest, BlackMatrix)
{
	// Histogram rows are y = 10, 20, 30, 40, columns 10..39: background 228 with a dark bar (20) below x = 25.
	const int w = 50, h = 50;
	std::vector<uint8_t> px(w * h, 228);
	for (int y = 0; y < h; ++y)
		for (int x = 0; x < 25; ++x) px[y * w + x] = 20;
	px[5] = 152; // exactly the black point (19 * 8)
	px[6] = 153;

	GlobalHistogramBinarizer bitmap(ImageView(px.data(), w, h, ImageFormat::Lum));
	auto* m = bitmap.getBitMatrix();
	ASSERT_NE(m, nullptr);
	EXPECT_TRUE(m->get(5, 0));
	EXPECT_FALSE(m->get(6, 0));
	EXPECT_TRUE(m->get(24, 49));
	EXPECT_FALSE(m->get(25, 49));

	// One dark value everywhere: no second peak 3 buckets away, no matrix.
	std::vector<uint8_t> grey(w * h, 16);
	EXPECT_EQ(GlobalHistogramBinarizer(ImageView(grey.data(), w, h, ImageFormat::Lum)).getBitMatrix(), nullptr);
	// A lighter one is measured against the empty bucket 0 and comes out all white.
	std::fill(grey.begin(), grey.end(), 128);
	GlobalHistogramBinarizer light(ImageView(grey.data(), w, h, ImageFormat::Lum));
	ASSERT_NE(light.getBitMatrix(), nullptr);
	int l, t;
	EXPECT_FALSE(light.getBitMatrix()->getTopLeftOnBit(l, t));
}

TEST(GlobalHistogramBinarizerTest, PatternRowIsSharpened)
{
	// The 160 between two whites is above the black point 152 but becomes black after sharpening:
	// (4 * 160 - 228 - 228) / 2 = 92.
	std::vector<uint8_t> px = {20, 20, 20, 228, 228, 228, 160, 228, 228, 228};
	GlobalHistogramBinarizer bitmap(ImageView(px.data(), 10, 1, ImageFormat::Lum));
	RunRow row;
	ASSERT_TRUE(bitmap.getPatternRow(0, 0, row));
	EXPECT_EQ(row, (RunRow{0, 3, 3, 1, 3}));

	// Read backwards through a rotated view.
	ASSERT_TRUE(bitmap.getPatternRow(0, 180, row));
	EXPECT_EQ(row, (RunRow{3, 1, 3, 3, 0}));

	// The end pixels are not sharpened: a 160 at the start stays white.
	std::vector<uint8_t> ends = {160, 228, 228, 228, 20, 20, 20, 228, 160, 228};
	ASSERT_TRUE(GlobalHistogramBinarizer(ImageView(ends.data(), 10, 1, ImageFormat::Lum)).getPatternRow(0, 0, row));
	EXPECT_EQ(row, (RunRow{4, 3, 1, 1, 1}));

	EXPECT_FALSE(bitmap.getPatternRow(1, 0, row));
	EXPECT_FALSE(bitmap.getPatternRow(0, 90, row)); // a column of one pixel
	// A flat dark row has no usable black point; a flat light one is measured against the empty bucket 0.
	std::vector<uint8_t> flat(10, 16);
	EXPECT_FALSE(GlobalHistogramBinarizer(ImageView(flat.data(), 10, 1, ImageFormat::Lum)).getPatternRow(0, 0, row));
	std::fill(flat.begin(), flat.end(), 90);
	EXPECT_TRUE(GlobalHistogramBinarizer(ImageView(flat.data(), 10, 1, ImageFormat::Lum)).getPatternRow(0, 0, row));
	EXPECT_EQ(row, RunRow{10});
}

namespace {

// The row method written out pixel by pixel: histogram of the row, black point, sharpened threshold.
bool ReferenceRow(const std::vector<int>& px, RunRow& runs)
{
	std::array<int, 32> h = {};
	for (int v : px) h[v >> 3]++;
	int bp = EstimateBlackPoint(h);
	if (bp <= 1) return false;
	const int n = static_cast<int>(px.size());
	std::vector<uint8_t> black(n);
	black[0] = px[0] < bp;
	black[n - 1] = px[n - 1] < bp;
	for (int x = 1; x < n - 1; ++x) black[x] = (4 * px[x] - px[x - 1] - px[x + 1]) / 2 < bp;
	runs.assign(1, 0);
	bool colour = false;
	for (auto b : black) {
		if (bool(b) != colour) {
			colour = b;
			runs.push_back(0);
		}
		++runs.back();
	}
	if (colour) runs.push_back(0);
	return true;
}

} // namespace

TEST(GlobalHistogramBinarizerTest, PatternRowsMatchPixelDefinition)
{
	// Noisy bar patterns in a 61 x 23 image, read as rows and (turned) as columns, forwards and backwards.
	const int w = 61, h = 23;
	std::mt19937 rng(3);
	std::vector<uint8_t> px(w * h);
	for (int i = 0; i < w * h; ++i)
		px[i] = std::clamp<int>(((i * 7 / 5) % 3 ? 200 : 40) + int(rng() % 121) - 60, 0, 255);
	GlobalHistogramBinarizer bitmap(ImageView(px.data(), w, h, ImageFormat::Lum));

	int compared = 0;
	for (int rotation : {0, 90, 180, 270}) {
		const bool turned = rotation % 180 != 0;
		const int rows = turned ? w : h, cols = turned ? h : w;
		for (int r = 0; r < rows; ++r) {
			std::vector<int> line(cols);
			for (int c = 0; c < cols; ++c) {
				int x = rotation == 0 ? c : rotation == 90 ? r : rotation == 180 ? w - 1 - c : w - 1 - r;
				int y = rotation == 0 ? r : rotation == 90 ? h - 1 - c : rotation == 180 ? h - 1 - r : c;
				line[c] = px[y * w + x];
			}
			RunRow expected, actual;
			bool ok = ReferenceRow(line, expected);
			ASSERT_EQ(bitmap.getPatternRow(r, rotation, actual), ok) << rotation << " " << r;
			if (ok) {
				ASSERT_EQ(actual, expected) << rotation << " " << r;
				++compared;
			}
		}
	}
	EXPECT_GT(compared, 100);
}

TEST(GlobalHistogramBinarizerTest, RowBuffersArePerThread)
{
	// Two threads read rows of different widths at the same time; each must see its own row.
	std::vector<uint8_t> a(300), b(1000);
	for (size_t i = 0; i < a.size(); ++i) a[i] = (i / 10) % 2 ? 230 : 20;
	for (size_t i = 0; i < b.size(); ++i) b[i] = (i / 25) % 2 ? 230 : 20;
	GlobalHistogramBinarizer ba(ImageView(a.data(), 300, 1, ImageFormat::Lum));
	GlobalHistogramBinarizer bb(ImageView(b.data(), 1000, 1, ImageFormat::Lum));
	RunRow ra, rb;
	ASSERT_TRUE(ba.getPatternRow(0, 0, ra));
	ASSERT_TRUE(bb.getPatternRow(0, 0, rb));

	std::atomic<int> mismatches = 0;
	auto worker = [&](const GlobalHistogramBinarizer& bitmap, const RunRow& expected) {
		RunRow row;
		for (int i = 0; i < 2000; ++i)
			if (!bitmap.getPatternRow(0, 0, row) || row != expected) ++mismatches;
	};
	std::thread t1(worker, std::cref(ba), std::cref(ra)), t2(worker, std::cref(bb), std::cref(rb));
	t1.join();
	t2.join();
	EXPECT_EQ(mismatches, 0);
}
