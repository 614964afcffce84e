#include "Reader.h"

#include "DecoderResult.h"

namespace Symbra {

bool KeepDecoded(const DecoderResult& r, bool keepInvalid)
{
	const bool hasError = r.error.kind() != Error::None;
	return r.content.empty() ? hasError && keepInvalid : !hasError || keepInvalid;
}

bool InTakenPlace(const std::vector<CornerQuad>& taken, PointF p)
{
	constexpr double margin = 2;
	for (const auto& q : taken) {
		double area = 0;
		for (int i = 0; i < 4; ++i) area += cross(PointF(q[i]), PointF(q[(i + 1) % 4]));
		if (area == 0) continue;
		const double side = area > 0 ? 1 : -1;
		bool inside = true;
		for (int i = 0; i < 4 && inside; ++i) {
			const PointF a(q[i]), b(q[(i + 1) % 4]);
			const double len = distance(a, b);
			inside = !(len > 0 && side * cross(b - a, p - a) / len < -margin);
		}
		if (inside) return true;
	}
	return false;
}

} // namespace Symbra
