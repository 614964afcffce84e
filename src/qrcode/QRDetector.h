#pragma once

#include "ConcentricFinder.h"
#include "DetectorResult.h"
#include "Pattern.h"

#include <vector>

namespace Symbra {

class BitMatrix;

namespace QRCode {

/// The 1:1:3:1:1 run pattern of a finder square crossed through its centre.
inline constexpr FixedPattern<5, 7> QR_FINDER_PATTERN = {{1, 1, 3, 1, 1}};

using FinderPatterns = std::vector<ConcentricPattern>;

/// Three finder patterns that may belong to one QR Code symbol. topLeft is the corner opposite the
/// longest side; for an upright, unmirrored symbol the other two are where their names say.
struct FinderPatternSet {
	ConcentricPattern bottomLeft, topLeft, topRight;
};

using FinderPatternSets = std::vector<FinderPatternSet>;

/// The next window of 5 runs in view that looks like a finder pattern, or an empty view.
PatternView FindPattern(const PatternView& view);

/// Scans every third row (more rows apart in tall images unless searchHard) for finder patterns and
/// confirms each in all four directions, passing over the places `taken` by other readers' symbols.
FinderPatterns FindFinderPatterns(const BitMatrix& image, bool searchHard, const std::vector<CornerQuad>& taken = {});

/// Groups three patterns each into candidate symbols, best-scoring (closest to a right isosceles
/// triangle) first. Sorts patterns by size.
FinderPatternSets GenerateFinderPatternSets(FinderPatterns& patterns);

/// Samples the QR Code symbol spanned by the three finder patterns; empty on failure.
DetectorResult SampleQR(const BitMatrix& image, const FinderPatternSet& fp);

/// Samples the Micro QR Code symbol whose finder pattern is fp; empty on failure. With fitSides, the grid is
/// fitted to the symbol's outer sides and timing patterns instead of extrapolated from the finder alone (a
/// second attempt for symbols whose first grid did not decode).
DetectorResult SampleMQR(const BitMatrix& image, const ConcentricPattern& fp, bool fitSides = false);

/// Samples the rMQR Code symbol whose finder pattern is fp; empty on failure. With fitSides, the grid found
/// from the finder and sub-finder is refitted to the four outer sides of the symbol (a second attempt for
/// symbols whose first grid did not decode).
DetectorResult SampleRMQR(const BitMatrix& image, const ConcentricPattern& fp, bool fitSides = false);

/// Read an image holding one axis-aligned symbol and nothing else off its bounding box.
DetectorResult DetectPureQR(const BitMatrix& image);
DetectorResult DetectPureMQR(const BitMatrix& image);
DetectorResult DetectPureRMQR(const BitMatrix& image);

} // namespace QRCode
} // namespace Symbra
