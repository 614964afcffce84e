#pragma once

#include "DecoderResult.h"
#include "Export.h"

namespace Symbra::Aztec {

class DetectorResult;

/// Decodes a sampled Aztec symbol (compact, full-range or rune) into its content. Every failure is
/// reported as the Error of the result; nothing is thrown.
SB_EXPORT DecoderResult Decode(const DetectorResult& detectorResult);

/// The content of a rune: its number as three decimal digits, with the identifier ]zC.
SB_EXPORT DecoderResult DecodeRune(const DetectorResult& detectorResult);

} // namespace Symbra::Aztec
