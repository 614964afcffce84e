#pragma once

#include "Export.h"
#include "Point.h"

#include <array>
#include <cmath>
#include <limits>

namespace Symbra {

/// Four corners in the order top-left, top-right, bottom-right, bottom-left of the symbol as read
/// (the image may show it rotated or mirrored).
template<typename T>
class Quadrilateral : public std::array<T, 4> {
	using Base = std::array<T, 4>;

public:
	using Point = T; ///< the corner type

	/// Four corners at the origin.
	constexpr Quadrilateral()
		: Base{}
	{
	}
	/// The corners top-left, top-right, bottom-right, bottom-left.
	constexpr Quadrilateral(const T& tl, const T& tr, const T& br, const T& bl)
		: Base{tl, tr, br, bl}
	{
	}
	/// The same from points of another coordinate type.
	template<typename U>
	constexpr Quadrilateral(const PointT<U>& tl, const PointT<U>& tr, const PointT<U>& br, const PointT<U>& bl)
		: Quadrilateral(T(tl), T(tr), T(br), T(bl))
	{
	}
	/// Converts every corner to the point type T.
	template<typename U>
	constexpr explicit Quadrilateral(const Quadrilateral<U>& o)
		: Quadrilateral(T(o[0]), T(o[1]), T(o[2]), T(o[3]))
	{
	}

	///@{
	/// A corner, named as seen in the symbol's own reading direction.
	constexpr const T& topLeft() const noexcept { return (*this)[0]; }
	constexpr const T& topRight() const noexcept { return (*this)[1]; }
	constexpr const T& bottomRight() const noexcept { return (*this)[2]; }
	constexpr const T& bottomLeft() const noexcept { return (*this)[3]; }
	///@}

	/// The angle in radians, in (-pi, pi], of the reading direction: from the middle of the left edge to the
	/// middle of the right edge. 0 for an upright symbol, +pi/2 for one turned a quarter turn clockwise
	/// (y pointing down).
	double orientation() const
	{
		const auto& q = *this;
		auto d = (q[1] + q[2]) - (q[0] + q[3]);
		if (d.x == 0 && d.y == 0) return 0.0;
		auto n = normalized(d);
		return std::atan2(n.y, n.x);
	}
};

using QuadrilateralF = Quadrilateral<PointF>; ///< corners with sub-pixel coordinates
using QuadrilateralI = Quadrilateral<PointI>; ///< corners with integer coordinates
using CornerQuad = Quadrilateral<PointI>;     ///< the position of a symbol in an image, in pixels

/// The axis-parallel quadrilateral (m, m), (w - m, m), (w - m, h - m), (m, h - m).
template<typename P = PointF>
constexpr Quadrilateral<P> RectangleQuad(int width, int height, typename P::value_t margin = 0)
{
	using V = typename P::value_t;
	return {P{margin, margin}, P{V(width) - margin, margin}, P{V(width) - margin, V(height) - margin},
			P{margin, V(height) - margin}};
}

/// True for a convex quadrilateral whose corner cross products differ by less than a factor of 4. The ratio
/// test rejects quadrilaterals so skewed that points near a corner could project outside the image although
/// the corners project inside.
template<typename P>
bool IsConvex(const Quadrilateral<P>& poly)
{
	constexpr int N = 4;
	bool sign = false;
	double m = std::numeric_limits<double>::infinity(), M = 0;

	for (int i = 0; i < N; i++) {
		auto d1 = poly[(i + 2) % N] - poly[(i + 1) % N];
		auto d2 = poly[i] - poly[(i + 1) % N];
		double c = static_cast<double>(cross(d1, d2));
		m = std::min(std::abs(c), m);
		M = std::max(std::abs(c), M);

		if (i == 0)
			sign = c > 0;
		else if (sign != (c > 0))
			return false;
	}

	return M / m < 4.0;
}

/// The corner-wise mean of a and b, after rotating b's corners so that the one nearest to a[0] comes first.
template<typename P>
Quadrilateral<P> Blend(const Quadrilateral<P>& a, const Quadrilateral<P>& b)
{
	int k = 0;
	auto best = distance(a[0], b[0]);
	for (int i = 1; i < 4; ++i) {
		auto dist = distance(a[0], b[i]);
		if (dist < best) {
			best = dist;
			k = i;
		}
	}

	Quadrilateral<P> res;
	for (int i = 0; i < 4; ++i) res[i] = (a[i] + b[(k + i) % 4]) / 2;
	return res;
}

} // namespace Symbra
