#pragma once

#include "Export.h"
#include "aztec/AZDetectorResult.h"

#include <vector>

namespace Symbra {

class BitMatrix;
class ImageView;

namespace Aztec {

/// Finds Aztec symbols (compact, full-range and runes) with a dark bullseye in a binarized image and samples
/// their module grids. With pureSymbol the image holds one unrotated symbol with nothing else; searchHard
/// scans every row. maxSymbols 0 means no limit. No bullseye is sought inside the places `taken` (symbols that
/// other readers found).
SB_EXPORT std::vector<DetectorResult> Detect(const BitMatrix& image, bool pureSymbol, bool searchHard, int maxSymbols,
											 const std::vector<CornerQuad>& taken = {});

/// The rows searched for bullseyes when searching hard: all of them, or every second one, beginning with the
/// first (a bitmap's first look) or the second (the further attempt on a bitmap that gave nothing).
enum class BullseyeRows { All, Even, Odd };

/// As Detect(image, pureSymbol, searchHard, maxSymbols, taken), searching hard on `rows` only.
SB_EXPORT std::vector<DetectorResult> Detect(const BitMatrix& image, bool pureSymbol, bool searchHard, int maxSymbols,
											 const std::vector<CornerQuad>& taken, BullseyeRows rows);

/// As Detect(image, false, true, maxSymbols, taken) on every second row, with bullseyes damaged on one side: the
/// outermost ring may be broken on one side of each line through the centre, and one of the four lines may miss the
/// pattern. With `lum` (the grey levels that image binarizes, inverted or not as image), orientation marks and mode
/// messages that do not read from image are read from the grey levels. Costlier and more easily fooled than
/// Detect, for images in which it found nothing.
SB_EXPORT std::vector<DetectorResult> DetectDamaged(const BitMatrix& image, int maxSymbols,
													const std::vector<CornerQuad>& taken = {},
													const ImageView* lum = nullptr, bool inverted = false);

/// The first symbol found, or an empty result (no bits, runeNumber -1).
SB_EXPORT DetectorResult Detect(const BitMatrix& image, bool pureSymbol, bool searchHard);

/// The symbol d (found in image) sampled again through the grid fitted to its four outer sides, which span
/// the whole symbol and so fix its outer layers better than the bullseye does at small module sizes, under
/// blur and perspective. Empty when the sides cannot be fitted near d's corners.
SB_EXPORT DetectorResult Refit(const BitMatrix& image, const DetectorResult& d);

} // namespace Aztec
} // namespace Symbra
