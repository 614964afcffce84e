#include "UnsharpMask.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Symbra;

TEST(UnsharpMaskTest, FlatAreasKeepTheirValueAndEdgesGetSteeper)
{
	// A step from 100 to 160 at x = 20: far from it nothing changes, next to it the dark side gets darker and the
	// light side lighter, and the clamped ends stay 0..255.
	const int w = 40, h = 9;
	std::vector<uint8_t> px(w * h);
	for (int y = 0; y < h; ++y)
		for (int x = 0; x < w; ++x) px[y * w + x] = x < 20 ? 100 : 160;
	const LumImage out = UnsharpMasked(ImageView(px.data(), w, h, ImageFormat::Lum));
	for (int y = 0; y < h; ++y) {
		const uint8_t* row = out.data() + y * w;
		EXPECT_EQ(row[0], 100);
		EXPECT_EQ(row[w - 1], 160);
		EXPECT_LT(row[19], 100);
		EXPECT_GT(row[20], 160);
		EXPECT_NEAR(100 - row[19], row[20] - 160, 1); // the same overshoot on both sides
	}

	std::vector<uint8_t> extremes(w * h);
	for (int i = 0; i < w * h; ++i) extremes[i] = (i % w) < 20 ? 0 : 255;
	const LumImage clamped = UnsharpMasked(ImageView(extremes.data(), w, h, ImageFormat::Lum));
	EXPECT_EQ(std::vector<uint8_t>(clamped.data(), clamped.data() + w * h), extremes);
}

TEST(UnsharpMaskTest, StridedAndColourViewsGiveTheSameGrey)
{
	// The same grey picture as a packed view and as the second channel of a 3-byte layout with padded rows, and
	// as small as one pixel.
	const int w = 23, h = 17;
	std::vector<uint8_t> packed(w * h), strided(h * (3 * w + 5));
	for (int y = 0; y < h; ++y)
		for (int x = 0; x < w; ++x)
			packed[y * w + x] = strided[y * (3 * w + 5) + 3 * x + 1] = uint8_t((x * 37 + y * 91) % 256);
	const LumImage a = UnsharpMasked(ImageView(packed.data(), w, h, ImageFormat::Lum));
	const LumImage b = UnsharpMasked(ImageView(strided.data() + 1, w, h, ImageFormat::Lum, 3 * w + 5, 3));
	EXPECT_EQ(std::vector<uint8_t>(a.data(), a.data() + w * h), std::vector<uint8_t>(b.data(), b.data() + w * h));

	const uint8_t one = 77;
	EXPECT_EQ(*UnsharpMasked(ImageView(&one, 1, 1, ImageFormat::Lum)).data(), 77);
}

TEST(UnsharpMaskTest, MirroredPictureGivesMirroredResult)
{
	// The blur is symmetric and the borders are padded alike on both sides, so a mirrored picture must give the
	// mirrored result. Pixels are worked on eight at a time with the rest of a row one by one; with 23 columns
	// mirroring moves pixels from one kind of step to the other, so both must compute the same values.
	const int w = 23, h = 11;
	std::vector<uint8_t> px(w * h), mirrored(w * h);
	unsigned seed = 12345;
	for (int y = 0; y < h; ++y)
		for (int x = 0; x < w; ++x) {
			seed = seed * 1103515245 + 12345;
			const uint8_t v = (seed >> 16) % 3 == 0 ? 0 : (seed >> 16) % 3 == 1 ? 255 : uint8_t(seed >> 20);
			px[y * w + x] = mirrored[y * w + (w - 1 - x)] = v;
		}
	const LumImage a = UnsharpMasked(ImageView(px.data(), w, h, ImageFormat::Lum));
	const LumImage b = UnsharpMasked(ImageView(mirrored.data(), w, h, ImageFormat::Lum));
	for (int y = 0; y < h; ++y)
		for (int x = 0; x < w; ++x) ASSERT_EQ(a.data()[y * w + x], b.data()[y * w + (w - 1 - x)]) << x << "," << y;
}
