#pragma once

#include "ByteArray.h"
#include "Matrix.h"

#include <array>
#include <cstdint>

namespace Symbra {
class BitMatrix;
}

namespace Symbra::DataMatrix {

struct Version;

/// One module of the data area (the symbol without its finder and timing patterns).
struct DataModule {
	int row;
	int col;
};

/// The 8 modules of one codeword, most significant bit first.
using CodewordModules = std::array<DataModule, 8>;

/// Walks a numCols x numRows data area in the ECC 200 placement order (ISO/IEC 16022 Annex F): the
/// diagonal sweeps of the standard shape starting at row 4, column 0, with its wrap-around rules and the
/// four corner shapes. Calls visit(modules) once per codeword in placement order; the walk stops when
/// visit returns false. Returns false when visit stopped it or a module fell outside the data area
/// (impossible for the ISO sizes). When the walk completes and bottomRightUnused is given, it is set
/// to whether the bottom-right module belongs to no codeword (the symbols whose 2 x 2 corner is fixed).
/// Reading and writing share this one routine, so they cannot disagree about the placement.
template<typename Visit>
bool WalkDataArea(int numCols, int numRows, Visit&& visit, bool* bottomRightUnused = nullptr)
{
	if (numCols < 1 || numRows < 1) return false;
	Matrix<uint8_t> visited(numCols, numRows);
	bool ok = true;

	// Maps the positions of a shape into the data area (wrapping as the placement rules say), marks
	// them used and hands them to visit.
	auto place = [&](CodewordModules modules) {
		for (auto& [row, col] : modules) {
			if (row < 0) {
				row += numRows;
				col += 4 - ((numRows + 4) % 8);
			}
			if (col < 0) {
				col += numCols;
				row += 4 - ((numCols + 4) % 8);
			}
			if (row >= numRows) row -= numRows;
			if (row < 0 || row >= numRows || col < 0 || col >= numCols) {
				ok = false;
				return;
			}
			visited(col, row) = 1;
		}
		if (!visit(static_cast<const CodewordModules&>(modules))) ok = false;
	};
	auto utah = [&](int row, int col) {
		place({{{row - 2, col - 2},
				{row - 2, col - 1},
				{row - 1, col - 2},
				{row - 1, col - 1},
				{row - 1, col},
				{row, col - 2},
				{row, col - 1},
				{row, col}}});
	};
	// Corner shapes: negative coordinates count from the far end (-1 is the last row or column).
	auto corner = [&](CodewordModules shape) {
		for (auto& [r, c] : shape) {
			if (r < 0) r += numRows;
			if (c < 0) c += numCols;
		}
		place(shape);
	};
	auto isFree = [&](int row, int col) {
		return row >= 0 && row < numRows && col >= 0 && col < numCols && !visited(col, row);
	};

	int row = 4;
	int col = 0;
	do {
		if (row == numRows && col == 0)
			corner({{{-1, 0}, {-1, 1}, {-1, 2}, {0, -2}, {0, -1}, {1, -1}, {2, -1}, {3, -1}}});
		else if (row == numRows - 2 && col == 0 && numCols % 4 != 0)
			corner({{{-3, 0}, {-2, 0}, {-1, 0}, {0, -4}, {0, -3}, {0, -2}, {0, -1}, {1, -1}}});
		else if (row == numRows - 2 && col == 0 && numCols % 8 == 4)
			corner({{{-3, 0}, {-2, 0}, {-1, 0}, {0, -2}, {0, -1}, {1, -1}, {2, -1}, {3, -1}}});
		else if (row == numRows + 4 && col == 2 && numCols % 8 == 0)
			corner({{{-1, 0}, {-1, -1}, {0, -3}, {0, -2}, {0, -1}, {1, -3}, {1, -2}, {1, -1}}});

		// Sweep upward and to the right.
		do {
			if (ok && isFree(row, col)) utah(row, col);
			row -= 2;
			col += 2;
		} while (row >= 0 && col < numCols && ok);
		row += 1;
		col += 3;

		// Sweep downward and to the left.
		do {
			if (ok && isFree(row, col)) utah(row, col);
			row += 2;
			col -= 2;
		} while (row < numRows && col >= 0 && ok);
		row += 3;
		col += 1;
	} while ((row < numRows || col < numCols) && ok);

	if (ok && bottomRightUnused) *bottomRightUnused = !visited(numCols - 1, numRows - 1);
	return ok;
}

/// All codewords of a sampled symbol (one bit per module, patterns included) in the ECC 200 placement
/// order, or an empty array when the placement does not yield exactly the version's codeword count.
ByteArray CodewordsFromBitMatrix(const BitMatrix& bits, const Version& version);

/// The numCols x numRows data area holding `codewords` in the ECC 200 placement order (a set bit is a
/// black module); the unused 2 x 2 corner of some sizes gets its fixed pattern. Empty when the number of
/// codewords differs from the area's capacity.
BitMatrix BitMatrixFromCodewords(const ByteArray& codewords, int numCols, int numRows);

} // namespace Symbra::DataMatrix
