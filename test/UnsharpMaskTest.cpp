#include "UnsharpMask.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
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

TEST(UnsharpMaskTest, FineDetailMeasuresNoiseAndSmallStructuresNotGradientsOrBlur)
{
	const int w = 160, h = 120;
	auto detail = [&](const std::vector<uint8_t>& px) {
		return FineDetail(ImageView(px.data(), w, h, ImageFormat::Lum));
	};
	auto picture = [&](auto f) {
		std::vector<uint8_t> px(w * h);
		for (int y = 0; y < h; ++y)
			for (int x = 0; x < w; ++x) px[y * w + x] = static_cast<uint8_t>(f(x, y));
		return px;
	};

	// flat areas and linear gradients cancel exactly, and so do straight edges
	EXPECT_EQ(detail(picture([](int x, int y) { return x + y / 2; })), 0);
	EXPECT_EQ(detail(picture([](int x, int) { return x % 40 < 20 ? 40 : 200; })), 0);

	// Gaussian noise of deviation 20 around mid grey (rarely clamped) scores about 20
	std::mt19937 rng(7);
	std::normal_distribution<double> gauss(128, 20);
	const auto noisy = picture([&](int, int) { return std::clamp(std::lround(gauss(rng)), 0L, 255L); });
	EXPECT_NEAR(detail(noisy), 20, 2);

	// Sharp modules of 4 pixels are fine detail as well; blurred ones (ramps over 4 pixels) much less.
	const auto sharp = picture([](int x, int y) { return (x / 4 + y / 4) % 2 ? 40 : 200; });
	const auto blurred = picture([](int x, int y) {
		auto ramp = [](int v) { return std::abs(v % 8 - 4) / 4.0; }; // 0 .. 1 and back over 8 pixels
		return 40 + 160 * ramp(x) * ramp(y);
	});
	EXPECT_NEAR(detail(sharp), 16, 1);
	EXPECT_LT(detail(blurred), detail(sharp) / 2);

	// the same picture as the middle channel of a 3-byte layout; images too small to measure
	std::vector<uint8_t> rgb(3 * w * h);
	for (int i = 0; i < w * h; ++i) rgb[3 * i + 1] = noisy[i];
	EXPECT_EQ(FineDetail(ImageView(rgb.data() + 1, w, h, ImageFormat::Lum, 3 * w, 3)), detail(noisy));
	EXPECT_EQ(FineDetail(ImageView(noisy.data(), 2, 2, ImageFormat::Lum)), 0);
}
