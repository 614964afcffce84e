#pragma once

#include "ByteArray.h"

namespace Symbra::DataMatrix {

class SymbolInfo;

/// Appends the Reed-Solomon codewords of the symbol `info` to its data codewords, interleaving the blocks
/// of the larger symbols. Throws std::invalid_argument when the data codewords do not fill the symbol.
void EncodeECC200(ByteArray& codewords, const SymbolInfo& info);

} // namespace Symbra::DataMatrix
