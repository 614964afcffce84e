#pragma once

#include "BitMatrix.h"
#include "PerspectiveTransform.h"

#include <vector>

namespace Symbra {
class ImageView;
}

namespace Symbra::DataMatrix {

/// The module grid of a traced symbol: toPixel maps module coordinates (0, 0) .. (width, height) to image
/// pixels, with the solid L in column 0 and row height - 1 and the timing patterns in row 0 and column
/// width - 1.
struct TracedGrid {
	int width = 0;
	int height = 0;
	PerspectiveTransform toPixel;

	bool isValid() const { return width > 0 && height > 0 && toPixel.isValid(); }
};

/// A further reading of a grid: the modules, and those whose colour is a guess.
struct Resampled {
	BitMatrix bits;
	BitMatrix unreliable; ///< empty, or of the size of bits
};

/// The positions (in module coordinates of the grid's transform) of the n + 1 module boundaries along a
/// timing pattern running from `from` to `to` (module coordinates of the centre line of its row or column;
/// boundary 0 is `from`, boundary n is `to`), whose first module is black when firstBlack. Each boundary is
/// the colour edge of the image nearest to where the edges found before it say it lies, so that module sizes
/// may change along the pattern (a symbol on a curved surface); a boundary with no matching edge is
/// interpolated from its neighbours. Empty when fewer than half the boundaries are found. endMismatch (if not
/// null) receives how many modules (in the local module size) the part after the last boundary found differs
/// from the count of modules left there (about 0 when n is the pattern's module count; infinity when unknown).
std::vector<double> TimingBoundaries(const BitMatrix& image, const PerspectiveTransform& toPixel, PointF from,
									 PointF to, int n, bool firstBlack, double* endMismatch = nullptr);

/// Readings of a traced grid whose first sampling did not decode, in the order to try them: the modules on
/// the column and row positions given by the timing patterns (from the black matrix; with one pair of modules
/// more or fewer on an axis where the timing pattern fits that count clearly better); the grey levels of the
/// luminance image on those positions and on the plain grid, each module set when darker than the mean of
/// the modules around it (a threshold that follows bright spots and glare across the symbol), with the
/// washed-out modules and those close to the threshold marked unreliable. `inverted` says the black matrix
/// is the inverted luminance.
std::vector<Resampled> Resample(const BitMatrix& image, const ImageView& lum, bool inverted, const TracedGrid& grid);

} // namespace Symbra::DataMatrix
