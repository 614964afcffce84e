#pragma once

#include "Point.h"
#include "Quadrilateral.h"

#include <cmath>
#include <limits>

namespace Symbra {

/// A projective map of the plane, stored as the 3x3 matrix M of the row-vector map [x y 1] * M:
/// (x, y) -> ((m11 x + m21 y + m31) / w, (m12 x + m22 y + m32) / w) with w = m13 x + m23 y + m33.
/// A default-constructed or failed transform has m33 = NaN and is not valid.
class PerspectiveTransform {
public:
	double m11 = 0, m12 = 0, m13 = 0;
	double m21 = 0, m22 = 0, m23 = 0;
	double m31 = 0, m32 = 0, m33 = std::numeric_limits<double>::quiet_NaN();

	PerspectiveTransform() = default;

	/// The transform mapping src[i] to dst[i] for i = 0..3. Invalid unless both quadrilaterals pass
	/// IsConvex, which also rejects ones so skewed that the map would be unstable.
	PerspectiveTransform(const QuadrilateralF& src, const QuadrilateralF& dst);

	/// The transform mapping (0, 0), (1, 0), (1, 1), (0, 1) to q[0], q[1], q[2], q[3].
	static PerspectiveTransform UnitSquareTo(const QuadrilateralF& q);

	/// The inverse map (the adjugate of M, which equals the inverse up to a scale factor).
	PerspectiveTransform inverse() const;

	/// The composition that applies other first and then this.
	PerspectiveTransform times(const PerspectiveTransform& other) const;

	PointF operator()(PointF p) const
	{
		double w = m13 * p.x + m23 * p.y + m33;
		return {(m11 * p.x + m21 * p.y + m31) / w, (m12 * p.x + m22 * p.y + m32) / w};
	}

	bool isValid() const { return !std::isnan(m33); }
};

} // namespace Symbra
