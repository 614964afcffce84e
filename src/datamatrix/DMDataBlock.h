#pragma once

#include "ByteArray.h"

#include <vector>

namespace Symbra::DataMatrix {

struct Version;

/// One Reed-Solomon block: its data codewords followed by its error-correction codewords.
struct DataBlock {
	int dataCount = 0;
	ByteArray codewords;
};

/// Splits the interleaved codewords of a symbol into its blocks, or returns an empty vector when their
/// number does not match the version. With shiftedEcOrder, the error-correction codewords of the
/// 144 x 144 symbol are taken as starting with block 8 (as some writers place them).
std::vector<DataBlock> GetDataBlocks(const ByteArray& rawCodewords, const Version& version, bool shiftedEcOrder);

} // namespace Symbra::DataMatrix
