#pragma once

#include "DecoderResult.h"
#include "Export.h"
#include "Nullable.h"
#include "ResultPoint.h"

#include <vector>

namespace Symbra {

class BitMatrix;

namespace Pdf417 {

class ScanningDecoder {
public:
	/// Reads and decodes the PDF417 symbol whose row indicator columns lie between the given guard edges: the
	/// right edge of the start guard (top and bottom row) and the left edge of the stop guard. Either side may
	/// be missing. `minCodewordWidth` and `maxCodewordWidth` bound the pixel width of a codeword. An empty
	/// result (no content, no error) when the symbol's layout cannot be read; a Checksum error when its
	/// codewords cannot be corrected.
	SB_EXPORT static DecoderResult Decode(const BitMatrix& image, const Nullable<ResultPoint>& imageTopLeft,
										  const Nullable<ResultPoint>& imageBottomLeft,
										  const Nullable<ResultPoint>& imageTopRight,
										  const Nullable<ResultPoint>& imageBottomRight, int minCodewordWidth,
										  int maxCodewordWidth);
};

/// Corrects the codewords (values clamped to 0..928 first) and decodes them.
SB_EXPORT DecoderResult DecodeCodewords(std::vector<int>& codewords, int numECCodewords);

/// Corrects the codewords with `numECCodewords` error-correction codewords and decodes them. Too many
/// erasures (unread codewords) fail with a Checksum error before any correction is tried.
DecoderResult DecodeWithErasures(std::vector<int>& codewords, int numECCodewords, const std::vector<int>& erasures);

} // namespace Pdf417
} // namespace Symbra
