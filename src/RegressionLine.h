#pragma once

#include "Point.h"

#include <cmath>
#include <iterator>
#include <limits>
#include <vector>

namespace Symbra {

/// A straight line fitted by least squares to edge points, in the form normalX * x + normalY * y = offset
/// with a unit normal. The normal is oriented to agree with inwardDir, the direction toward the inside of
/// the shape whose edge the points trace, so signedDistanceTo() is positive on the inward side.
class RegressionLine {
public:
	std::vector<PointF> linePoints;
	PointF inwardDir;
	double normalX = std::numeric_limits<double>::quiet_NaN();
	double normalY = std::numeric_limits<double>::quiet_NaN();
	double offset = std::numeric_limits<double>::quiet_NaN();

	RegressionLine() { linePoints.reserve(16); }

	/// The line through a and b (no points are stored).
	RegressionLine(PointF a, PointF b)
	{
		PointF points[] = {a, b};
		evaluate(points, points + 2);
	}

	/// The line fitted to [begin, end) (no points are stored).
	template<typename It>
	RegressionLine(It begin, It end)
	{
		evaluate(begin, end);
	}

	bool isValid() const { return !std::isnan(normalX); }

	/// The fitted normal, or inwardDir while there is no fit yet.
	PointF normal() const { return isValid() ? PointF(normalX, normalY) : inwardDir; }

	const std::vector<PointF>& points() const { return linePoints; }

	void setDirectionInward(PointF d) { inwardDir = normalized(d); }

	double signedDistanceTo(PointF p) const { return dot(normal(), p) - offset; }
	double distanceTo(PointF p) const { return std::abs(signedDistanceTo(p)); }

	/// The foot of the perpendicular from p onto the line.
	PointF project(PointF p) const { return p - signedDistanceTo(p) * normal(); }

	/// Appends p; the first point anchors a line that so far only has its direction.
	void add(PointF p)
	{
		linePoints.push_back(p);
		if (linePoints.size() == 1) offset = dot(normal(), p);
	}

	void reset()
	{
		linePoints.clear();
		inwardDir = {};
		normalX = normalY = offset = std::numeric_limits<double>::quiet_NaN();
	}

	/// The mean of the points.
	PointF centroid() const;

	/// Fits the line to [begin, end). Returns whether the normal is within 60 degrees of inwardDir.
	/// An empty range leaves an invalid line.
	template<typename It>
	bool evaluate(It begin, It end)
	{
		double n = static_cast<double>(end - begin);
		PointF mean{};
		for (auto it = begin; it != end; ++it) mean += *it;
		mean = mean / n;

		double sxx = 0, syy = 0, sxy = 0;
		for (auto it = begin; it != end; ++it) {
			auto d = *it - mean;
			sxx += d.x * d.x;
			syy += d.y * d.y;
			sxy += d.x * d.y;
		}

		if (syy >= sxx) {
			double l = std::sqrt(syy * syy + sxy * sxy);
			normalX = syy / l;
			normalY = -sxy / l;
		} else {
			double l = std::sqrt(sxx * sxx + sxy * sxy);
			normalX = sxy / l;
			normalY = -sxx / l;
		}
		if (dot(inwardDir, PointF(normalX, normalY)) < 0) {
			normalX = -normalX;
			normalY = -normalY;
		}
		offset = dot(PointF(normalX, normalY), mean);
		return dot(inwardDir, PointF(normalX, normalY)) > 0.5;
	}

	template<typename Range>
	requires requires(const Range& r) { std::begin(r); }
	bool evaluate(const Range& points) { return evaluate(std::begin(points), std::end(points)); }

	/// Fits the line to linePoints. With maxSignedDist > 0, points further than maxSignedDist on the
	/// inward side or 2 * maxSignedDist on the outward side are dropped and the line refitted until
	/// nothing more is dropped; fails if a round drops half the points or leaves fewer than 2. With
	/// updatePoints, the surviving points replace linePoints.
	bool evaluate(double maxSignedDist = -1, bool updatePoints = false);

	/// Whether the points span enough pixels for a reliable fit: short lines close to horizontal or
	/// vertical extrapolate badly because of aliasing.
	bool isHighRes() const;
};

/// The crossing point of two lines (non-finite for parallel lines).
PointF Intersect(const RegressionLine& l1, const RegressionLine& l2);

} // namespace Symbra
