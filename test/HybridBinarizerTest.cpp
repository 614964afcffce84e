/*
 * Compares the block-based binarizer byte for byte with a plain reference that computes a
 * threshold per 8 x 8 block, smooths it over neighbouring blocks, fills blocks without one and
 * then compares the pixels. Synthetic images cover noise, sparse contrast, the exact contrast
 * limit and uniform grey. Views with a side under 40 pixels are compared with the global histogram
 * binarizer instead, and other memory layouts must give the same matrix as the plain image.
 */
#include "HybridBinarizer.h"
#include "GlobalHistogramBinarizer.h"

#include "Canvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

using namespace Symbra;
using Symbra::Testing::Canvas;

namespace {

// Gradient, noise, a few dark rectangles and a flat low-contrast patch.
Canvas PhotoLike(int w, int h, unsigned seed)
{
	std::mt19937 rng(seed);
	Canvas g(w, h);
	// The sum can pass 255 near the bottom right corner, so it is clamped before it is stored in a
	// byte.
	for (int y = 0; y < h; ++y)
		for (int x = 0; x < w; ++x)
			g.at(x, y) = std::clamp<int>(60 + 150 * x / w + 40 * y / h + int(rng() % 31) - 15, 0, 255);
	for (int i = 0; i < 6; ++i) {
		int x0 = rng() % w, y0 = rng() % h, bw = 3 + rng() % 20, bh = 3 + rng() % 20, v = rng() % 60;
		for (int y = y0; y < std::min(h, y0 + bh); ++y)
			for (int x = x0; x < std::min(w, x0 + bw); ++x) g.at(x, y) = v;
	}
	// Drawn last so that no rectangle breaks it. Its values span 140 to 144, far below the
	// contrast limit, so blocks inside it get no threshold of their own.
	for (int y = 0; y < std::min(h, 24); ++y)
		for (int x = 0; x < std::min(w, 24); ++x) g.at(x, y) = 140 + (x + y) % 5;
	return g;
}

// The block method written out pixel by pixel.
BitMatrix Reference(const Canvas& g)
{
	// Block counts round up, and the last block is pushed back inside the image. At width 41 there
	// are 6 blocks and the last starts at 33, not 40, overlapping its neighbour. The smoothing
	// below needs at least 5 blocks each way.
	const int bw = (g.width + 7) / 8, bh = (g.height + 7) / 8;
	auto left = [&](int bx) { return std::min(8 * bx, g.width - 8); };
	auto top = [&](int by) { return std::min(8 * by, g.height - 8); };

	std::vector<int> thr(bw * bh);
	for (int by = 0; by < bh; ++by)
		for (int bx = 0; bx < bw; ++bx) {
			int mn = 255, mx = 0;
			for (int y = top(by); y < top(by) + 8; ++y)
				for (int x = left(bx); x < left(bx) + 8; ++x) {
					mn = std::min<int>(mn, g.at(x, y));
					mx = std::max<int>(mx, g.at(x, y));
				}
			// 0 marks a block without contrast. It cannot clash with a real threshold: a range
			// above 24 needs a maximum of at least 25, so the midpoint is 12 or more.
			thr[by * bw + bx] = mx - mn > 24 ? (mn + mx) >> 1 : 0;
		}

	std::vector<int> smooth(bw * bh);
	for (int by = 0; by < bh; ++by)
		for (int bx = 0; bx < bw; ++bx) {
			int c = thr[by * bw + bx];
			// The block counts twice here and once more in the window, so it has weight 3. Zero
			// thresholds add nothing to the count: a lone 112 gives 336 / 3 = 112.
			int sum = 2 * c, n = c ? 2 : 0;
			// Near the border the 5 x 5 window is shifted inwards rather than cut off, so it still
			// contains the block itself.
			int cx = std::clamp(bx, 2, bw - 3), cy = std::clamp(by, 2, bh - 3);
			for (int dy = -2; dy <= 2; ++dy)
				for (int dx = -2; dx <= 2; ++dx) {
					int t = thr[(cy + dy) * bw + cx + dx];
					sum += t;
					n += t != 0;
				}
			smooth[by * bw + bx] = n ? sum / n : 0;
		}

	// Blocks still at 0 take the next non-zero value in reading order, across row ends; those
	// after the last one take that last value. {0, 90, 0, 60, 0} becomes {90, 90, 60, 60, 60}. If
	// all are 0, they stay 0.
	std::vector<size_t> gap;
	int last = 0;
	for (size_t i = 0; i < smooth.size(); ++i) {
		if (smooth[i] == 0) {
			gap.push_back(i);
		} else {
			for (auto j : gap) smooth[j] = smooth[i];
			gap.clear();
			last = smooth[i];
		}
	}
	for (auto j : gap) smooth[j] = last;

	BitMatrix m(g.width, g.height);
	// The order matters where the shifted last blocks overlap their neighbours: the later block
	// overwrites the pixels. A pixel equal to the threshold is black.
	for (int by = 0; by < bh; ++by)
		for (int bx = 0; bx < bw; ++bx)
			for (int y = top(by); y < top(by) + 8; ++y)
				for (int x = left(bx); x < left(bx) + 8; ++x) m.set(x, y, g.at(x, y) <= smooth[by * bw + bx]);
	return m;
}

void ExpectSameBytes(const BitMatrix& a, const BitMatrix& b)
{
	// The sizes must match first, because the byte comparison takes its length from a alone.
	ASSERT_EQ(a.width(), b.width());
	ASSERT_EQ(a.height(), b.height());
	ASSERT_TRUE(std::equal(a.data(), a.data() + a.width() * a.height(), b.data()));
}

} // namespace

