#include "Reader.h"

#include "DecoderResult.h"

#include <algorithm>

namespace Symbra {

bool KeepDecoded(const DecoderResult& r, bool keepInvalid)
{
	const bool hasError = r.error.kind() != Error::None;
	return r.content.empty() ? hasError && keepInvalid : !hasError || keepInvalid;
}

bool InTakenPlace(const std::vector<CornerQuad>& taken, PointF p)
{
	// Called for every candidate of the matrix detectors: the bounding box rejects most points, and the sides
	// are tested without square roots (p lies more than `margin` outside side ab when its cross product c with
	// ab is negative and c^2 > margin^2 |ab|^2).
	constexpr double margin = 2;
	for (const auto& q : taken) {
		const auto [minX, maxX] = std::minmax({q[0].x, q[1].x, q[2].x, q[3].x});
		const auto [minY, maxY] = std::minmax({q[0].y, q[1].y, q[2].y, q[3].y});
		if (p.x < minX - margin || p.x > maxX + margin || p.y < minY - margin || p.y > maxY + margin) continue;
		double area = 0;
		for (int i = 0; i < 4; ++i) area += cross(PointF(q[i]), PointF(q[(i + 1) % 4]));
		if (area == 0) continue;
		const double side = area > 0 ? 1 : -1;
		bool inside = true;
		for (int i = 0; i < 4 && inside; ++i) {
			const PointF a(q[i]), ab = PointF(q[(i + 1) % 4]) - a;
			const double c = side * cross(ab, p - a);
			inside = c >= 0 || c * c <= margin * margin * dot(ab, ab);
		}
		if (inside) return true;
	}
	return false;
}

} // namespace Symbra
