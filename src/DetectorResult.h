#pragma once

#include "BitMatrix.h"
#include "Quadrilateral.h"

#include <utility>

namespace Symbra {

/// What a detector found: the sampled module grid and the symbol's corners in image pixels.
class DetectorResult {
public:
	BitMatrix sampledBits; ///< one bit per module
	CornerQuad corners;    ///< top-left, top-right, bottom-right, bottom-left

	DetectorResult() = default;
	DetectorResult(BitMatrix&& bits, CornerQuad corners)
		: sampledBits(std::move(bits))
		, corners(std::move(corners))
	{
	}

	DetectorResult(const DetectorResult&) = delete;
	DetectorResult& operator=(const DetectorResult&) = delete;
	DetectorResult(DetectorResult&&) noexcept = default;
	DetectorResult& operator=(DetectorResult&&) noexcept = default;

	const BitMatrix& bits() const { return sampledBits; }
	const CornerQuad& position() const { return corners; }

	bool isValid() const { return !sampledBits.empty(); }
};

} // namespace Symbra
