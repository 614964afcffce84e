#include "RegressionLine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

using namespace Symbra;

TEST(RegressionLineTest, LineThroughTwoPointsAndIntersection)
{
	RegressionLine horizontal(PointF{0, 0}, PointF{10, 0});
	ASSERT_TRUE(horizontal.isValid());
	EXPECT_EQ(std::abs(horizontal.normalX), 0);
	EXPECT_EQ(std::abs(horizontal.normalY), 1);
	EXPECT_EQ(horizontal.offset, 0);
	EXPECT_TRUE(horizontal.points().empty());

	RegressionLine vertical(PointF{5, -5}, PointF{5, 5});
	auto p = Intersect(horizontal, vertical);
	EXPECT_NEAR(p.x, 5, 1e-12);
	EXPECT_NEAR(p.y, 0, 1e-12);

	RegressionLine parallel(PointF{0, 3}, PointF{10, 3});
	auto none = Intersect(horizontal, parallel);
	EXPECT_FALSE(std::isfinite(none.x) && std::isfinite(none.y));
}

TEST(RegressionLineTest, FitFollowsInwardDirection)
{
	// Noisy points on y = 0.5 x + 3.
	std::mt19937 rng(4);
	std::uniform_real_distribution<double> noise(-0.3, 0.3);
	std::vector<PointF> points;
	for (int x = 0; x < 40; ++x) points.push_back({double(x), 0.5 * x + 3 + noise(rng)});

	RegressionLine line;
	line.setDirectionInward({-1, 2});
	EXPECT_TRUE(line.evaluate(points));
	PointF n = line.normal();
	EXPECT_NEAR(n.x * n.x + n.y * n.y, 1, 1e-12);
	EXPECT_NEAR(n.x * 2 + n.y * 1, 0, 0.05); // orthogonal to the direction (2, 1)
	EXPECT_GT(dot(n, PointF{-1, 2}), 0);
	EXPECT_NEAR(line.signedDistanceTo({10, 8}), 0, 0.3);
	EXPECT_GT(line.signedDistanceTo({10, 20}), 0); // on the inward side
	auto foot = line.project({10, 20});
	EXPECT_NEAR(line.distanceTo(foot), 0, 1e-9);

	// An inward direction far off the fitted normal is reported.
	RegressionLine skew;
	skew.setDirectionInward({1, 0.2});
	EXPECT_FALSE(skew.evaluate(points));

	RegressionLine empty;
	EXPECT_FALSE(empty.evaluate(std::vector<PointF>{}));
	EXPECT_FALSE(empty.isValid());
}

TEST(RegressionLineTest, FirstPointAnchorsADirectionOnlyLine)
{
	RegressionLine line;
	line.setDirectionInward({0, 1});
	line.add({3, 7});
	EXPECT_FALSE(line.isValid());
	EXPECT_EQ(line.signedDistanceTo({100, 9}), 2);
	line.add({8, 7});
	EXPECT_EQ(line.centroid(), PointF(5.5, 7));
}

TEST(RegressionLineTest, OutlierRemoval)
{
	auto make = [](int outliers, double outlierDist) {
		RegressionLine line;
		line.setDirectionInward({0, 1});
		for (int x = 0; x < 20; ++x) line.add({double(x), 10 + (x % 2) * 0.2});
		for (int i = 0; i < outliers; ++i) line.add({3.0 + i, 10 + outlierDist});
		return line;
	};

	// One far outlier on the inward side is dropped and the line refitted.
	auto one = make(1, 6);
	EXPECT_TRUE(one.evaluate(1.0, true));
	EXPECT_EQ(one.points().size(), 20u);
	EXPECT_NEAR(one.signedDistanceTo({9.5, 10.1}), 0, 0.02);
	EXPECT_NEAR(std::abs(one.normalY), 1, 1e-4);

	// Without updatePoints the points stay.
	auto kept = make(1, 6);
	EXPECT_TRUE(kept.evaluate(1.0, false));
	EXPECT_EQ(kept.points().size(), 21u);

	// Without a distance limit nothing is removed.
	auto all = make(1, 6);
	all.evaluate();
	EXPECT_EQ(all.points().size(), 21u);

	// More outliers than inliers: the fit is pulled over and too many points get dropped.
	auto many = make(30, 6);
	EXPECT_FALSE(many.evaluate(1.0, true));
}

TEST(RegressionLineTest, IsHighRes)
{
	auto line = [](std::vector<PointF> pts) {
		RegressionLine l;
		for (auto p : pts) l.add(p);
		return l;
	};
	EXPECT_FALSE(line({}).isHighRes());
	EXPECT_FALSE(line({{0, 0}, {40, 1}}).isHighRes()); // short and nearly horizontal
	EXPECT_TRUE(line({{0, 0}, {51, 1}}).isHighRes());  // long
	EXPECT_TRUE(line({{0, 0}, {20, 3}}).isHighRes());  // clearly slanted
	EXPECT_FALSE(line({{0, 0}, {2, 30}}).isHighRes());
}
