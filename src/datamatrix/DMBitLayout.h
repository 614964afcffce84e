#pragma once

#include "ByteArray.h"

namespace Symbra {
class BitMatrix;
}

namespace Symbra::DataMatrix {

struct Version;

/// All codewords of a sampled symbol (one bit per module, patterns included) in the ECC 200 placement
/// order, or an empty array when the placement does not yield exactly the version's codeword count.
ByteArray CodewordsFromBitMatrix(const BitMatrix& bits, const Version& version);

} // namespace Symbra::DataMatrix
