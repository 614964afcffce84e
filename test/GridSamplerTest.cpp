#include "GridSampler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace Symbra;

namespace {

BitMatrix RandomGrid(int width, int height, unsigned seed)
{
	std::mt19937 rng(seed);
	BitMatrix grid(width, height);
	for (int y = 0; y < height; ++y)
		for (int x = 0; x < width; ++x) grid.set(x, y, rng() & 1);
	return grid;
}

// Draws grid into an image through toPixel: every pixel takes the colour of the module its centre
// maps back to.
BitMatrix Render(const BitMatrix& grid, const PerspectiveTransform& toPixel, int imageWidth, int imageHeight)
{
	auto toModule = toPixel.inverse();
	BitMatrix image(imageWidth, imageHeight);
	for (int y = 0; y < imageHeight; ++y)
		for (int x = 0; x < imageWidth; ++x) {
			auto m = toModule(PointF{x + 0.5, y + 0.5});
			if (m.x >= 0 && m.x < grid.width() && m.y >= 0 && m.y < grid.height() &&
				grid.get(static_cast<int>(m.x), static_cast<int>(m.y)))
				image.set(x, y);
		}
	return image;
}

PerspectiveTransform Affine(double scale, double dx, double dy)
{
	PerspectiveTransform t;
	t.m11 = scale, t.m22 = scale, t.m31 = dx, t.m32 = dy, t.m33 = 1;
	t.m12 = t.m13 = t.m21 = t.m23 = 0;
	return t;
}

const QuadrilateralF TILTED = {PointF{40.3, 22.1}, PointF{190.7, 45.2}, PointF{170.4, 185.9}, PointF{25.6, 160.3}};

} // namespace

TEST(GridSamplerTest, SamplesAPerspectiveGridExactly)
{
	for (auto [w, h] : {std::pair{25, 25}, std::pair{43, 11}, std::pair{1, 1}}) {
		SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
		auto grid = RandomGrid(w, h, w * 100 + h);
		PerspectiveTransform toPixel(RectangleQuad(w, h), TILTED);
		ASSERT_TRUE(toPixel.isValid());
		auto image = Render(grid, toPixel, 220, 200);

		auto res = SampleGrid(image, w, h, toPixel);
		ASSERT_TRUE(res.isValid());
		EXPECT_EQ(res.bits(), grid);
		// The grid corners, rounded.
		for (int i = 0; i < 4; ++i) {
			EXPECT_EQ(res.position()[i].x, static_cast<int>(TILTED[i].x + 0.5)) << i;
			EXPECT_EQ(res.position()[i].y, static_cast<int>(TILTED[i].y + 0.5)) << i;
		}
	}
}

TEST(GridSamplerTest, RegionsOfInterest)
{
	auto grid = RandomGrid(20, 20, 3);
	auto toPixel = Affine(4, 10, 10);
	auto image = Render(grid, toPixel, 100, 100);

	// Four quadrants with the same transform give the same grid.
	std::vector<ROI> quadrants = {
		{0, 10, 0, 10, toPixel}, {10, 20, 0, 10, toPixel}, {0, 10, 10, 20, toPixel}, {10, 20, 10, 20, toPixel}};
	auto res = SampleGrid(image, 20, 20, quadrants);
	ASSERT_TRUE(res.isValid());
	EXPECT_EQ(res.bits(), grid);
	EXPECT_EQ(res.position()[2], PointI(90, 90));

	// A later ROI overwrites an earlier one: this one reads each module's right neighbour.
	std::vector<ROI> overlapping = {{0, 20, 0, 20, toPixel}, {2, 6, 3, 5, Affine(4, 14, 10)}};
	res = SampleGrid(image, 20, 20, overlapping);
	ASSERT_TRUE(res.isValid());
	for (int y = 0; y < 20; ++y)
		for (int x = 0; x < 20; ++x) {
			bool inSecond = x >= 2 && x < 6 && y >= 3 && y < 5;
			ASSERT_EQ(res.bits().get(x, y), grid.get(inSecond ? x + 1 : x, y)) << x << "," << y;
		}

	// Grid corners that no ROI touches are reported as (0, 0).
	res = SampleGrid(image, 20, 20, std::vector<ROI>{{0, 10, 0, 20, toPixel}});
	ASSERT_TRUE(res.isValid());
	EXPECT_EQ(res.position()[0], PointI(10, 10));
	EXPECT_EQ(res.position()[1], PointI(0, 0));
	EXPECT_EQ(res.position()[2], PointI(0, 0));
	EXPECT_EQ(res.position()[3], PointI(10, 90));
}

