#pragma once

#include "ByteArray.h"

namespace Symbra {

class BitMatrix;

namespace MaxiCode {

/// Columns and rows of the module grid of a MaxiCode symbol; odd rows use only the first 29 columns.
inline constexpr int MATRIX_WIDTH = 30;
inline constexpr int MATRIX_HEIGHT = 33;
/// Six-bit codewords in a symbol.
inline constexpr int CODEWORD_COUNT = 144;

/// For each module of the grid the number (0 ... 863) of the data bit it carries, or a negative marker for a
/// module without data: -1 a light orientation module, -2 a dark orientation (or corner filler) module,
/// -3 the bullseye area and the missing last module of odd rows.
extern const int MODULE_BIT_INDEX[MATRIX_HEIGHT][MATRIX_WIDTH];

namespace BitMatrixParser {

/// The 144 codewords of a 30 x 33 module grid (black = 1). Bit b of the symbol is bit 5 - (b mod 6) of
/// codeword b / 6. Modules that the grid does not have (a smaller matrix) read as light.
ByteArray ReadCodewords(const BitMatrix& image);

} // namespace BitMatrixParser
} // namespace MaxiCode
} // namespace Symbra
