/*
 * Fits a line to its stored points and drops outliers in rounds, using the least-squares fit from
 * the header. The other functions derive a centre, a size check and a crossing point.
 */
#include "RegressionLine.h"

#include <algorithm>

namespace Symbra {

PointF RegressionLine::centroid() const
{
	PointF sum{};
	for (auto p : linePoints) sum += p;
	return sum / static_cast<double>(linePoints.size());
}

bool RegressionLine::evaluate(double maxSignedDist, bool updatePoints)
{
	bool ret = evaluate(linePoints);
	if (maxSignedDist > 0) {
		auto points = linePoints;
		while (true) {
			size_t oldSize = points.size();
			// Distances refer to the latest fit, so each refit can expose new outliers.
			std::erase_if(points, [this, maxSignedDist](PointF p) {
				double sd = signedDistanceTo(p);
				return sd > maxSignedDist || sd < -2 * maxSignedDist;
			});
			// Of 10 points, 5 may survive a round but 4 fail it. Failure leaves linePoints
			// untouched, while the normal and offset keep the last fit.
			if (2 * points.size() < oldSize || points.size() < 2) return false;
			if (points.size() == oldSize) break;
			ret = evaluate(points);
		}
		if (updatePoints) linePoints = std::move(points);
	}
	return ret;
}

bool RegressionLine::isHighRes() const
{
	if (linePoints.empty()) return false;
	PointF min = linePoints.front(), max = linePoints.front();
	for (auto p : linePoints) {
		min.x = std::min(min.x, p.x);
		min.y = std::min(min.y, p.y);
		max.x = std::max(max.x, p.x);
		max.y = std::max(max.y, p.y);
	}
	auto d = max - min;
	double big = std::max(std::abs(d.x), std::abs(d.y));
	double small = std::min(std::abs(d.x), std::abs(d.y));
	// A 40 by 1 extent fails, 40 by 3 passes.
	return big > 50 || small > 2;
}

PointF Intersect(const RegressionLine& l1, const RegressionLine& l2)
{
	// Cramer's rule on the two normal equations.
	double det = l1.normalX * l2.normalY - l1.normalY * l2.normalX;
	double x = (l1.offset * l2.normalY - l1.normalY * l2.offset) / det;
	double y = (l1.normalX * l2.offset - l1.offset * l2.normalX) / det;
	return {x, y};
}

} // namespace Symbra
