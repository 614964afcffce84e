#pragma once

// The parts of the PDF417 reader: the general path (start and stop guards found by the detector, then the
// scanning decoder) in PDFReader.cpp, the upright resampler for tilted symbols in PDFUprightResampler.cpp, and
// the pure-symbol path in PDFPureSymbolReader.cpp.

#include "Barcode.h"
#include "DecoderResult.h"
#include "Point.h"
#include "Quadrilateral.h"
#include "ResultPoint.h"
#include "pdf417/PDFDetector.h"

#include <optional>
#include <vector>

namespace Symbra {

class BinaryBitmap;
class BitMatrix;
class ReaderOptions;

namespace Pdf417 {

/// A symbol decoded at the corners the detector found, with its position.
struct Decoded {
	DecoderResult result;
	CornerQuad position;
};

/// Decodes the symbol at `points` of `matrix`; the position is in the coordinates of `matrix`.
Decoded DecodeAt(const BitMatrix& matrix, const Detector::Corners& points);

/// The widest codeword width the start and stop guards allow (0 without guards).
int MaxCodewordWidth(const Detector::Corners& p);

/// A point of the (possibly turned) detection matrix in the input image.
PointI MapBack(PointI p, int rotation, int width, int height);

inline PointI ToPointI(const ResultPoint& p) { return {static_cast<int>(p.x), static_cast<int>(p.y)}; }

/// Reads a tilted symbol again on an upright copy of its area. The scanning decoder reads pixel rows, and a
/// pixel row across a tilted symbol crosses several symbol rows; the guard corners give the tilt. Guard ends
/// tracked on pixel rows lie inside the symbol by up to a guard width times the tilt, which makes the first
/// copy a little less tilted than upright; the corners found in it give the next, better copy.
std::optional<Decoded> DecodeUpright(const BitMatrix& matrix, Detector::Corners points);

/// Every symbol found in `image` (start and stop guards, scanning decoder, upright resampling), with positions
/// in the coordinates of `image`.
std::vector<Result> DecodeAllIn(const BinaryBitmap& image, const ReaderOptions& opts);

/// Small symbols (modules of about 1.5 to 3 pixels) that the binarized image no longer resolves, read on a
/// magnified copy of the grey image around the guard bars found in it (PDFMagnifiedReader.cpp). Areas holding
/// the centre of one of `taken` are passed over. Positions are in the coordinates of `image`.
std::vector<Result> DecodeMagnified(const BinaryBitmap& image, const ReaderOptions& opts,
									const std::vector<CornerQuad>& taken);

/// Reads a symbol that fills the image (pure symbol): its size and row indicators are read along the bounding
/// box from each of the four corners in turn.
Result DecodePure(const BinaryBitmap& image);

} // namespace Pdf417
} // namespace Symbra
