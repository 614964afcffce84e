// Tilted PDF417 symbols read again on an upright copy of their area.

#include "BitMatrix.h"
#include "DecoderResult.h"
#include "PerspectiveTransform.h"
#include "pdf417/PDFDetector.h"
#include "pdf417/PDFReaderParts.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>

namespace Symbra::Pdf417 {

// Makes up to three passes. Each pass samples the area between the corners (top left, bottom left,
// top right, bottom right) into an upright copy, then detects and decodes there. If decoding
// fails, the corners found in the copy are mapped back to the image and become the input of the
// next pass.
std::optional<Decoded> DecodeUpright(const BitMatrix& matrix, Detector::Corners points)
{
	constexpr double MIN_TILT = 0.035; // about 2 degrees
	constexpr int PASSES = 3;
	for (int pass = 0; pass < PASSES; ++pass) {
		if (!points[0] || !points[1]) return std::nullopt;
		const PointF tl = *points[0], bl = *points[1];
		const PointF down = bl - tl;
		const double height = std::hypot(down.x, down.y);
		if (height < 10) return std::nullopt;

		PointF tr, br;
		if (points[2] && points[3]) {
			tr = *points[2];
			br = *points[3];
		} else {
			// Without a stop guard the symbol runs at right angles to the start guard, at most to the image border.
			const PointF right = PointF(down.y, -down.x) / height;
			// The nearer border hit from either corner wins, so both edges stay inside the image.
			// With the start guard at x = 50, right = (1, 0) and a width of 400, length is 349.
			double length = std::numeric_limits<double>::max();
			for (const PointF& p : {tl, bl}) {
				if (right.x > 1e-9) length = std::min(length, (matrix.width() - 1 - p.x) / right.x);
				if (right.x < -1e-9) length = std::min(length, -p.x / right.x);
				if (right.y > 1e-9) length = std::min(length, (matrix.height() - 1 - p.y) / right.y);
				if (right.y < -1e-9) length = std::min(length, -p.y / right.y);
			}
			if (length < height || length > 1e6) return std::nullopt;
			tr = tl + length * right;
			br = bl + length * right;
		}
		const PointF across = tr - tl;
		const double width = std::hypot(across.x, across.y);
		if (width < 10) return std::nullopt;
		// Tested on the first pass only, so corners refined later cannot end the loop here. At a
		// width of 200, the top edge must rise or fall by at least 7 pixels to count as tilted.
		if (pass == 0 && std::abs(across.y) < MIN_TILT * width && std::abs(down.x) < MIN_TILT * height)
			return std::nullopt;

		const double cw = MaxCodewordWidth(points) > 0 ? MaxCodewordWidth(points) : height / 4;
		const int marginX = static_cast<int>(10 + cw / 2);
		const int marginY =
			static_cast<int>(10 + cw * (std::abs(across.y) / width + std::abs(down.x) / height) + height / 10);
		const int outWidth = static_cast<int>(width) + 2 * marginX;
		const int outHeight = static_cast<int>(height) + 2 * marginY;
		// The area of a real symbol is bounded by the image; refuse anything else before allocating.
		if (static_cast<double>(outWidth) * outHeight >
			4.0 * (static_cast<double>(matrix.width()) * matrix.height() + 1e4))
			return std::nullopt;

		// Source coordinates have their origin at the symbol's top left corner, not the copy's, so
		// users of toImage must subtract the margins first.
		const PerspectiveTransform toImage({PointF(0, 0), PointF(width, 0), PointF(width, height), PointF(0, height)},
										   {tl, tr, br, bl});
		if (!toImage.isValid()) return std::nullopt;
		BitMatrix upright(outWidth, outHeight);
		for (int y = 0; y < outHeight; ++y)
			for (int x = 0; x < outWidth; ++x) {
				const PointF p = toImage(PointF(x - marginX + 0.5, y - marginY + 0.5));
				// The sign checks come before the casts because truncation would turn -0.5 into
				// column 0. Pixels outside the image stay unset.
				if (p.x >= 0 && p.y >= 0 && p.x < matrix.width() && p.y < matrix.height() &&
					matrix.get(static_cast<int>(p.x), static_cast<int>(p.y)))
					upright.set(x, y);
			}
		auto backToImage = [&](PointF p) { return toImage(PointF(p.x - marginX, p.y - marginY)); };

		const auto detected = Detector::Detect(upright, false, false);
		if (detected.cornerSets.empty() || !detected.matrix) return std::nullopt;
		auto d = DecodeAt(*detected.matrix, detected.cornerSets.front());
		if (d.result.isValid()) {
			for (auto& p : d.position) {
				// Positions refer to the matrix the detector returned, which may be rotated, so
				// that rotation is undone before the perspective.
				const PointI q =
					MapBack(p, detected.rotationDegrees, detected.matrix->width(), detected.matrix->height());
				p = ToPointI(ResultPoint(backToImage(PointF(q.x + 0.5, q.y + 0.5))));
			}
			return d;
		}
		// Corners from a rotated detection are not in the copy's coordinates, so backToImage would
		// misplace them.
		if (detected.rotationDegrees != 0) return std::nullopt;
		for (size_t i = 0; i < points.size(); ++i) {
			const auto& q = detected.cornerSets.front()[i];
			points[i] = q ? Nullable<ResultPoint>(ResultPoint(backToImage(*q))) : nullptr;
		}
	}
	return std::nullopt;
}

} // namespace Symbra::Pdf417
