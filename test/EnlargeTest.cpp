#include "Enlarge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

using namespace Symbra;

namespace {

std::vector<uint8_t> Pixels(const LumImage& img)
{
	return {img.data(), img.data() + static_cast<size_t>(img.width()) * img.height()};
}

} // namespace

TEST(EnlargeTest, InputPixelsStayAndTheOnesBetweenAreCubicMidpoints)
{
	// A ramp along x and y: its cubic midpoints are the plain averages, away from the repeated edges too
	// (a linear function interpolates exactly). Widths around the 8-pixel vector steps.
	for (int w : {1, 2, 7, 8, 9, 17}) {
		const int h = 5;
		std::vector<uint8_t> px(w * h);
		for (int y = 0; y < h; ++y)
			for (int x = 0; x < w; ++x) px[y * w + x] = static_cast<uint8_t>(10 * x + 20 * y);
		const LumImage out = Enlarged(ImageView(px.data(), w, h, ImageFormat::Lum));
		ASSERT_EQ(out.width(), 2 * w);
		ASSERT_EQ(out.height(), 2 * h);
		auto at = [&out](int x, int y) { return out.data()[y * out.width() + x]; };
		for (int y = 0; y < h; ++y)
			for (int x = 0; x < w; ++x) {
				EXPECT_EQ(at(2 * x, 2 * y), px[y * w + x]);
				if (x > 0 && x + 2 < w) {
					EXPECT_EQ(at(2 * x + 1, 2 * y), 10 * x + 5 + 20 * y) << w;
				}
				if (y > 0 && y + 2 < h) {
					EXPECT_EQ(at(2 * x, 2 * y + 1), 10 * x + 20 * y + 10) << w;
				}
			}
		// past the last pixel the edge repeats: (17 last - previous + 8) / 16, the ramp overshoots by 1
		EXPECT_EQ(at(2 * w - 1, 0), w > 1 ? 10 * (w - 1) + 1 : 0) << w;
	}
}

TEST(EnlargeTest, StepsOvershootWithinTheGreyRange)
{
	// A black-white step: the cubic midpoints next to it overshoot, clamped to 0 and 255; a mid-grey step keeps
	// its overshoot.
	const int w = 12, h = 3;
	for (auto [dark, light] : {std::pair{0, 255}, std::pair{100, 160}}) {
		std::vector<uint8_t> px(w * h);
		for (int i = 0; i < w * h; ++i) px[i] = static_cast<uint8_t>(i % w < 6 ? dark : light);
		const LumImage out = Enlarged(ImageView(px.data(), w, h, ImageFormat::Lum));
		const uint8_t* row = out.data();
		EXPECT_EQ(row[11], (dark + light) / 2 + (dark + light) % 2); // halfway across the step, rounded
		EXPECT_EQ(row[9], std::clamp((17 * dark - light + 8) >> 4, 0, 255));
		EXPECT_EQ(row[13], std::clamp((17 * light - dark + 8) >> 4, 0, 255));
		if (dark > 0) {
			EXPECT_LT(row[9], dark);
			EXPECT_GT(row[13], light);
		}
	}
}

TEST(EnlargeTest, StridedAndColourViewsGiveTheSameResult)
{
	const int w = 19, h = 11;
	std::vector<uint8_t> packed(w * h), strided(h * (3 * w + 5));
	for (int y = 0; y < h; ++y)
		for (int x = 0; x < w; ++x)
			packed[y * w + x] = strided[y * (3 * w + 5) + 3 * x + 1] = static_cast<uint8_t>((x * 37 + y * 91) % 256);
	EXPECT_EQ(Pixels(Enlarged(ImageView(packed.data(), w, h, ImageFormat::Lum))),
			  Pixels(Enlarged(ImageView(strided.data() + 1, w, h, ImageFormat::Lum, 3 * w + 5, 3))));
}
