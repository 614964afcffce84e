#pragma once

#include "BinaryBitmap.h"

#include <array>

namespace Symbra {

/// Binarizes with one threshold found in a luminance histogram; rows for linear codes are sharpened
/// before thresholding.
class GlobalHistogramBinarizer : public BinaryBitmap {
protected:
	std::shared_ptr<const BitMatrix> getBlackMatrix() const override;

public:
	explicit GlobalHistogramBinarizer(const ImageView& buffer);
	~GlobalHistogramBinarizer() override;

	bool getPatternRow(int row, int rotation, RunRow& res) const override;
};

/// The black point (valley between the two main peaks, times 8) of a 32-bucket histogram of value >> 3;
/// -1 when there are no two peaks at least 3 buckets apart.
int EstimateBlackPoint(const std::array<int, 32>& buckets);

} // namespace Symbra
