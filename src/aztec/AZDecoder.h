#pragma once

#include "DecoderResult.h"
#include "Export.h"

namespace Symbra {
class BitMatrix;
}

namespace Symbra::Aztec {

class DetectorResult;

/// Decodes a sampled Aztec symbol (compact, full-range or rune) into its content. Every failure is
/// reported as the Error of the result; nothing is thrown.
SB_EXPORT DecoderResult Decode(const DetectorResult& detectorResult);

/// As Decode(detectorResult), where the modules set in `unreliable` (a matrix of the grid's size, or null) were
/// read as a guess: when the codewords do not correct as read, those with such modules are erased. The
/// correction must leave `reserve` check words unused (an erasure uses one, a corrected error two; with
/// erasures at least 3 are kept).
SB_EXPORT DecoderResult Decode(const DetectorResult& detectorResult, const BitMatrix* unreliable, int reserve = 0);

/// The content of a rune: its number as three decimal digits, with the identifier ]zC.
SB_EXPORT DecoderResult DecodeRune(const DetectorResult& detectorResult);

} // namespace Symbra::Aztec
