#pragma once

#include "BinaryBitmap.h"

namespace Symbra {

/// Binarizes with one fixed threshold: a pixel is black when its value is <= threshold. Accepts any view.
class ThresholdBinarizer : public BinaryBitmap {
	const uint8_t _threshold;

protected:
	std::shared_ptr<const BitMatrix> getBlackMatrix() const override;

public:
	ThresholdBinarizer(const ImageView& buffer, uint8_t threshold = 127);

	bool getPatternRow(int row, int rotation, RunRow& res) const override;
};

} // namespace Symbra
