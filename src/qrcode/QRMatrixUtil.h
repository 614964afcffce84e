#pragma once

#include "Matrix.h"

#include <cstdint>

namespace Symbra {

class BitArray;

/// A module of a symbol under construction: light, dark, or not placed yet.
enum class Trit : uint8_t { Off = 0, On = 1, Unset = 2 };

using TritMatrix = Matrix<Trit>;

namespace QRCode {

enum class ErrorCorrectionLevel;
class Version;

/// Places the function patterns, the format and version information and the masked data bits of a Model 2
/// symbol into `matrix` (resized to the symbol's dimension when needed). Throws std::invalid_argument for a
/// mask outside 0..7 and when the bits do not fill the data area exactly.
void BuildMatrix(const BitArray& dataBits, ErrorCorrectionLevel ecLevel, const Version& version, int maskPattern,
				 TritMatrix& matrix);

} // namespace QRCode
} // namespace Symbra
