#pragma once

#include "ConcentricFinder.h"
#include "DetectorResult.h"
#include "GridSampler.h"
#include "ImageView.h"
#include "Pattern.h"
#include "qrcode/QRVersion.h"

#include <optional>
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

/// The finder patterns of a set that were found in the image; the others were inferred from them.
enum FinderSeen : unsigned { SeenBottomLeft = 1, SeenTopLeft = 2, SeenTopRight = 4, SeenAll = 7 };

/// What is known of a symbol's size before its grid is located: the module count (0: measure it across the
/// finder patterns), the module size in pixels and which finder patterns are real. roundingError tells how far
/// the distance between two finders was from a valid size (0 to 2 modules).
struct DimensionHint {
	int dimension = 0;
	double moduleSize = 0;
	int roundingError = 0;
	unsigned seen = SeenAll;
};

/// The module count and size of a symbol with finder patterns a and b on one side (or, read as a diagonal
/// distance, on opposite corners); dimension 0 when no finder pattern runs from one toward the other.
DimensionHint EstimateDimension(const BitMatrix& image, const ConcentricPattern& a, const ConcentricPattern& b);

/// The module grid of a QR Code symbol: its size and the transforms from modules to pixels per region.
struct QRGrid {
	int dimension = 0;
	std::vector<ROI> rois;
};

/// Locates the module grid of the symbol spanned by the finder patterns of fp; none on failure.
std::optional<QRGrid> LocateQR(const BitMatrix& image, const FinderPatternSet& fp, const DimensionHint& hint = {});

/// The candidate symbols that two finder patterns may belong to when the third one is lost (covered, washed
/// out or damaged): the pair as neighbours on one side, with the symbol on either side of them, or as opposite
/// corners. Each candidate names the missing pattern by its place and leaves it out of `seen`. At most six.
struct InferredSet {
	FinderPatternSet set;
	DimensionHint hint;
};
std::vector<InferredSet> InferFinderPatternSets(const BitMatrix& image, const ConcentricPattern& a,
												const ConcentricPattern& b);

/// The modules of the two timing patterns of a sampled QR Code grid that do not alternate as they should; -1 when
/// the grid has no QR Code size.
int TimingErrors(const BitMatrix& bits);

/// The candidate c with its inferred finder pattern moved to where the timing patterns of the sampled grid come
/// out best (the one leading to the lost corner shows how far off the inferred corner is); `errors` receives
/// the timing errors of the result (-1: no grid, or a symbol above version 6, which is left as it is). At most 25
/// placements of the grid.
InferredSet RefineInferredSet(const BitMatrix& image, const InferredSet& c, int& errors);

/// Samples the grid from the grey image: a module is dark when it is darker than the mean of the modules in the
/// window of `radius` modules around it; saturated modules are light. Meant for symbols whose black matrix did
/// not decode (a bright spot or uneven light fooled the binarizer's threshold). Empty when a module centre falls
/// outside the image. With `inverted` (light symbols on dark ground) the light modules are the set ones. With
/// `unreliable`, it receives the modules whose colour is a guess: saturated ones and those within a few grey
/// levels of their threshold.
BitMatrix SampleGreyGrid(const ImageView& lum, int width, int height, const std::vector<ROI>& rois, int radius,
						 bool inverted = false, BitMatrix* unreliable = nullptr);
inline BitMatrix SampleGreyGrid(const ImageView& lum, const QRGrid& grid, int radius, bool inverted = false,
								BitMatrix* unreliable = nullptr)
{
	return SampleGreyGrid(lum, grid.dimension, grid.dimension, grid.rois, radius, inverted, unreliable);
}

/// The module grid of a width x height symbol of `type` (Model2, Micro or rMQR) whose grid mod2Pix roughly
/// locates, refitted to its timing patterns: the changes of colour along the timing row and column (QR Code
/// row and column 6, Micro QR Code row and column 0, the top and bottom rows of rMQR Code) give the position of
/// every module column and row along them, which a curved surface moves away from any perspective transform's.
/// One ROI per module; empty when no timing pattern shows the runs it should.
std::vector<ROI> FitGridToTiming(const BitMatrix& image, const PerspectiveTransform& mod2Pix, int width, int height,
								 Type type);

/// mod2Pix (from a finder pattern's corners, module coordinates along its top row from the left) stretched along
/// that row to the module positions its timing pattern shows from the finder's edge up to about module `modules`:
/// where the surface curves, the modules beside the finder are wider or narrower than the finder's. None when the
/// row does not show at least five timing modules.
std::optional<PerspectiveTransform> StretchAlongTopRow(const BitMatrix& image, const PerspectiveTransform& mod2Pix,
													  int modules);

/// Samples the Micro QR Code symbol whose finder pattern is fp; empty on failure. With fitSides, the grid is
/// fitted to the symbol's outer sides and timing patterns instead of extrapolated from the finder alone (a
/// second attempt for symbols whose first grid did not decode). With mod2Pix, it receives the transform from
/// module coordinates to pixels that the grid was sampled through.
DetectorResult SampleMQR(const BitMatrix& image, const ConcentricPattern& fp, bool fitSides = false,
						 PerspectiveTransform* mod2Pix = nullptr);

/// Samples the rMQR Code symbol whose finder pattern is fp; empty on failure. With fitSides, the grid found
/// from the finder and sub-finder is refitted to the four outer sides of the symbol (a second attempt for
/// symbols whose first grid did not decode). With mod2Pix, it receives the transform the grid was sampled through.
DetectorResult SampleRMQR(const BitMatrix& image, const ConcentricPattern& fp, bool fitSides = false,
						  PerspectiveTransform* mod2Pix = nullptr);

/// Read an image holding one axis-aligned symbol and nothing else off its bounding box.
DetectorResult DetectPureQR(const BitMatrix& image);
DetectorResult DetectPureMQR(const BitMatrix& image);
DetectorResult DetectPureRMQR(const BitMatrix& image);

} // namespace QRCode
} // namespace Symbra
