/*
 * Pins down point arithmetic, norms and conversions on small values that can be checked by hand.
 * Integer points stay integer until a floating operand joins in, and the way back has to be
 * explicit because it loses the fraction. ResultPoint is tested for its distance function and for
 * standing in for a PointF.
 */
#include "Point.h"
#include "ResultPoint.h"

#include <gtest/gtest.h>

using namespace Symbra;

TEST(PointTest, ArithmeticAndConversions)
{
	PointI a{3, -4}, b{1, 2};
	EXPECT_EQ(a + b, PointI(4, -2));
	EXPECT_EQ(a - b, PointI(2, -6));
	EXPECT_EQ(-a, PointI(-3, 4));
	EXPECT_EQ(2 * a, PointI(6, -8));
	EXPECT_EQ(a * 2, PointI(6, -8));
	EXPECT_EQ(a / 2, PointI(1, -2)); // integer division
	EXPECT_EQ(a * 0.5, PointF(1.5, -2));
	EXPECT_EQ(a + PointF(0.5, 0.5), PointF(3.5, -3.5));
	a += b;
	EXPECT_EQ(a, PointI(4, -2));
	a -= b;
	EXPECT_EQ(a, PointI(3, -4));

	PointF f = a; // exact
	EXPECT_EQ(f, PointF(3, -4));
	EXPECT_EQ(PointI(PointF(-1.7, 2.9)), PointI(-1, 2)); // truncation toward zero
	static_assert(!std::is_convertible_v<PointF, PointI>);
	static_assert(std::is_convertible_v<PointI, PointF>);
}

TEST(PointTest, NormsAndDirections)
{
	PointI a{3, -4};
	EXPECT_EQ(dot(a, PointI(2, 1)), 2);
	EXPECT_EQ(cross(PointI(1, 0), PointI(0, 1)), 1);
	EXPECT_EQ(cross(PointI(0, 1), PointI(1, 0)), -1);
	EXPECT_DOUBLE_EQ(length(a), 5.0);
	EXPECT_DOUBLE_EQ(distance(PointI(1, 1), PointI(4, 5)), 5.0);
	EXPECT_EQ(maxAbsComponent(a), 4);
	EXPECT_EQ(maxAbsComponent(PointF(-2.5, 1)), 2.5);
	EXPECT_EQ(normalized(a), PointF(0.6, -0.8));
	// Dividing by the larger absolute component, 8, gives 2/8 = 0.25 and -8/8 = -1, so the signs
	// survive and the longer axis advances one pixel per step.
	EXPECT_EQ(bresenhamDirection(PointI(2, -8)), PointF(0.25, -1));
	EXPECT_EQ(bresenhamDirection(PointF(-6, 3)), PointF(-1, 0.5));
	EXPECT_EQ(centered(PointI(2, 7)), PointF(2.5, 7.5));
}

TEST(PointTest, ResultPointDistance)
{
	EXPECT_FLOAT_EQ(ResultPoint::Distance(0, 0, 3, 4), 5.0f);
	EXPECT_FLOAT_EQ(ResultPoint::Distance(3, 4, 0, 0), 5.0f);
	EXPECT_FLOAT_EQ(ResultPoint::Distance(1, 1, 1, 1), 0.0f);
	EXPECT_FLOAT_EQ(ResultPoint::Distance(0, 0, 1, 1), std::sqrt(2.0f));
	ResultPoint p(1.5, 2.5);
	// Binding without a cast needs ResultPoint to derive publicly from PointF.
	PointF& base = p;
	EXPECT_EQ(base, PointF(1.5, 2.5));
	EXPECT_EQ(ResultPoint(PointI(2, 3)), PointF(2, 3));
}
