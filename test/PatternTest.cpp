#include "Pattern.h"

#include <gtest/gtest.h>

using namespace Symbra;

namespace {

// A row of the given runs: leading space, then bars and spaces alternating, trailing space.
RunRow Row(std::initializer_list<int> runs) { return RunRow(runs.begin(), runs.end()); }

} // namespace

TEST(PatternViewTest, WholeRowAndNavigation)
{
	auto row = Row({10, 2, 1, 1, 3, 4, 0});
	PatternView v(row);
	EXPECT_EQ(v.count, 6);
	EXPECT_EQ(v[0], 2);
	EXPECT_EQ(v[-1], 10);
	EXPECT_EQ(v.indexInRow(), 0);
	EXPECT_TRUE(v.startsAtFirstBar());
	EXPECT_EQ(v.pixelsBefore(), 10);
	EXPECT_EQ(v.total(), 11);
	EXPECT_EQ(v.total(3), 4);

	auto w = v.window(2, 3);
	EXPECT_EQ(w[0], 1);
	EXPECT_EQ(w.indexInRow(), 2);
	EXPECT_EQ(w.pixelsBefore(), 13);
	EXPECT_TRUE(w.fitsRow());
	EXPECT_FALSE(w.fitsRow(5));
	EXPECT_TRUE(v.window(2, 3).window(0, 3).fitsRow());

	auto last = v.window(4, 1);
	EXPECT_TRUE(last.endsAtLastBar());
	last.extendToRowEnd();
	EXPECT_EQ(last.count, 2);

	PatternView empty;
	empty.advance(2);
	EXPECT_EQ(empty.first, nullptr);
	EXPECT_FALSE(empty.fitsRow(0));
	empty.extendToRowEnd();
	EXPECT_EQ(empty.count, 0);
}

TEST(PatternTest, IsPatternDenseSparseAndPerParity)
{
	constexpr FixedPattern<5, 7> FINDER = {1, 1, 3, 1, 1};
	auto good = Row({20, 2, 2, 6, 2, 2, 0});
	auto bad = Row({20, 2, 2, 6, 2, 5, 0});
	EXPECT_DOUBLE_EQ(IsPattern(PatternView(good), FINDER), 2.0);
	EXPECT_EQ(IsPattern(PatternView(bad), FINDER), 0);

	// Quiet zone: 2 modules of 2 px need more than 3 px of space in front.
	EXPECT_DOUBLE_EQ(IsPattern(PatternView(good), FINDER, 3, 2.0), 2.0);
	EXPECT_EQ(IsPattern(PatternView(good), FINDER, 2, 2.0), 0);
	// A reference module size overrides the measured one.
	EXPECT_EQ(IsPattern(PatternView(good), FINDER, 0, 0, 4.0), 0);

	// Sparse: only the listed elements must be one module wide.
	constexpr FixedPattern<5, 3, true> SPARSE = {0, 1, 4};
	auto sparse = Row({0, 3, 3, 17, 1, 3, 0});
	EXPECT_DOUBLE_EQ(IsPattern(PatternView(sparse), SPARSE), 3.0);

	// Per parity: thick bars, thin spaces still match.
	auto bleeding = Row({10, 7, 2, 21, 2, 7, 0});
	EXPECT_EQ(IsPattern(PatternView(bleeding), FINDER), 0);
	EXPECT_GT(IsPattern<true>(PatternView(bleeding), FINDER), 0);
}

TEST(PatternTest, FindLeftGuard)
{
	constexpr FixedPattern<3, 4> GUARD = {2, 1, 1};
	// The guard at the row start (no leading space) counts as having an unlimited quiet zone.
	auto atStart = Row({0, 4, 2, 2, 3, 3, 3, 3, 0});
	auto g = FindLeftGuard(PatternView(atStart), 4, GUARD, 10.0);
	ASSERT_TRUE(g.isValid());
	EXPECT_EQ(g.indexInRow(), 0);

	// A guard further in needs its quiet zone: the first candidate at index 2 has only 3 px of space.
	auto inner = Row({1, 1, 3, 4, 2, 2, 40, 4, 2, 2, 3, 3, 3, 3, 0});
	g = FindLeftGuard(PatternView(inner), 4, GUARD, 5.0);
	ASSERT_TRUE(g.isValid());
	EXPECT_EQ(g.indexInRow(), 6);
	EXPECT_EQ(g.pixelsBefore(), 1 + 1 + 3 + 4 + 2 + 2 + 40);

	// Too short a view is refused outright.
	EXPECT_FALSE(FindLeftGuard(PatternView(atStart), 9, GUARD, 0.0).isValid());
	// A minimum size below the pattern length never reads past the row.
	auto tiny = Row({5, 2, 0});
	EXPECT_FALSE(FindLeftGuard(PatternView(tiny), 1, GUARD, 0.0).isValid());
}

TEST(PatternTest, NormalizedPatterns)
{
	auto row = Row({0, 1, 1, 1, 1, 1, 4, 0});
	EXPECT_EQ((NormalizedPattern<6, 9>(PatternView(row))), (std::array<int, 6>{1, 1, 1, 1, 1, 4}));

	// Widths 3, 3, 3 over 11 modules: rounding gives 3 × 4 = 12, off by one: the smallest error loses one.
	auto off = Row({0, 3, 3, 3, 0});
	EXPECT_EQ((NormalizedPattern<3, 11>(PatternView(off))), (std::array<int, 3>{3, 4, 4}));
	// Off by two or more: all zeros.
	auto far = Row({0, 1, 1, 1, 1, 0});
	EXPECT_EQ((NormalizedPattern<4, 10>(PatternView(far))), (std::array<int, 4>{}));

	// Code 128 start B: 2 1 1 2 1 4 at 2 px per module.
	auto startB = Row({0, 4, 2, 2, 4, 2, 8, 0});
	EXPECT_EQ(NormalizedE2EPattern<6>(PatternView(startB), 11), (std::array<int, 4>{3, 2, 3, 3}));
	EXPECT_EQ(NormalizedE2EPattern<6>(PatternView(startB), 11, true), (std::array<int, 4>{5, 3, 3, 2}));
}
