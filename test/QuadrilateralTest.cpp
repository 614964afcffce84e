#include "Quadrilateral.h"

#include <gtest/gtest.h>

#include <numbers>

using namespace Symbra;

TEST(QuadrilateralTest, Accessors)
{
	CornerQuad q{{1, 2}, {3, 4}, {5, 6}, {7, 8}};
	EXPECT_EQ(q.topLeft(), PointI(1, 2));
	EXPECT_EQ(q.topRight(), PointI(3, 4));
	EXPECT_EQ(q.bottomRight(), PointI(5, 6));
	EXPECT_EQ(q.bottomLeft(), PointI(7, 8));
	EXPECT_EQ(QuadrilateralF(q)[2], PointF(5, 6));
	EXPECT_EQ(RectangleQuad(21, 21, 3.5), QuadrilateralF({3.5, 3.5}, {17.5, 3.5}, {17.5, 17.5}, {3.5, 17.5}));
	EXPECT_EQ(RectangleQuad<PointI>(10, 5), CornerQuad({0, 0}, {10, 0}, {10, 5}, {0, 5}));
}

TEST(QuadrilateralTest, Orientation)
{
	constexpr double pi = std::numbers::pi;
	CornerQuad upright{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
	// Turned a quarter turn clockwise (y down): the top-left corner is now at the top right.
	CornerQuad right{{10, 0}, {10, 10}, {0, 10}, {0, 0}};
	CornerQuad upsideDown{{10, 10}, {0, 10}, {0, 0}, {10, 0}};
	CornerQuad left{{0, 10}, {0, 0}, {10, 0}, {10, 10}};
	EXPECT_DOUBLE_EQ(upright.orientation(), 0);
	EXPECT_DOUBLE_EQ(right.orientation(), pi / 2);
	EXPECT_DOUBLE_EQ(upsideDown.orientation(), pi);
	EXPECT_DOUBLE_EQ(left.orientation(), -pi / 2);
	EXPECT_DOUBLE_EQ(CornerQuad().orientation(), 0);
	EXPECT_DOUBLE_EQ(CornerQuad({0, 0}, {10, 10}, {10, 20}, {0, 10}).orientation(), pi / 4);
}

TEST(QuadrilateralTest, IsConvex)
{
	EXPECT_TRUE(IsConvex(RectangleQuad(10, 10)));
	// Counter-clockwise order is convex as well.
	EXPECT_TRUE(IsConvex(QuadrilateralF({0, 0}, {0, 10}, {10, 10}, {10, 0})));
	// Bow-tie: two corners swapped.
	EXPECT_FALSE(IsConvex(QuadrilateralF({0, 0}, {10, 0}, {0, 10}, {10, 10})));
	// Concave arrowhead.
	EXPECT_FALSE(IsConvex(QuadrilateralF({0, 0}, {10, 5}, {0, 10}, {3, 5})));
	// Kite with the right corner nearly on the line through its neighbours: convex, but the cross products are
	// 52.5, 5, 52.5, 100.
	EXPECT_FALSE(IsConvex(QuadrilateralF({0, 5}, {10, 0}, {10.5, 5}, {10, 10})));
	// Degenerate (all corners equal) is not convex.
	EXPECT_FALSE(IsConvex(QuadrilateralF()));
	// Trapezoid with cross products 100, 10 L, 10 L, 100: the ratio L / 10 must stay below 4.
	EXPECT_TRUE(IsConvex(QuadrilateralF({0, 0}, {10, 0}, {39, 10}, {0, 10})));
	EXPECT_FALSE(IsConvex(QuadrilateralF({0, 0}, {10, 0}, {40, 10}, {0, 10})));
	// Works on integer corners too.
	EXPECT_TRUE(IsConvex(CornerQuad({0, 0}, {10, 0}, {10, 10}, {0, 10})));
}

TEST(QuadrilateralTest, Blend)
{
	QuadrilateralF a{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
	QuadrilateralF rotated{{10, 10}, {0, 10}, {0, 0}, {10, 0}};
	EXPECT_EQ(Blend(a, rotated), a);
	QuadrilateralF shifted{{2, 2}, {12, 2}, {12, 12}, {2, 12}};
	EXPECT_EQ(Blend(a, shifted), QuadrilateralF({1, 1}, {11, 1}, {11, 11}, {1, 11}));
	// Ties go to the first nearest corner.
	QuadrilateralF sym{{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
	EXPECT_EQ(Blend(QuadrilateralF({0, 0}, {0, 0}, {0, 0}, {0, 0}), sym),
			  QuadrilateralF({0.5, 0}, {0, 0.5}, {-0.5, 0}, {0, -0.5}));
}
