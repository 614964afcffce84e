#include "BitMatrixCursor.h"

#include "BitMatrixIO.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

using namespace Symbra;

namespace {

BitMatrix Row(const char* pixels) { return ParseBitMatrix(std::string(pixels) + "\n", 'X', false); }

} // namespace

TEST(BitMatrixCursorTest, TurnsAndEdges)
{
	BitMatrix image = ParseBitMatrix("...\n"
									 ".X.\n"
									 "...\n",
									 'X', false);
	BitMatrixCursorI cur(image, {1, 1}, {1, 0});
	EXPECT_EQ(cur.direction(TurnRight), PointI(0, 1));
	EXPECT_EQ(cur.direction(TurnLeft), PointI(0, -1));
	EXPECT_EQ(cur.turned(TurnRight).dir, PointI(0, 1));
	EXPECT_EQ(cur.reversed().dir, PointI(-1, 0));

	EXPECT_TRUE(cur.isBlack());
	EXPECT_EQ(cur.edgeAtFront(), BitMatrixCursorI::Black);
	EXPECT_EQ(cur.testAt({3, 1}), BitMatrixCursorI::OffImage);
	EXPECT_EQ(cur.testAt({-1, 1}), BitMatrixCursorI::OffImage);

	cur.step();
	EXPECT_TRUE(cur.isWhite());
	EXPECT_EQ(cur.edgeAtBack(), BitMatrixCursorI::White);
	EXPECT_EQ(cur.edgeAtLeft(), BitMatrixCursorI::OffImage); // white above, no edge
	// The image border counts as an edge toward the outside.
	EXPECT_EQ(cur.edgeAtFront(), BitMatrixCursorI::White);
	EXPECT_FALSE(cur.step());
	EXPECT_FALSE(cur.inImage());
	EXPECT_FALSE(cur.isWhite());
	EXPECT_FALSE(cur.isBlack());
}

TEST(BitMatrixCursorTest, FloatCursorNormalizesAndTruncates)
{
	BitMatrix image = ParseBitMatrix("X..\n"
									 "...\n",
									 'X', false);
	BitMatrixCursorF cur(image, {0.9, 0.9}, {4, -2});
	EXPECT_EQ(cur.dir, PointF(1, -0.5));
	EXPECT_TRUE(cur.isBlack());
	// -0.5 truncates to 0 but lies outside the image.
	EXPECT_EQ(cur.testAt({-0.5, 0.5}), BitMatrixCursorF::OffImage);
	EXPECT_EQ(cur.testAt({2.99, 1.99}), BitMatrixCursorF::White);
	EXPECT_EQ(cur.testAt({3.0, 1.0}), BitMatrixCursorF::OffImage);
	cur.setDir({0, -7});
	EXPECT_EQ(cur.dir, PointF(0, -1));
}

TEST(BitMatrixCursorTest, StepToEdge)
{
	{
		// Leaving the image counts as an edge: the cursor ends just outside.
		BitMatrix image = Row("..........");
		BitMatrixCursorI cur(image, {image.width() - 3, 0}, {1, 0});
		EXPECT_EQ(cur.stepToEdge(1), 3);
		EXPECT_EQ(cur.pos, PointI(image.width(), 0));
		// Off the image nothing more is found.
		EXPECT_EQ(cur.stepToEdge(1), 0);
		EXPECT_EQ(cur.pos, PointI(image.width(), 0));
	}
	{
		BitMatrix image = Row("...XX....");
		BitMatrixCursorI cur(image, {0, 0}, {1, 0});
		EXPECT_EQ(cur.stepToEdge(2, 0, true), 4);
		EXPECT_EQ(cur.pos, PointI(4, 0)); // the last black pixel
		EXPECT_TRUE(cur.isBlack());
	}
	{
		BitMatrix image = Row("......X..");
		BitMatrixCursorI cur(image, {0, 0}, {1, 0});
		EXPECT_EQ(cur.stepToEdge(1, 4), 0); // edge beyond range
		EXPECT_EQ(cur.pos, PointI(4, 0));   // the steps taken still count
		EXPECT_EQ(cur.stepToEdge(1, 4), 2);
		EXPECT_EQ(cur.pos, PointI(6, 0));
	}
}

TEST(BitMatrixCursorTest, ReadPattern)
{
	BitMatrix image = Row("..XX.XXX..X....");
	BitMatrixCursorI cur(image, {0, 0}, {1, 0});
	auto fromBlack = cur.readPatternFromBlack<std::array<uint16_t, 4>>(2);
	EXPECT_EQ(fromBlack, (std::array<uint16_t, 4>{2, 1, 3, 2}));

	BitMatrixCursorI far(image, {0, 0}, {1, 0});
	auto none = far.readPatternFromBlack<std::array<uint16_t, 4>>(1); // black is 2 steps away
	EXPECT_EQ(none, (std::array<uint16_t, 4>{}));

	BitMatrixCursorI c2(image, {2, 0}, {1, 0});
	auto runs = c2.readPattern<std::array<uint16_t, 5>>();
	EXPECT_EQ(runs, (std::array<uint16_t, 5>{2, 1, 3, 2, 1}));
}