TEST(HybridBinarizerTest, MatchesBlockMethodOnPhotoLikeImages)
{
	// Sizes on and off the block grid, down to the smallest that uses blocks.
	for (auto [w, h] : {std::pair{40, 40}, {41, 47}, {63, 100}, {100, 41}, {123, 77}, {256, 64}}) {
		auto g = PhotoLike(w, h, w * 1000 + h);
		HybridBinarizer bitmap(g.view());
		auto* m = bitmap.getBitMatrix();
		ASSERT_NE(m, nullptr);
		SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
		ExpectSameBytes(*m, Reference(g));
	}
}

TEST(HybridBinarizerTest, SparseContrastFillsGapsLikeBlockMethod)
{
	// Contrast in a few blocks only: most smoothed thresholds are 0 and take the next non-zero value, which
	// may lie many block rows further on, or the last one when nothing follows.
	const std::vector<std::vector<std::pair<int, int>>> patches = {{{0, 0}},
																   {{196, 196}},
																   {{0, 100}},
																   {{196, 0}, {0, 196}},
																   {{100, 0}, {8, 100}, {150, 180}},
																   {{16, 40}, {80, 32}},
																   {{80, 32}, {16, 40}, {120, 120}, {8, 128}},
																   {{0, 40}, {0, 64}}};
	for (auto& blocks : patches) {
		// 204 is not a multiple of 8, so the last block starts at 196, which is why patches sit
		// there.
		Canvas g(204, 204, 128);
		int shade = 0;
		for (auto [x0, y0] : blocks) {
			// A checkerboard of 200 and 40 + shade gives a block it fills the threshold 120, then
			// 135, 150 and 165 for later patches, so a gap filled from the wrong patch shows up.
			for (int y = y0; y < y0 + 8; ++y)
				for (int x = x0; x < x0 + 8; ++x) g.at(x, y) = (x + y) % 2 ? 200 : 40 + shade;
			shade += 30; // a different threshold per patch
		}
		HybridBinarizer bitmap(g.view());
		ASSERT_NE(bitmap.getBitMatrix(), nullptr);
		SCOPED_TRACE(blocks.size());
		ExpectSameBytes(*bitmap.getBitMatrix(), Reference(g));
	}
}

