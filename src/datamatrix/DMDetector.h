#pragma once

#include "DetectorResult.h"
#include "Generator.h"
#include "datamatrix/DMResample.h"

#include <vector>

namespace Symbra {
class BitMatrix;
}

namespace Symbra::DataMatrix {

/// The Data Matrix symbols in a binarized image, produced lazily, each sampled into a module grid
/// (patterns included) with its corners. First a pure, unrotated symbol filling the image is tried
/// (when found, nothing else is); unless pureSymbol is set, the main detector then traces the symbol
/// edges from scan lines (several parallel lines with searchHard, four scan directions with
/// scanRotated); with searchHard and no candidate, a white-rectangle fallback is tried last.
/// Scan lines pass over the places in `taken` (symbols other readers found there).
/// The generator refers to image, which must outlive it.
Generator<DetectorResult> Detect(const BitMatrix& image, bool searchHard, bool scanRotated, bool pureSymbol,
								 std::vector<CornerQuad> taken = {});

/// A candidate of the detectors, with the module grid it was sampled on when its edges were traced (for
/// further readings should it not decode).
struct Candidate {
	DetectorResult detected;
	TracedGrid grid; ///< invalid for the pure-symbol and white-rectangle detectors
};

/// As Detect, with the traced grids. With bridgeGaps, the solid edges of the L are followed past gaps (see
/// EdgeTracer::bridgeGaps).
Generator<Candidate> DetectCandidates(const BitMatrix& image, bool searchHard, bool scanRotated, bool pureSymbol,
									  std::vector<CornerQuad> taken = {}, bool bridgeGaps = false);

} // namespace Symbra::DataMatrix
