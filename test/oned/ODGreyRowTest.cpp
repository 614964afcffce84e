#include "oned/ODGreyRow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace Symbra;
using namespace Symbra::OneD;

// On a picture that is linear in x and y, bilinear sampling is exact: a line's samples are the picture's values
// along it, and the mean with its neighbours a pixel away (along the image axis closer to the line's normal
// (-dy, dx), which decides the side of `before` and `after`) is shifted by the picture's slope along that axis.
TEST(ODGreyRowTest, LinesAndTheirNeighboursOnALinearPicture)
{
	const int w = 60, h = 50;
	auto value = [](double x, double y) { return 2 * x + y + 10; }; // at pixel centres x + 0.5, y + 0.5 (10 .. 177)
	std::vector<uint8_t> px(w * h);
	for (int y = 0; y < h; ++y)
		for (int x = 0; x < w; ++x) px[y * w + x] = static_cast<uint8_t>(value(x, y));
	const ImageView image(px.data(), w, h, ImageFormat::Lum);

	struct Case {
		double degrees;
		int before, after;
		double shift; // of the mean against the line itself, in grey levels
	};
	// flat lines have their neighbours above and below (1 per row), steep ones left and right (2 per column);
	// the normal of a line at 30 degrees points down (+y), of one at 70 degrees left (-x)
	const Case cases[] = {{30, 0, 0, 0},  {30, 1, 1, 0}, {30, 0, 1, 0.5}, {30, 1, 0, -0.5}, {-20, 0, 2, 1},
						  {70, 0, 1, -1}, {70, 1, 0, 1}, {110, 0, 1, -1}, {0, 1, 1, 0},     {90, 0, 2, -2}};
	GreyRowMeasure m;
	for (const auto& c : cases) {
		const double a = c.degrees * 3.14159265358979323846 / 180, dx = std::cos(a), dy = std::sin(a);
		const double x0 = 20.5, y0 = 20.5; // well inside: no neighbour reaches the border
		m.sampleLine(image, x0, y0, dx, dy, 10, c.before, c.after);
		ASSERT_EQ(m.samples().size(), 10u);
		for (int i = 0; i < 10; ++i)
			EXPECT_NEAR(m.samples()[i], value(x0 - 0.5 + i * dx, y0 - 0.5 + i * dy) + c.shift, 0.05)
				<< c.degrees << " degrees, " << c.before << " / " << c.after << ", sample " << i;
	}

	// rows: the mean of the rows given
	m.sampleRow(image, 10, 3);
	for (int x = 0; x < w; ++x) EXPECT_FLOAT_EQ(m.samples()[x], static_cast<float>(value(x, 11))) << x;
}
