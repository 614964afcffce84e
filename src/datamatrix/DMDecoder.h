#pragma once

#include "ByteArray.h"
#include "DecoderResult.h"
#include "Export.h"

#include <array>
#include <optional>

namespace Symbra {
class BitMatrix;
class BitSource;
} // namespace Symbra

namespace Symbra::DataMatrix {

/// Decodes a sampled Data Matrix symbol (one bit per module, finder and timing patterns included). A
/// symbol that fails is tried once more as its mirror image. Never throws on bad symbol content.
SB_EXPORT DecoderResult Decode(const BitMatrix& bits);

/// As Decode(bits), where the set modules of `unreliable` (of the size of bits, or null) are guesses: a block
/// that does not correct is tried again with the codewords holding the most of them erased (keeping three check
/// codewords in reserve).
DecoderResult Decode(const BitMatrix& bits, const BitMatrix* unreliable);

/// One decoding attempt without the mirror retry.
DecoderResult DecodeOnce(const BitMatrix& bits);
DecoderResult DecodeOnce(const BitMatrix& bits, const BitMatrix* unreliable);

/// Parses the corrected data codewords of a symbol of the given version number (1-48).
DecoderResult ParseCodewords(const ByteArray& data, int versionNumber);

namespace DecodedBitStreamParser {

/// The next value triple of a C40, Text or ANSI X12 segment (two codewords), or nothing at the end of
/// the data or at an unlatch codeword (254, which is consumed).
std::optional<std::array<int, 3>> DecodeNextTriple(BitSource& bits);

} // namespace DecodedBitStreamParser

} // namespace Symbra::DataMatrix