TEST(GridSamplerTest, FailsCleanly)
{
	auto grid = RandomGrid(20, 20, 5);
	auto image = Render(grid, Affine(4, 10, 10), 100, 100);
	auto expectEmpty = [](const DetectorResult& r) {
		EXPECT_FALSE(r.isValid());
		for (auto p : r.position()) EXPECT_EQ(p, PointI(0, 0));
	};

	// Partly outside the image, on each side.
	expectEmpty(SampleGrid(image, 20, 20, Affine(4, 30, 10)));
	expectEmpty(SampleGrid(image, 20, 20, Affine(4, 10, -3)));
	expectEmpty(SampleGrid(image, 20, 20, Affine(5.5, 0, 0)));
	// Bad sizes and transforms.
	expectEmpty(SampleGrid(image, 0, 20, Affine(4, 10, 10)));
	expectEmpty(SampleGrid(image, 20, -1, Affine(4, 10, 10)));
	expectEmpty(SampleGrid(image, 20, 20, PerspectiveTransform()));
	const QuadrilateralF bowTie = {PointF{10, 10}, PointF{90, 90}, PointF{90, 10}, PointF{10, 90}};
	expectEmpty(SampleGrid(image, 20, 20, PerspectiveTransform(RectangleQuad(20, 20), bowTie)));
	// ROIs reaching outside the grid.
	expectEmpty(SampleGrid(image, 10, 10, std::vector<ROI>{{0, 11, 0, 10, Affine(4, 10, 10)}}));
	expectEmpty(SampleGrid(image, 10, 10, std::vector<ROI>{{-1, 10, 0, 10, Affine(4, 10, 10)}}));
	expectEmpty(SampleGrid(image, 10, 10, std::vector<ROI>{{0, 10, 5, 4, Affine(4, 10, 10)}}));

	// The image edge is exclusive: the last module centre at x = 19.5 * 4 + 22 = 100 fails, just below passes.
	expectEmpty(SampleGrid(image, 20, 20, Affine(4, 22, 10)));
	EXPECT_TRUE(SampleGrid(image, 20, 20, Affine(4, 21.99, 10)).isValid());

	// Corner modules inside, but the line at infinity crosses the grid: modules in the middle project
	// far away and sampling stops.
	PerspectiveTransform wild;
	wild.m13 = -0.1, wild.m23 = 0, wild.m33 = 1.048; // w = 1.048 - 0.1 x changes sign at x = 10.48
	wild.m11 = -1, wild.m21 = 0, wild.m31 = 10;      // x' = (10 - x) / w: 9.5 and 10.5 at the corners, 250 at x = 10.5
	wild.m12 = -0.5, wild.m22 = 0, wild.m32 = 5.24;  // y' = 5 everywhere
	for (PointF c : {PointF{0.5, 0.5}, PointF{19.5, 0.5}, PointF{19.5, 19.5}, PointF{0.5, 19.5}}) {
		auto p = wild(c);
		ASSERT_TRUE(p.x >= 0 && p.x < 100 && p.y >= 0 && p.y < 100) << c.x << " -> " << p.x << "," << p.y;
	}
	expectEmpty(SampleGrid(image, 20, 20, wild));
}

TEST(GridSamplerTest, CornersNearTheVanishingLineStayNearTheImage)
{
	// x' = x / (1 - x / 3): the module centres land inside a 20-pixel image, the grid's right edge at x = 3
	// projects to about 3e9 pixels.
	PerspectiveTransform t = Affine(1, 0, 0);
	t.m13 = -0.333333333;
	BitMatrix image(20, 20);
	auto res = SampleGrid(image, 3, 1, t);
	ASSERT_TRUE(res.isValid());
	for (auto p : res.position()) {
		EXPECT_TRUE(-20 <= p.x && p.x <= 40) << p.x;
		EXPECT_TRUE(-20 <= p.y && p.y <= 40) << p.y;
	}
}
