#pragma once

#include "BitMatrixCursor.h"
#include "Matrix.h"
#include "Point.h"
#include "Quadrilateral.h"
#include "RegressionLine.h"

#include <vector>

namespace Symbra::DataMatrix {

/// A regression line along one edge of a Data Matrix symbol, with the module counting of the timing
/// edges.
class DMRegressionLine : public RegressionLine {
public:
	/// If the points turn a corner (the trace went round the end of the L), keeps only the points
	/// before the corner and points inwardDir along the other leg. Returns whether it did.
	bool truncateIfLShape();

	/// The estimated number of module pairs between beg and end along a timing edge, from the gaps
	/// between the traced points; 0 if there are none.
	double modules(PointF beg, PointF end);
};

/// The marks of the traces per pixel (0: none, up to 15), two pixels to a byte: for a large image the history
/// of the traces is the detector's largest buffer.
class TraceHistory {
	int _width = 0;
	std::vector<uint8_t> _marks;

public:
	TraceHistory(int width, int height)
		: _width(width)
		, _marks((static_cast<size_t>(width) * height + 1) / 2, 0)
	{
	}
	int get(int x, int y) const
	{
		const size_t i = static_cast<size_t>(y) * _width + x;
		return (_marks[i / 2] >> (i % 2 * 4)) & 0xf;
	}
	/// Marks (x, y) with `mark`, unless it has that mark already and not `overwrite`; returns whether it marked it.
	bool visit(int x, int y, int mark, bool overwrite)
	{
		const size_t i = static_cast<size_t>(y) * _width + x;
		const int shift = static_cast<int>(i % 2 * 4);
		uint8_t& byte = _marks[i / 2];
		if (((byte >> shift) & 0xf) == mark && !overwrite) return false;
		byte = static_cast<uint8_t>((byte & ~(0xf << shift)) | ((mark & 0xf) << shift));
		return true;
	}
};

/// A cursor that follows the edges of the symbol: it walks along the white pixels next to a black edge,
/// recording the pixels it visits in an optional history so that the same edge is not traced twice.
class EdgeTracer : public BitMatrixCursorF {
public:
	TraceHistory* visited = nullptr; ///< marks from 1 to 15

	int mark = 0;
	/// Places of symbols found before (or null): an edge that runs into one belongs to that symbol (the bars of
	/// a linear symbol, say), and its trace stops there.
	const std::vector<CornerQuad>* taken = nullptr;
	/// Whether traceLine goes on past a gap in a solid edge (a spot or scratch across it) where the edge resumes
	/// in line with the part traced.
	bool bridgeGaps = false;
	/// Set once a gap was bridged: the history no longer stops the trace then (the edges of the damage, often
	/// traced first from other starts, run into the symbol's).
	bool bridged = false;

	using BitMatrixCursorF::BitMatrixCursor;

	/// Moves along dir to the first white pixel after the next black run. Returns false at the border.
	bool moveToNextWhiteAfterBlack();

	/// Follows a solid edge lying in direction dEdge, adding the positions to line.
	bool traceLine(PointF dEdge, RegressionLine& line);

	/// Steps past a corner into direction dir; corner receives the position before the turn.
	bool traceCorner(PointF dir, PointF& corner);

	/// Follows a timing edge lying in direction dEdge, jumping over the gaps between its modules, until
	/// it reaches stopLine (if valid) or, with minDist, gets further than minDist from the start.
	bool traceGaps(PointF dEdge, RegressionLine& line, int stepLimit, const RegressionLine& stopLine,
				   double minDist = 0);

	bool updateDirectionFromLine(RegressionLine& line);
	bool updateDirectionFromOrigin(PointF origin);

private:
	enum class Step { Found, None, Failed };

	// Looks for the next pixel of an edge lying in direction dEdge: passes over the lateral widths
	// wBegin..wEnd, step distances 1..kMax; with gapOffsets the lateral range grows with the distance.
	Step findEdgeStep(PointF dEdge, int kMax, int wBegin, int wEnd, bool gapOffsets, int backoffLimit);

	// Moves past a gap in the solid edge being traced into `line`; false when the edge does not resume.
	bool bridgeGap(PointF dEdge, const RegressionLine& line);

	// Records the current position in the history; false if this trace was there before.
	bool markVisited();

	// A bound on the points of one edge: no straight edge is longer than this in the image.
	int maxTraceLength() const { return 2 * (image->width() + image->height()); }
};

} // namespace Symbra::DataMatrix
