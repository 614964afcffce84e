#include "ConcentricFinder.h"

#include "BitMatrixIO.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace Symbra;

namespace {

constexpr double PI = 3.14159265358979323846;

const FixedPattern<5, 7> QR_FINDER = {1, 1, 3, 1, 1};
const FixedPattern<7, 7> BULLSEYE = {1, 1, 1, 1, 1, 1, 1};

// Shapes: black where the pattern is black, in module coordinates relative to its centre.
bool QRFinderShape(double u, double v)
{
	double r = std::max(std::abs(u), std::abs(v));
	return r < 1.5 || (r >= 2.5 && r < 3.5);
}

bool BullseyeShape(double u, double v) // centre module, then rings out to 5.5 modules
{
	double r = std::max(std::abs(u), std::abs(v));
	return r < 5.5 && static_cast<int>(r + 0.5) % 2 == 0;
}

struct Scene {
	PointF center;
	double moduleSize;
	double angle; // degrees
	double blur;  // radius of a box blur, in pixels (0: none)
	double threshold = 0.5;
	double stretchX = 1;
};

// Renders shape with 3x3 supersampling, an optional box blur, then thresholds the grey value.
template<typename SHAPE>
BitMatrix Render(SHAPE shape, const Scene& s, int size)
{
	const double c = std::cos(s.angle * PI / 180), sn = std::sin(s.angle * PI / 180);
	std::vector<double> grey(size * size);
	for (int y = 0; y < size; ++y)
		for (int x = 0; x < size; ++x) {
			int hits = 0;
			for (int j = 0; j < 3; ++j)
				for (int i = 0; i < 3; ++i) {
					double px = x + (i + 0.5) / 3 - s.center.x, py = y + (j + 0.5) / 3 - s.center.y;
					double u = (c * px + sn * py) / s.moduleSize / s.stretchX;
					double v = (-sn * px + c * py) / s.moduleSize;
					hits += shape(u, v);
				}
			grey[y * size + x] = hits / 9.0;
		}

	int r = static_cast<int>(s.blur);
	if (r > 0) {
		std::vector<double> tmp(grey.size());
		for (int pass = 0; pass < 2; ++pass) { // horizontal, then vertical
			for (int y = 0; y < size; ++y)
				for (int x = 0; x < size; ++x) {
					double sum = 0;
					int n = 0;
					for (int k = -r; k <= r; ++k) {
						int xx = pass == 0 ? x + k : x, yy = pass == 0 ? y : y + k;
						if (xx >= 0 && xx < size && yy >= 0 && yy < size) {
							sum += grey[yy * size + xx];
							++n;
						}
					}
					tmp[y * size + x] = sum / n;
				}
			std::swap(grey, tmp);
		}
	}

	BitMatrix image(size, size);
	for (int y = 0; y < size; ++y)
		for (int x = 0; x < size; ++x) image.set(x, y, grey[y * size + x] > s.threshold);
	return image;
}

std::string Describe(const Scene& s)
{
	return "module " + std::to_string(s.moduleSize) + " angle " + std::to_string(s.angle) + " blur " +
		   std::to_string(s.blur) + " threshold " + std::to_string(s.threshold);
}

std::vector<Scene> Scenes(double cx, double cy)
{
	std::vector<Scene> scenes;
	for (double module : {3.0, 5.0, 8.0, 12.0})
		for (double angle : {0.0, 10.0, 30.0, 45.0, 77.0})
			for (double blur : {0.0, module / 3}) {
				scenes.push_back({{cx, cy}, module, angle, blur});
				if (blur > 0 && module >= 5) // ink spread: black runs grow, white ones shrink
					scenes.push_back({{cx, cy}, module, angle, blur, 0.3});
			}
	return scenes;
}

} // namespace

