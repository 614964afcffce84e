/*
 * Maps one quadrilateral onto another by way of the unit square. The constructor inverts the
 * square-to-source map and applies the square-to-target map after it. A scale factor common to a
 * whole matrix cancels in the division by w, so inverse() needs no determinant.
 */
#include "PerspectiveTransform.h"

namespace Symbra {

PerspectiveTransform PerspectiveTransform::UnitSquareTo(const QuadrilateralF& q)
{
	const PointF &p0 = q[0], &p1 = q[1], &p2 = q[2], &p3 = q[3];
	auto d3 = p0 - p1 + p2 - p3;
	PerspectiveTransform t;
	// d3 vanishes when p1 - p0 equals p2 - p3: x values 0, 2, 3, 1 give 0 - 2 + 3 - 1 = 0.
	if (d3.x == 0 && d3.y == 0) {
		// A parallelogram: the map is affine.
		t.m11 = p1.x - p0.x, t.m21 = p2.x - p1.x, t.m31 = p0.x;
		t.m12 = p1.y - p0.y, t.m22 = p2.y - p1.y, t.m32 = p0.y;
		t.m13 = 0, t.m23 = 0, t.m33 = 1;
	} else {
		auto d1 = p1 - p2;
		auto d2 = p3 - p2;
		// Zero if p1, p2 and p3 are collinear; the constructor's IsConvex test rules that out.
		double den = d1.x * d2.y - d2.x * d1.y;
		t.m13 = (d3.x * d2.y - d2.x * d3.y) / den;
		t.m23 = (d1.x * d3.y - d3.x * d1.y) / den;
		// At (1, 0) w is 1 + m13, so p1 must carry that factor for the division to return p1.
		t.m11 = p1.x - p0.x + t.m13 * p1.x, t.m21 = p3.x - p0.x + t.m23 * p3.x, t.m31 = p0.x;
		t.m12 = p1.y - p0.y + t.m13 * p1.y, t.m22 = p3.y - p0.y + t.m23 * p3.y, t.m32 = p0.y;
		t.m33 = 1;
	}
	return t;
}

PerspectiveTransform PerspectiveTransform::inverse() const
{
	PerspectiveTransform t;
	t.m11 = m22 * m33 - m23 * m32;
	t.m12 = m13 * m32 - m12 * m33;
	t.m13 = m12 * m23 - m13 * m22;
	t.m21 = m23 * m31 - m21 * m33;
	t.m22 = m11 * m33 - m13 * m31;
	t.m23 = m13 * m21 - m11 * m23;
	t.m31 = m21 * m32 - m22 * m31;
	t.m32 = m12 * m31 - m11 * m32;
	t.m33 = m11 * m22 - m12 * m21;
	return t;
}

PerspectiveTransform PerspectiveTransform::times(const PerspectiveTransform& o) const
{
	// Row vectors: p * M_o * M_this.
	PerspectiveTransform t;
	t.m11 = o.m11 * m11 + o.m12 * m21 + o.m13 * m31;
	t.m12 = o.m11 * m12 + o.m12 * m22 + o.m13 * m32;
	t.m13 = o.m11 * m13 + o.m12 * m23 + o.m13 * m33;
	t.m21 = o.m21 * m11 + o.m22 * m21 + o.m23 * m31;
	t.m22 = o.m21 * m12 + o.m22 * m22 + o.m23 * m32;
	t.m23 = o.m21 * m13 + o.m22 * m23 + o.m23 * m33;
	t.m31 = o.m31 * m11 + o.m32 * m21 + o.m33 * m31;
	t.m32 = o.m31 * m12 + o.m32 * m22 + o.m33 * m32;
	t.m33 = o.m31 * m13 + o.m32 * m23 + o.m33 * m33;
	return t;
}

PerspectiveTransform::PerspectiveTransform(const QuadrilateralF& src, const QuadrilateralF& dst)
{
	// Leaving early keeps the default NaN in m33, which isValid() tests.
	if (!IsConvex(src) || !IsConvex(dst)) return;
	*this = UnitSquareTo(dst).times(UnitSquareTo(src).inverse());
}

} // namespace Symbra
