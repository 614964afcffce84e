#pragma once

#include "qrcode/QRMatrixUtil.h"

namespace Symbra::QRCode::MaskUtil {

/// The penalty of a finished symbol (dark = On): long runs, 2 x 2 blocks, finder-like patterns and the
/// dark/light imbalance. The encoder keeps the mask with the lowest penalty.
int CalculateMaskPenalty(const TritMatrix& matrix);

} // namespace Symbra::QRCode::MaskUtil
