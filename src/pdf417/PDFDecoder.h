#pragma once

#include "DecoderResult.h"
#include "Export.h"

#include <vector>

namespace Symbra::Pdf417 {

/// Decodes the data codewords of a symbol after error correction. codewords[0] is the length descriptor
/// (the number of data codewords including itself); codewords from there on are ignored. Runs text, byte
/// and numeric compaction, applies ECIs and reads the Macro PDF417 block into a DecoderResultExtra (always
/// attached as `extra`) and the structured-append fields. Never throws: failures are the result's error.
SB_EXPORT DecoderResult Decode(const std::vector<int>& codewords);

} // namespace Symbra::Pdf417
