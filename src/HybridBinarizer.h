#pragma once

#include "GlobalHistogramBinarizer.h"

namespace Symbra {

/// Binarizes the matrix with local thresholds of 8 x 8 pixel blocks, smoothed over their neighbourhood, which
/// copes with shadows and gradients. Views below 40 pixels either way, and all rows, use the histogram
/// method.
class HybridBinarizer : public GlobalHistogramBinarizer {
protected:
	std::shared_ptr<const BitMatrix> getBlackMatrix() const override;

public:
	explicit HybridBinarizer(const ImageView& buffer);
	~HybridBinarizer() override;
};

} // namespace Symbra
