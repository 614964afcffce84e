/*
 * Draws small synthetic bit matrices and checks which four corner points DetectWhiteRect reports
 * for them, and for which inputs it returns false.
 */
#include "WhiteRectDetector.h"

#include "BitMatrix.h"

#include <gtest/gtest.h>

using namespace Symbra;

namespace {

// Both ends are inclusive: 40 to 59 sets a block of 20 by 20 pixels, hence the + 1 in the region's
// size.
BitMatrix Square(int size, int from, int to)
{
	BitMatrix m(size, size);
	m.setRegion(from, from, to - from + 1, to - from + 1);
	return m;
}

} // namespace

TEST(WhiteRectDetectorTest, FindsCornersOfBlackSquare)
{
	auto m = Square(100, 40, 59);
	ResultPoint p0, p1, p2, p3;
	ASSERT_TRUE(DetectWhiteRect(m, p0, p1, p2, p3));
	// Black runs from 40 to 59, so each expected corner lies one pixel inside the square. The
	// order is top left, bottom left, top right, bottom right.
	EXPECT_EQ(PointF(p0), PointF(41, 41));
	EXPECT_EQ(PointF(p1), PointF(41, 58));
	EXPECT_EQ(PointF(p2), PointF(58, 41));
	EXPECT_EQ(PointF(p3), PointF(58, 58));
}

TEST(WhiteRectDetectorTest, FindsCornersOfTurnedSquare)
{
	// A diamond: the corner points are its tips, each moved inward.
	BitMatrix m(100, 100);
	for (int y = 30; y <= 70; ++y)
		for (int x = 30; x <= 70; ++x)
			if (std::abs(x - 50) + std::abs(y - 50) <= 20) m.set(x, y);
	ResultPoint p[4];
	ASSERT_TRUE(DetectWhiteRect(m, p[0], p[1], p[2], p[3]));
	for (auto& q : p) EXPECT_LE(std::abs(q.x - 50) + std::abs(q.y - 50), 21);
}

TEST(WhiteRectDetectorTest, Failures)
{
	ResultPoint p0, p1, p2, p3;
	EXPECT_FALSE(DetectWhiteRect(BitMatrix(100, 100), p0, p1, p2, p3));            // all white
	EXPECT_FALSE(DetectWhiteRect(Square(100, 0, 59), p0, p1, p2, p3));             // touches the border
	EXPECT_FALSE(DetectWhiteRect(Square(100, 40, 59), 10, 4, 50, p0, p1, p2, p3)); // start too close to the border
	EXPECT_FALSE(DetectWhiteRect(BitMatrix(8, 8), p0, p1, p2, p3));
	EXPECT_FALSE(DetectWhiteRect(BitMatrix(), p0, p1, p2, p3));
	BitMatrix black(60, 60);
	black.setRegion(0, 0, 60, 60);
	EXPECT_FALSE(DetectWhiteRect(black, p0, p1, p2, p3));
}
