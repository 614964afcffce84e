#include "ContrastMap.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Symbra;

namespace {

// A plain ground of grey 128 with a little noise (+-5 levels) and, where `patch` says so, stripes of 4 pixels
// alternating between 100 and 140.
template<typename Patch>
std::vector<uint8_t> Picture(int w, int h, Patch patch)
{
	std::vector<uint8_t> px(w * h);
	unsigned seed = 7;
	for (int y = 0; y < h; ++y)
		for (int x = 0; x < w; ++x) {
			seed = seed * 1103515245 + 12345;
			const int noise = static_cast<int>((seed >> 16) % 11) - 5;
			px[y * w + x] = static_cast<uint8_t>(patch(x, y) ? ((x / 4) % 2 ? 100 : 140) : 128 + noise);
		}
	return px;
}

} // namespace

TEST(ContrastMapTest, MarksTheBlocksOfAStripedPatch)
{
	// The patch covers the blocks 2..4 x 1..3 (pixels 16..39 x 8..31) of a 64 x 48 picture.
	const int w = 64, h = 48;
	const auto px = Picture(w, h, [](int x, int y) { return x >= 16 && x < 40 && y >= 8 && y < 32; });
	const ContrastMap map(ImageView(px.data(), w, h, ImageFormat::Lum), 24);
	EXPECT_TRUE(map.at(16, 8));
	EXPECT_TRUE(map.at(39, 31));
	EXPECT_FALSE(map.at(15, 8)); // the noise stays below the threshold
	EXPECT_FALSE(map.at(40, 31));
	EXPECT_FALSE(map.at(-1, 10));
	EXPECT_FALSE(map.at(64, 10));
	EXPECT_FALSE(map.solidAreaMiddles().empty());
	EXPECT_EQ(map.solidAreaMiddles(), std::vector<PointI>{PointI(28, 20)}); // block (3, 2), the patch's middle

	// Noise alone is no contrast at this threshold, and a patch of 2 x 2 blocks no solid area.
	const auto plain = Picture(w, h, [](int, int) { return false; });
	EXPECT_TRUE(ContrastMap(ImageView(plain.data(), w, h, ImageFormat::Lum), 24).solidAreaMiddles().empty());
	EXPECT_FALSE(ContrastMap(ImageView(plain.data(), w, h, ImageFormat::Lum), 8).solidAreaMiddles().empty());
	const auto small = Picture(w, h, [](int x, int y) { return x >= 16 && x < 32 && y >= 8 && y < 24; });
	EXPECT_TRUE(ContrastMap(ImageView(small.data(), w, h, ImageFormat::Lum), 24).solidAreaMiddles().empty());
}

TEST(ContrastMapTest, EdgesColourAndTinyImages)
{
	// 29 columns: the last block (pixels 21..28) overlaps its neighbour and sees stripes in the last columns.
	const int w = 29, h = 24;
	const auto px = Picture(w, h, [](int x, int) { return x >= 25; });
	const ContrastMap map(ImageView(px.data(), w, h, ImageFormat::Lum), 24);
	EXPECT_TRUE(map.at(28, 0));
	EXPECT_TRUE(map.at(24, 23));
	EXPECT_FALSE(map.at(20, 0));

	// A colour image counts by its green channel, as the grey-level readers take it.
	std::vector<uint8_t> rgb(w * h * 3);
	for (int i = 0; i < w * h; ++i) {
		rgb[3 * i] = static_cast<uint8_t>(i % 2 ? 0 : 255); // contrast in red only
		rgb[3 * i + 1] = px[i];
		rgb[3 * i + 2] = 128;
	}
	const ContrastMap colour(ImageView(rgb.data(), w, h, ImageFormat::RGB), 24);
	EXPECT_TRUE(colour.at(28, 0));
	EXPECT_FALSE(colour.at(0, 0));

	// An image too small for a solid area (under 3 blocks either way) counts as contrast everywhere inside it:
	// it is not left out for lack of one.
	const auto strip = Picture(64, 23, [](int, int) { return false; });
	const ContrastMap thin(ImageView(strip.data(), 64, 23, ImageFormat::Lum), 24);
	EXPECT_TRUE(thin.at(0, 0));
	EXPECT_FALSE(thin.solidAreaMiddles().empty());
	const uint8_t one = 77;
	const ContrastMap tiny(ImageView(&one, 1, 1, ImageFormat::Lum), 24);
	EXPECT_TRUE(tiny.at(0, 0));
	EXPECT_FALSE(tiny.at(1, 0));
	EXPECT_FALSE(tiny.solidAreaMiddles().empty());
	EXPECT_EQ(tiny.solidAreaMiddles(), std::vector<PointI>{PointI(0, 0)});
}

TEST(ContrastMapTest, SymbolAreasTakeInEdgesAndTextButNotASymbolBeside)
{
	auto box = [](int left, int top, int right, int bottom) {
		return CornerQuad{PointI{left, top}, {right, top}, {right, bottom}, {left, bottom}};
	};
	// A 200 x 100 matrix symbol: 25 + 8 pixels all round.
	const std::vector<SymbolArea> matrix = {SymbolArea(box(100, 100, 300, 200))};
	EXPECT_TRUE(AllAtSymbols({PointI(200, 150), PointI(200, 225), PointI(67, 100)}, matrix));
	EXPECT_FALSE(AllAtSymbols({PointI(200, 150), PointI(200, 240)}, matrix));
	// An upright linear symbol as long: 50 + 8 pixels under and over its bars for its text, 8 along it.
	const std::vector<SymbolArea> linear = {SymbolArea(box(100, 100, 300, 200), true, 180)};
	EXPECT_TRUE(AllAtSymbols({PointI(200, 255), PointI(92, 150)}, linear));
	EXPECT_FALSE(AllAtSymbols({PointI(200, 262)}, linear));
	EXPECT_FALSE(AllAtSymbols({PointI(90, 150)}, linear));
	// Turned by a quarter, its text is beside it.
	const std::vector<SymbolArea> turned = {SymbolArea(box(100, 100, 200, 300), true, 90)};
	EXPECT_TRUE(AllAtSymbols({PointI(255, 200)}, turned));
	EXPECT_FALSE(AllAtSymbols({PointI(150, 90)}, turned));
	// A place 3 pixels high (a misreading along a row of modules) reaches only 3 + 8 pixels beyond itself.
	const std::vector<SymbolArea> thin = {SymbolArea(box(100, 100, 300, 103), true, 0)};
	EXPECT_TRUE(AllAtSymbols({PointI(200, 114)}, thin));
	EXPECT_FALSE(AllAtSymbols({PointI(200, 120)}, thin));
	// Nothing to cover is covered; something to cover needs a place.
	EXPECT_TRUE(AllAtSymbols({}, {}));
	EXPECT_FALSE(AllAtSymbols({PointI(0, 0)}, {}));
}
