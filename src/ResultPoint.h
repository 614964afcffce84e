#pragma once

#include "Point.h"

#include <cmath>

namespace Symbra {

/// The point type of the PDF417 and white-rectangle code.
class ResultPoint : public PointT<double> {
public:
	constexpr ResultPoint() = default;
	constexpr ResultPoint(double x, double y)
		: PointT<double>(x, y)
	{
	}
	constexpr ResultPoint(int x, int y)
		: PointT<double>(x, y)
	{
	}
	template<typename T>
	constexpr ResultPoint(PointT<T> p)
		: PointT<double>(static_cast<double>(p.x), static_cast<double>(p.y))
	{
	}

	/// Euclidean distance between (x1, y1) and (x2, y2), in single precision.
	static float Distance(int x1, int y1, int x2, int y2)
	{
		float dx = static_cast<float>(static_cast<long long>(x1) - x2);
		float dy = static_cast<float>(static_cast<long long>(y1) - y2);
		return std::sqrt(dx * dx + dy * dy);
	}
};

} // namespace Symbra
