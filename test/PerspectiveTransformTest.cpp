/*
 * Checks projective mappings between quadrilaterals by sending corners through them and comparing
 * where they land. The unit square comes first, since its expected coefficients and corners are
 * known directly; inversion, composition and quad-to-quad mappings then build on it. Non-convex
 * and nearly degenerate quads must be reported through isValid() instead of giving a usable
 * mapping.
 */
#include "PerspectiveTransform.h"

#include <gtest/gtest.h>

using namespace Symbra;

namespace {

void ExpectNear(PointF a, PointF b, double eps = 1e-9)
{
	EXPECT_NEAR(a.x, b.x, eps);
	EXPECT_NEAR(a.y, b.y, eps);
}

// Corner i of one quad is paired with corner i of the other, so the order of these corners
// matters.
const QuadrilateralF UNIT = {PointF{0, 0}, PointF{1, 0}, PointF{1, 1}, PointF{0, 1}};
// A strongly but plausibly tilted symbol.
const QuadrilateralF TILTED = {PointF{110.5, 40.25}, PointF{300, 75}, PointF{280, 260}, PointF{90, 210}};

} // namespace

TEST(PerspectiveTransformTest, DefaultIsInvalid) { EXPECT_FALSE(PerspectiveTransform().isValid()); }

TEST(PerspectiveTransformTest, UnitSquareToItselfIsTheIdentity)
{
	auto t = PerspectiveTransform::UnitSquareTo(UNIT);
	ASSERT_TRUE(t.isValid());
	EXPECT_EQ(t.m11, 1);
	EXPECT_EQ(t.m22, 1);
	EXPECT_EQ(t.m33, 1);
	for (double m : {t.m12, t.m13, t.m21, t.m23, t.m31, t.m32}) EXPECT_EQ(m, 0);
}

TEST(PerspectiveTransformTest, UnitSquareToMapsTheCorners)
{
	const QuadrilateralF parallelogram = {PointF{10, 10}, PointF{50, 20}, PointF{60, 60}, PointF{20, 50}};
	auto affine = PerspectiveTransform::UnitSquareTo(parallelogram);
	// Opposite corners have equal sums, 10 + 60 = 50 + 20 in x and 10 + 60 = 20 + 50 in y, so the
	// perspective terms must vanish exactly.
	EXPECT_EQ(affine.m13, 0);
	EXPECT_EQ(affine.m23, 0);

	for (const auto& q : {parallelogram, TILTED}) {
		auto t = PerspectiveTransform::UnitSquareTo(q);
		for (int i = 0; i < 4; ++i) ExpectNear(t(UNIT[i]), q[i]);
		// Straight lines stay straight: the centre of the unit square lands on the diagonals' crossing.
		auto c = t(PointF{0.5, 0.5});
		EXPECT_NEAR(cross(q[2] - q[0], c - q[0]), 0, 1e-6);
		EXPECT_NEAR(cross(q[3] - q[1], c - q[1]), 0, 1e-6);
	}
}

TEST(PerspectiveTransformTest, InverseAndComposition)
{
	auto a = PerspectiveTransform::UnitSquareTo(TILTED);
	auto b = PerspectiveTransform::UnitSquareTo({PointF{2, 1}, PointF{7, 0}, PointF{8, 6}, PointF{1, 5}});
	auto ab = a.times(b); // b first, then a
	// The last point lies outside the unit square, so the mappings must also hold beyond the
	// quad's interior.
	for (PointF p : {PointF{0.2, 0.3}, PointF{0.9, 0.1}, PointF{0.5, 0.5}, PointF{-0.5, 2}}) {
		ExpectNear(a.inverse()(a(p)), p);
		ExpectNear(ab(p), a(b(p)), 1e-7);
	}
}

TEST(PerspectiveTransformTest, QuadToQuad)
{
	const QuadrilateralF grid = RectangleQuad(21, 21, 3.5);
	PerspectiveTransform t(grid, TILTED);
	ASSERT_TRUE(t.isValid());
	for (int i = 0; i < 4; ++i) ExpectNear(t(grid[i]), TILTED[i], 1e-7);

	PerspectiveTransform self(TILTED, TILTED);
	ASSERT_TRUE(self.isValid());
	for (int i = 0; i < 4; ++i) ExpectNear(self(TILTED[i]), TILTED[i], 1e-7);
}

TEST(PerspectiveTransformTest, NonConvexQuadsGiveAnInvalidTransform)
{
	const QuadrilateralF bowTie = {PointF{0, 0}, PointF{10, 10}, PointF{10, 0}, PointF{0, 10}};
	// Convex, but one corner nearly on the line through its neighbours.
	const QuadrilateralF skewed = {PointF{0, 0}, PointF{10, 0}, PointF{10, 10}, PointF{0.5, 1}};
	// The cross products at the corners of skewed are 100, 95, 5 and 10: one sign, but very
	// uneven. Both bad quads are tried as source and as target.
	EXPECT_FALSE(PerspectiveTransform(bowTie, UNIT).isValid());
	EXPECT_FALSE(PerspectiveTransform(UNIT, bowTie).isValid());
	EXPECT_FALSE(PerspectiveTransform(skewed, UNIT).isValid());
	EXPECT_FALSE(PerspectiveTransform(UNIT, skewed).isValid());
}