TEST(ConcentricFinderTest, LocatesQRFinderPatterns)
{
	for (auto s : Scenes(0.3, -0.4)) {
		SCOPED_TRACE(Describe(s));
		const int size = static_cast<int>(12 * s.moduleSize) + 10;
		s.center += PointF(size / 2, size / 2);
		auto image = Render(QRFinderShape, s, size);
		// Start somewhere in the centre square, as a row scan would.
		PointF start = s.center + PointF{0.8 * s.moduleSize, 0.3 * s.moduleSize};
		int range = 3 * 7 * static_cast<int>(std::ceil(s.moduleSize * 1.5));
		auto fp = LocateConcentricPattern<true>(image, QR_FINDER, start, range);
		ASSERT_TRUE(fp.has_value());
		EXPECT_LE(distance(PointF(*fp), s.center), std::max(1.0, s.moduleSize / 4));
		EXPECT_GE(fp->extent, 6 * s.moduleSize);
		EXPECT_LE(fp->extent, 8.5 * s.moduleSize);

		// The corners of the middle of the black ring, 3 modules from the centre.
		auto quad = FindConcentricPatternCorners(image, *fp, fp->extent, 2);
		if (s.moduleSize >= 5 || s.blur == 0) {
			ASSERT_TRUE(quad.has_value());
			for (auto corner : *quad) {
				double dist = distance(corner, s.center);
				EXPECT_NEAR(dist, 3 * std::sqrt(2.0) * s.moduleSize, std::max(1.5, 0.2 * s.moduleSize));
			}
		}
	}
}

TEST(ConcentricFinderTest, LocatesAztecBullseyes)
{
	for (auto s : Scenes(0.5, 0.2)) {
		if (s.threshold != 0.5) continue; // the strict check is for crisp patterns
		SCOPED_TRACE(Describe(s));
		const int size = static_cast<int>(16 * s.moduleSize) + 10;
		s.center += PointF(size / 2, size / 2);
		auto image = Render(BullseyeShape, s, size);
		// The centre module is small (blurred, a 3-pixel one shrinks to a plus sign): start at its middle,
		// as a row scan through it would.
		PointF start = s.center;
		int range = 2 * 11 * static_cast<int>(std::ceil(s.moduleSize));
		auto fp = LocateConcentricPattern<false>(image, BULLSEYE, start, range);
		ASSERT_TRUE(fp.has_value());
		EXPECT_LE(distance(PointF(*fp), s.center), std::max(1.0, s.moduleSize / 4));
		EXPECT_GE(fp->extent, 6 * s.moduleSize);
		EXPECT_LE(fp->extent, 8.5 * s.moduleSize);

		// The corners of the middle of the white ring 3 modules from the centre.
		auto quad = FindConcentricPatternCorners(image, *fp, fp->extent, 3);
		if (s.moduleSize >= 5 || s.blur == 0) {
			ASSERT_TRUE(quad.has_value());
			for (auto corner : *quad)
				EXPECT_NEAR(distance(corner, s.center), 3 * std::sqrt(2.0) * s.moduleSize,
							std::max(1.5, 0.2 * s.moduleSize));
		}
	}
}

TEST(ConcentricFinderTest, RejectsBrokenOrElongatedPatterns)
{
	Scene s{{100.5, 100.5}, 6, 0, 0};
	int range = 3 * 7 * 9;
	{
		// A black bar fills the white ring left and right of the centre: the horizontal check fails.
		auto image = Render(
			[](double u, double v) { return QRFinderShape(u, v) || (std::abs(v) < 0.5 && std::abs(u) < 3); }, s, 200);
		EXPECT_FALSE(LocateConcentricPattern<true>(image, QR_FINDER, s.center, range));
	}
	{
		// Stretched horizontally every direction matches 1:1:3:1:1, but beyond a factor of 5 between the
		// widest and narrowest spread the pattern is rejected.
		Scene wide = s;
		wide.moduleSize = 3;
		wide.stretchX = 4;
		EXPECT_TRUE(
			LocateConcentricPattern<true>(Render(QRFinderShape, wide, 200), QR_FINDER, wide.center, 3 * 7 * 18));
		wide.stretchX = 6;
		EXPECT_FALSE(
			LocateConcentricPattern<true>(Render(QRFinderShape, wide, 200), QR_FINDER, wide.center, 3 * 7 * 18));
	}
	{
		// Nothing there.
		BitMatrix blank(50, 50);
		EXPECT_FALSE(LocateConcentricPattern<true>(blank, QR_FINDER, PointF{25, 25}, 30));
	}
	{
		// Half outside the image.
		auto image = Render(QRFinderShape, {{2.5, 100.5}, 6, 0, 0}, 200);
		EXPECT_FALSE(LocateConcentricPattern<true>(image, QR_FINDER, PointF{2.5, 100.5}, range));
		EXPECT_FALSE(LocateConcentricPattern<true>(image, QR_FINDER, PointF{-20, 100.5}, range));
	}
}

