#pragma once

#include "Export.h"
#include "aztec/AZDetectorResult.h"

#include <vector>

namespace Symbra {

class BitMatrix;

namespace Aztec {

/// Finds Aztec symbols (compact, full-range and runes) with a dark bullseye in a binarized image and samples
/// their module grids. With pureSymbol the image holds one unrotated symbol with nothing else; searchHard
/// scans every row. maxSymbols 0 means no limit.
SB_EXPORT std::vector<DetectorResult> Detect(const BitMatrix& image, bool pureSymbol, bool searchHard, int maxSymbols);

/// The first symbol found, or an empty result (no bits, runeNumber -1).
SB_EXPORT DetectorResult Detect(const BitMatrix& image, bool pureSymbol, bool searchHard);

} // namespace Aztec
} // namespace Symbra