TEST(BitMatrixCursorTest, StepAlongEdgeWalksRoundAShape)
{
	BitMatrix image = ParseBitMatrix(".......\n"
									 ".XXXX..\n"
									 ".XXXX..\n"
									 ".XX....\n"
									 ".......\n",
									 'X', false);
	// Start on the top-left black pixel, heading right with the white outside on the left.
	BitMatrixCursorI cur(image, {1, 1}, {1, 0});
	std::vector<PointI> visited;
	for (int i = 0; i < 20 && (visited.empty() || cur.pos != PointI(1, 1)); ++i) {
		ASSERT_TRUE(cur.stepAlongEdge(TurnLeft));
		ASSERT_TRUE(cur.isBlack()) << cur.pos.x << "," << cur.pos.y;
		visited.push_back(cur.pos);
	}
	EXPECT_EQ(cur.pos, PointI(1, 1));
	// Every black pixel of the L shape lies on its boundary and is visited once.
	EXPECT_EQ(visited.size(), 10u);
}

TEST(BitMatrixCursorTest, WalkingAlongTheImageBorderStaysInside)
{
	// An all-white image: the border itself is the edge.
	BitMatrix image(6, 4);
	for (Direction side : {TurnLeft, TurnRight}) {
		BitMatrixCursorI cur(image, {0, 0}, side == TurnLeft ? PointI{1, 0} : PointI{0, 1});
		for (int i = 0; i < 2 * (6 + 4) - 4; ++i) {
			ASSERT_TRUE(cur.stepAlongEdge(side, i % 2 == 0));
			ASSERT_TRUE(cur.inImage());
			ASSERT_TRUE(cur.pos.x == 0 || cur.pos.y == 0 || cur.pos.x == 5 || cur.pos.y == 3);
		}
	}
	// A 1x1 image leaves no way to go.
	BitMatrix dot(1, 1);
	BitMatrixCursorI cur(dot, {0, 0}, {1, 0});
	EXPECT_FALSE(cur.stepAlongEdge(TurnLeft));
	EXPECT_EQ(cur.pos, PointI(0, 0));
}

TEST(FastEdgeToEdgeCounterTest, AgreesWithStepToEdge)
{
	std::mt19937 rng(9);
	BitMatrix image(23, 17);
	for (int y = 0; y < image.height(); ++y)
		for (int x = 0; x < image.width(); ++x) image.set(x, y, rng() % 3 == 0);

	const PointI dirs[] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
	for (int i = 0; i < 200; ++i) {
		PointI start(rng() % image.width(), rng() % image.height());
		PointI d = dirs[rng() % 8];
		BitMatrixCursorI cur(image, start, d);
		FastEdgeToEdgeCounter counter(cur);
		// With a range beyond the border both count the same runs, the border included.
		for (int run = 0; run < 6 && cur.inImage(); ++run) {
			int expected = cur.stepToEdge(1, 100);
			ASSERT_EQ(counter.stepToNextEdge(100), expected) << i << " run " << run;
		}
	}
}

TEST(FastEdgeToEdgeCounterTest, RangeAndBorder)
{
	BitMatrix image = Row("X.........X");
	BitMatrixCursorI cur(image, {1, 0}, {1, 0});
	{
		FastEdgeToEdgeCounter c(cur);
		EXPECT_EQ(c.stepToNextEdge(5), 0); // no edge within 5, border further away: nothing moves
		EXPECT_EQ(c.stepToNextEdge(9), 9);
		EXPECT_EQ(c.stepToNextEdge(3), 1); // the last pixel, then the border
		EXPECT_EQ(c.stepToNextEdge(3), 1);
		EXPECT_EQ(c.stepToNextEdge(3), 1); // past the border: nothing read
	}
	{
		// Border within range counts as an edge.
		FastEdgeToEdgeCounter c(BitMatrixCursorI(image, {1, 0}, {-1, 0}));
		EXPECT_EQ(c.stepToNextEdge(10), 1);
		EXPECT_EQ(c.stepToNextEdge(10), 1); // the pixel at x = 0 is the last one
	}
	{
		// Starting off the image reads nothing.
		for (PointI start : {PointI{11, 0}, PointI{-1, 0}, PointI{3, 5}, PointI{3, -1}}) {
			FastEdgeToEdgeCounter c(BitMatrixCursorI(image, start, {-1, 0}));
			EXPECT_EQ(c.stepToNextEdge(100), 1);
		}
	}
}
