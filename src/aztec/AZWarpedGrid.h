#pragma once

#include "BitMatrix.h"
#include "PerspectiveTransform.h"
#include "Point.h"

#include <optional>
#include <vector>

namespace Symbra::Aztec {

/// A module grid that follows a curved or unevenly stretched print (a label round a bottle, a sheet that is
/// not flat): a perspective transform whose grid lines are moved by offsets measured in the image. Module
/// coordinates as for the transform: module (x, y) spans x .. x + 1, y .. y + 1.
class WarpedGrid {
public:
	/// The grid of `dim` x `dim` modules of `base`, with no offsets. With `cut`, the symbol may reach beyond
	/// the image: what lies outside is left out of the fit and sampled light.
	WarpedGrid(const PerspectiveTransform& base, int dim, bool cut = false);

	/// The image point of module coordinates p.
	PointF operator()(PointF p) const;

	int dimension() const { return _dim; }

	/// Moves the grid lines onto the edges between modules of different colour in `image`, from the centre
	/// outwards, each line predicted from the ones inside it, then once more from the lines found: offsets of
	/// more than half a module from the transform are followed where the print bends. False when the grid
	/// leaves the image.
	bool fitTo(const BitMatrix& image);

	/// The modules sampled from `image` at their (moved) centres; empty when a centre lies outside the image.
	BitMatrix sample(const BitMatrix& image) const;

private:
	PerspectiveTransform _base;
	bool _cut;
	int _dim;
	// the offset (in modules) of vertical line i at row j: _cols[i * _dim + j]; of horizontal line i at
	// column j: _rows[i * _dim + j]; lines 0 .. dim, positions 0 .. dim - 1
	std::vector<float> _cols, _rows;

	double offsetAt(const std::vector<float>& lines, double along, double across) const;
	bool fitLines(const BitMatrix& image, bool vertical, bool predict);
};

} // namespace Symbra::Aztec