TEST(HybridBinarizerTest, BlockContrastLimit)
{
	// One block holds 100..124 (range 24): no contrast anywhere, only value 0 would be black.
	Canvas g(40, 40, 100);
	// The limit is exclusive: a range of exactly 24 still counts as no contrast.
	g.at(3, 3) = 124;
	int l, t;
	HybridBinarizer flat(g.view());
	EXPECT_FALSE(flat.getBitMatrix()->getTopLeftOnBit(l, t));

	// 100..125: that block's threshold 112 spreads to every block, so everything but the 125 is black.
	g.at(3, 3) = 125;
	// With 5 x 5 blocks every smoothing window is the whole image, so each block sees the one
	// threshold (100 + 125) >> 1 = 112 and no gap is left to fill.
	HybridBinarizer bitmap(g.view());
	auto* m = bitmap.getBitMatrix();
	for (int y = 0; y < 40; ++y)
		for (int x = 0; x < 40; ++x) ASSERT_EQ(m->get(x, y), !(x == 3 && y == 3)) << x << "," << y;
}

TEST(HybridBinarizerTest, UniformImages)
{
	for (uint8_t v : {0, 1, 128, 255}) {
		Canvas g(48, 40, v);
		HybridBinarizer bitmap(g.view());
		auto* m = bitmap.getBitMatrix();
		ASSERT_NE(m, nullptr);
		// Without contrast the threshold stays 0, and only pixels of value 0 are not above it.
		// Black is stored as 255.
		for (int i = 0; i < 48 * 40; ++i) ASSERT_EQ(m->data()[i], v == 0 ? 255 : 0) << int(v);
	}
}

TEST(HybridBinarizerTest, SmallViewsUseTheHistogram)
{
	for (auto [w, h] : {std::pair{39, 100}, {100, 39}, {8, 8}}) {
		auto g = PhotoLike(w, h, 5);
		HybridBinarizer hybridBitmap(g.view());
		GlobalHistogramBinarizer globalBitmap(g.view());
		auto* hybrid = hybridBitmap.getBitMatrix();
		auto* global = globalBitmap.getBitMatrix();
		// The histogram method may find no black point and return null; both must then do so.
		ASSERT_EQ(hybrid == nullptr, global == nullptr);
		if (hybrid) ExpectSameBytes(*hybrid, *global);
	}
	// Makes sure that the loop compared at least one real matrix and not just null with null.
	auto g = PhotoLike(39, 100, 5);
	HybridBinarizer bitmap(g.view());
	EXPECT_NE(bitmap.getBitMatrix(), nullptr);
}

TEST(HybridBinarizerTest, OtherLayouts)
{
	// Unequal sides off the block grid, so that swapped dimensions or strides cannot go unnoticed.
	auto g = PhotoLike(57, 45, 11);
	auto expected = Reference(g);

	// Green channel of an RGB image.
	std::vector<uint8_t> rgb(g.pixels.size() * 3, 7);
	// Red and blue stay at 7, so reading the wrong channel would give a uniform image.
	for (size_t i = 0; i < g.pixels.size(); ++i) rgb[3 * i + 1] = g.pixels[i];
	auto check = [](const ImageView& view, const BitMatrix& expected) {
		HybridBinarizer bitmap(view);
		ASSERT_NE(bitmap.getBitMatrix(), nullptr);
		ExpectSameBytes(*bitmap.getBitMatrix(), expected);
	};
	check(ImageView(rgb.data(), g.width, g.height, ImageFormat::RGB), expected);

	// Rows stored bottom up (negative row stride).
	std::vector<uint8_t> flipped(g.pixels.size());
	for (int y = 0; y < g.height; ++y)
		std::copy_n(g.pixels.begin() + y * g.width, g.width, flipped.begin() + (g.height - 1 - y) * g.width);
	// The view starts at the last stored row and steps backwards, so its row 0 is the top of the
	// picture.
	ImageView upsideDown(flipped.data() + (g.height - 1) * g.width, g.width, g.height, ImageFormat::Lum, -g.width);
	check(upsideDown, expected);

	// A turned view (pixel stride != 1) is binarized as the turned image.
	check(g.view().rotated(90), Reference(g.turned90()));
}
