#pragma once

#include "Export.h"
#include "Nullable.h"
#include "ResultPoint.h"

#include <array>
#include <memory>
#include <vector>

namespace Symbra {

class BinaryBitmap;
class BitMatrix;

namespace Pdf417 {

/// Finds PDF417 symbols by their start and stop guard patterns.
class Detector {
public:
	/// The guard corners of one symbol: 0 / 1 the left edge of the start guard on its top / bottom row, 2 / 3 the
	/// right edge of the stop guard, 4 / 5 the right edge of the start guard, 6 / 7 the left edge of the stop
	/// guard. Any of them may be missing.
	using Corners = std::array<Nullable<ResultPoint>, 8>;

	struct Result {
		std::shared_ptr<const BitMatrix> matrix; ///< the matrix the corners refer to (the input, or a turned copy)
		std::vector<Corners> cornerSets;         ///< one entry per symbol
		int rotationDegrees = -1;                ///< 0, 90, 180 or 270; -1 when nothing was found
	};

	/// Looks for one symbol, or with `multiple` for all, upright and upside down and, with `tryRotate`, turned by
	/// a quarter.
	SB_EXPORT static Result Detect(const BinaryBitmap& image, bool multiple, bool tryRotate);
	/// The same on a black matrix (which must outlive the result).
	SB_EXPORT static Result Detect(const BitMatrix& image, bool multiple, bool tryRotate);
};

/// Whether every 8th row (or column, with `rotate90`) shows a start guard in either direction.
bool HasStartPattern(const BitMatrix& matrix, bool rotate90);

} // namespace Pdf417
} // namespace Symbra
