#pragma once

#include "Export.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace Symbra {

/// A plain x, y pair. Arithmetic is component-wise; mixing int and double points gives double points.
template<typename T>
struct PointT {
	using value_t = T; ///< the coordinate type
	T x = 0;           ///< horizontal coordinate, growing to the right (pixels in image positions)
	T y = 0;           ///< vertical coordinate, growing downwards

	/// The origin (0, 0).
	constexpr PointT() = default;
	/// The point (x, y).
	constexpr PointT(T x, T y)
		: x(x)
		, y(y)
	{
	}

	/// Conversion between coordinate types: int -> double is exact and implicit; double -> int truncates toward
	/// zero and must be asked for.
	template<typename U>
	constexpr explicit(!(std::is_floating_point_v<T> && std::is_integral_v<U>)) PointT(const PointT<U>& p)
		: x(static_cast<T>(p.x))
		, y(static_cast<T>(p.y))
	{
	}

	/// Adds `b` component-wise.
	template<typename U>
	constexpr PointT& operator+=(const PointT<U>& b)
	{
		x += b.x;
		y += b.y;
		return *this;
	}

	/// Subtracts `b` component-wise.
	template<typename U>
	constexpr PointT& operator-=(const PointT<U>& b)
	{
		x -= b.x;
		y -= b.y;
		return *this;
	}
};

///@{
/// Component-wise arithmetic and comparison of points; mixing int and double gives double.
template<typename T>
constexpr bool operator==(const PointT<T>& a, const PointT<T>& b)
{
	return a.x == b.x && a.y == b.y;
}

template<typename T>
constexpr bool operator!=(const PointT<T>& a, const PointT<T>& b)
{
	return !(a == b);
}

template<typename T>
constexpr auto operator-(const PointT<T>& a) -> PointT<T>
{
	return {-a.x, -a.y};
}

template<typename T, typename U>
constexpr auto operator+(const PointT<T>& a, const PointT<U>& b) -> PointT<decltype(a.x + b.x)>
{
	return {a.x + b.x, a.y + b.y};
}

template<typename T, typename U>
constexpr auto operator-(const PointT<T>& a, const PointT<U>& b) -> PointT<decltype(a.x - b.x)>
{
	return {a.x - b.x, a.y - b.y};
}

template<typename T, typename U, typename = std::enable_if_t<std::is_arithmetic_v<U>>>
constexpr auto operator*(U s, const PointT<T>& a) -> PointT<decltype(s * a.x)>
{
	return {s * a.x, s * a.y};
}

template<typename T, typename U, typename = std::enable_if_t<std::is_arithmetic_v<U>>>
constexpr auto operator*(const PointT<T>& a, U s) -> PointT<decltype(a.x * s)>
{
	return {a.x * s, a.y * s};
}

template<typename T, typename U, typename = std::enable_if_t<std::is_arithmetic_v<U>>>
constexpr auto operator/(const PointT<T>& a, U d) -> PointT<decltype(a.x / d)>
{
	return {a.x / d, a.y / d};
}
///@}

/// Scalar product a.x * b.x + a.y * b.y.
template<typename T, typename U>
constexpr auto dot(const PointT<T>& a, const PointT<U>& b) -> decltype(a.x * b.x)
{
	return a.x * b.x + a.y * b.y;
}

/// a.x * b.y - a.y * b.x
template<typename T, typename U>
constexpr auto cross(const PointT<T>& a, const PointT<U>& b) -> decltype(a.x * b.x)
{
	return a.x * b.y - a.y * b.x;
}

/// Euclidean length.
template<typename T>
auto length(PointT<T> p) -> decltype(std::sqrt(dot(p, p)))
{
	return std::sqrt(dot(p, p));
}

/// Maximum norm: max(|x|, |y|).
template<typename T>
constexpr T maxAbsComponent(PointT<T> p)
{
	return std::max(std::abs(p.x), std::abs(p.y));
}

/// Euclidean distance between `a` and `b`.
template<typename T>
auto distance(PointT<T> a, PointT<T> b) -> decltype(length(a - b))
{
	return length(a - b);
}

/// The vector scaled to unit length.
template<typename T>
PointT<double> normalized(PointT<T> d)
{
	return PointT<double>(d) / length(PointT<double>(d));
}

/// The vector divided by its maximum norm, so that its larger component is +-1 (a Bresenham step).
template<typename T>
PointT<double> bresenhamDirection(PointT<T> d)
{
	return PointT<double>(d) / maxAbsComponent(PointT<double>(d));
}

/// The centre of the pixel at integer position p.
template<typename T>
PointT<double> centered(PointT<T> p)
{
	return {std::floor(p.x) + 0.5, std::floor(p.y) + 0.5};
}

using PointI = PointT<int>;    ///< integer point (pixel positions)
using PointF = PointT<double>; ///< floating-point point (sub-pixel positions)

} // namespace Symbra
