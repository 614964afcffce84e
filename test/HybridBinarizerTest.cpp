#include "HybridBinarizer.h"
#include "GlobalHistogramBinarizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

using namespace Symbra;

namespace {

struct Gray {
	int w, h;
	std::vector<uint8_t> px;
	uint8_t operator()(int x, int y) const { return px[y * w + x]; }
	ImageView view() const { return ImageView(px.data(), w, h, ImageFormat::Lum); }
};

// Gradient, noise, a few dark rectangles and a flat low-contrast patch.
Gray PhotoLike(int w, int h, unsigned seed)
{
	std::mt19937 rng(seed);
	Gray g{w, h, std::vector<uint8_t>(w * h)};
	for (int y = 0; y < h; ++y)
		for (int x = 0; x < w; ++x)
			g.px[y * w + x] = std::clamp<int>(60 + 150 * x / w + 40 * y / h + int(rng() % 31) - 15, 0, 255);
	for (int i = 0; i < 6; ++i) {
		int x0 = rng() % w, y0 = rng() % h, bw = 3 + rng() % 20, bh = 3 + rng() % 20, v = rng() % 60;
		for (int y = y0; y < std::min(h, y0 + bh); ++y)
			for (int x = x0; x < std::min(w, x0 + bw); ++x) g.px[y * w + x] = v;
	}
	for (int y = 0; y < std::min(h, 24); ++y)
		for (int x = 0; x < std::min(w, 24); ++x) g.px[y * w + x] = 140 + (x + y) % 5;
	return g;
}

// The block method written out pixel by pixel.
BitMatrix Reference(const Gray& g)
{
	const int bw = (g.w + 7) / 8, bh = (g.h + 7) / 8;
	auto left = [&](int bx) { return std::min(8 * bx, g.w - 8); };
	auto top = [&](int by) { return std::min(8 * by, g.h - 8); };

	std::vector<int> thr(bw * bh);
	for (int by = 0; by < bh; ++by)
		for (int bx = 0; bx < bw; ++bx) {
			int mn = 255, mx = 0;
			for (int y = top(by); y < top(by) + 8; ++y)
				for (int x = left(bx); x < left(bx) + 8; ++x) {
					mn = std::min<int>(mn, g(x, y));
					mx = std::max<int>(mx, g(x, y));
				}
			thr[by * bw + bx] = mx - mn > 24 ? (mn + mx) >> 1 : 0;
		}

	std::vector<int> smooth(bw * bh);
	for (int by = 0; by < bh; ++by)
		for (int bx = 0; bx < bw; ++bx) {
			int c = thr[by * bw + bx];
			int sum = 2 * c, n = c ? 2 : 0;
			int cx = std::clamp(bx, 2, bw - 3), cy = std::clamp(by, 2, bh - 3);
			for (int dy = -2; dy <= 2; ++dy)
				for (int dx = -2; dx <= 2; ++dx) {
					int t = thr[(cy + dy) * bw + cx + dx];
					sum += t;
					n += t != 0;
				}
			smooth[by * bw + bx] = n ? sum / n : 0;
		}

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

	BitMatrix m(g.w, g.h);
	for (int by = 0; by < bh; ++by)
		for (int bx = 0; bx < bw; ++bx)
			for (int y = top(by); y < top(by) + 8; ++y)
				for (int x = left(bx); x < left(bx) + 8; ++x) m.set(x, y, g(x, y) <= smooth[by * bw + bx]);
	return m;
}

void ExpectSameBytes(const BitMatrix& a, const BitMatrix& b)
{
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
		Gray g{204, 204, std::vector<uint8_t>(204 * 204, 128)};
		int shade = 0;
		for (auto [x0, y0] : blocks) {
			for (int y = y0; y < y0 + 8; ++y)
				for (int x = x0; x < x0 + 8; ++x) g.px[y * g.w + x] = (x + y) % 2 ? 200 : 40 + shade;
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
	Gray g{40, 40, std::vector<uint8_t>(1600, 100)};
	g.px[3 * 40 + 3] = 124;
	int l, t;
	HybridBinarizer flat(g.view());
	EXPECT_FALSE(flat.getBitMatrix()->getTopLeftOnBit(l, t));

	// 100..125: that block's threshold 112 spreads to every block, so everything but the 125 is black.
	g.px[3 * 40 + 3] = 125;
	HybridBinarizer bitmap(g.view());
	auto* m = bitmap.getBitMatrix();
	for (int y = 0; y < 40; ++y)
		for (int x = 0; x < 40; ++x) ASSERT_EQ(m->get(x, y), !(x == 3 && y == 3)) << x << "," << y;
}

TEST(HybridBinarizerTest, UniformImages)
{
	for (uint8_t v : {0, 1, 128, 255}) {
		Gray g{48, 40, std::vector<uint8_t>(48 * 40, v)};
		HybridBinarizer bitmap(g.view());
		auto* m = bitmap.getBitMatrix();
		ASSERT_NE(m, nullptr);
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
		ASSERT_EQ(hybrid == nullptr, global == nullptr);
		if (hybrid) ExpectSameBytes(*hybrid, *global);
	}
	auto g = PhotoLike(39, 100, 5);
	HybridBinarizer bitmap(g.view());
	EXPECT_NE(bitmap.getBitMatrix(), nullptr);
}

TEST(HybridBinarizerTest, OtherLayouts)
{
	auto g = PhotoLike(57, 45, 11);
	auto expected = Reference(g);

	// Green channel of an RGB image.
	std::vector<uint8_t> rgb(g.px.size() * 3, 7);
	for (size_t i = 0; i < g.px.size(); ++i) rgb[3 * i + 1] = g.px[i];
	auto check = [](const ImageView& view, const BitMatrix& expected) {
		HybridBinarizer bitmap(view);
		ASSERT_NE(bitmap.getBitMatrix(), nullptr);
		ExpectSameBytes(*bitmap.getBitMatrix(), expected);
	};
	check(ImageView(rgb.data(), g.w, g.h, ImageFormat::RGB), expected);

	// Rows stored bottom up (negative row stride).
	std::vector<uint8_t> flipped(g.px.size());
	for (int y = 0; y < g.h; ++y) std::copy_n(g.px.begin() + y * g.w, g.w, flipped.begin() + (g.h - 1 - y) * g.w);
	ImageView upsideDown(flipped.data() + (g.h - 1) * g.w, g.w, g.h, ImageFormat::Lum, -g.w);
	check(upsideDown, expected);

	// A turned view (pixel stride != 1) is binarized as the turned image.
	Gray turned{g.h, g.w, std::vector<uint8_t>(g.px.size())};
	for (int y = 0; y < turned.h; ++y)
		for (int x = 0; x < turned.w; ++x) turned.px[y * turned.w + x] = g(y, g.h - 1 - x);
	check(g.view().rotated(90), Reference(turned));
}