TEST(ConcentricFinderTest, CenterOfRing)
{
	BitMatrix ring = ParseBitMatrix(".........\n"
									".........\n"
									"..XXXXX..\n"
									"..X...X..\n"
									"..X...X..\n"
									"..X...X..\n"
									"..XXXXX..\n"
									".........\n"
									".........\n",
									'X', false);
	// The walk visits the 16 ring pixels; their centres average to the ring centre.
	auto c = CenterOfRing(ring, {4, 4}, 4, 1);
	ASSERT_TRUE(c.has_value());
	EXPECT_EQ(*c, PointF(4.5, 4.5));
	// The inner side of the same ring (the white pixels next to it) from the inside.
	auto inner = CenterOfRing(ring, {4, 4}, 4, -1);
	ASSERT_TRUE(inner.has_value());
	EXPECT_EQ(*inner, PointF(4.5, 4.5));

	// With a gap the walk runs round both sides of the ring and gives up.
	BitMatrix broken = ring.copy();
	broken.set(6, 4, false);
	EXPECT_FALSE(CenterOfRing(broken, {4, 4}, 3, 1));

	// A ring touching the image border: the walk stays inside the image.
	BitMatrix edge = ParseBitMatrix("XXXXX\n"
									"X...X\n"
									"X...X\n"
									"X...X\n"
									"XXXXX\n",
									'X', false);
	auto e = CenterOfRing(edge, {2, 2}, 3, 1);
	ASSERT_TRUE(e.has_value());
	EXPECT_EQ(*e, PointF(2.5, 2.5));
}

TEST(ConcentricFinderTest, CentreEstimatorsOnARenderedFinder)
{
	Scene s{{60.5, 60.5}, 7, 0, 0};
	auto image = Render(QRFinderShape, s, 121);
	PointI start(62, 59);

	// From the centre pixel the crossing lines are symmetric; from elsewhere the estimate moves part of
	// the way toward the centre.
	auto cross = CenterOfDoubleCross(image, {60, 60}, 40, 3);
	ASSERT_TRUE(cross.has_value());
	EXPECT_LE(distance(*cross, s.center), 0.5);
	auto offCentre = CenterOfDoubleCross(image, start, 40, 3);
	ASSERT_TRUE(offCentre.has_value());
	EXPECT_LT(distance(*offCentre, s.center), distance(centered(start), s.center));

	auto rings = CenterOfRings(image, PointF(start), 40, 2);
	ASSERT_TRUE(rings.has_value());
	EXPECT_LE(distance(*rings, s.center), 2.0);

	auto fine = FinetuneConcentricPatternCenter(image, PointF(start), 40, 5);
	ASSERT_TRUE(fine.has_value());
	EXPECT_LE(distance(*fine, s.center), 0.5);

	// A floating-point cursor along a diagonal reads the symmetric 1:1:3:1:1 runs.
	BitMatrixCursorF cur(image, PointF(start), {1, 1});
	auto runs = ReadSymmetricPattern<5>(cur, 60);
	ASSERT_TRUE(runs.has_value());
	EXPECT_EQ(IsPattern<true>(PatternView(runs->data(), 5, runs->data(), runs->data() + 5), QR_FINDER) > 0, true);

	// Edge averaging fails once the cursor has left the image.
	EXPECT_FALSE(AverageEdgePixels(BitMatrixCursorI(image, {60, 60}, {1, 0}), 0, 10));
	EXPECT_FALSE(CenterOfDoubleCross(image, {-5, 60}, 40, 3));
}

TEST(ConcentricFinderTest, CheckSymmetricPatternRecentres)
{
	// Runs 2 white, 2 black, 2 white, 6 black, 2 white, 2 black, 2 white: centre run at x = 6 .. 11.
	BitMatrix image = ParseBitMatrix("..XX..XXXXXX..XX..\n", 'X', false);
	BitMatrixCursorI cur(image, {7, 0}, {1, 0});
	EXPECT_EQ(CheckSymmetricPattern<false>(cur, QR_FINDER, 20, true), 14);
	EXPECT_EQ(cur.pos, PointI(9, 0));

	// Too little range: nothing matches and the cursor stays.
	BitMatrixCursorI c2(image, {7, 0}, {1, 0});
	EXPECT_EQ(CheckSymmetricPattern<false>(c2, QR_FINDER, 8, true), 0);
	EXPECT_EQ(c2.pos, PointI(7, 0));
}
