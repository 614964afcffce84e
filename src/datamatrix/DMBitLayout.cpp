#include "datamatrix/DMBitLayout.h"

#include "BitMatrix.h"
#include "Matrix.h"
#include "datamatrix/DMVersion.h"

#include <array>
#include <cstdint>
#include <utility>

namespace Symbra::DataMatrix {

namespace {

// Walks the data area (the symbol without its finder and timing patterns) in the placement order of
// ISO/IEC 16022 Annex F and collects the codewords.
class CodewordReader {
	const BitMatrix& _bits;
	const Version& _version;
	const int _numRows;
	const int _numCols;
	Matrix<uint8_t> _visited;
	ByteArray _codewords;
	bool _ok = true;

	bool dataBit(int row, int col) const
	{
		// Skip the two pattern rows and columns around every data region.
		const int x = col + 2 * (col / _version.regionColumns) + 1;
		const int y = row + 2 * (row / _version.regionRows) + 1;
		return _bits.get(x, y);
	}

	// One module of a codeword, with the wrap-around rules for positions outside the data area.
	int module(int row, int col)
	{
		if (row < 0) {
			row += _numRows;
			col += 4 - ((_numRows + 4) % 8);
		}
		if (col < 0) {
			col += _numCols;
			row += 4 - ((_numCols + 4) % 8);
		}
		if (row >= _numRows) row -= _numRows;
		if (row < 0 || row >= _numRows || col < 0 || col >= _numCols) {
			_ok = false;
			return 0;
		}
		_visited(col, row) = 1;
		return dataBit(row, col) ? 1 : 0;
	}

	void readCodeword(const std::array<std::pair<int, int>, 8>& positions)
	{
		int cw = 0;
		for (auto [r, c] : positions) cw = (cw << 1) | module(r, c);
		if (static_cast<int>(_codewords.size()) >= _version.totalCodewords()) {
			_ok = false;
			return;
		}
		_codewords.push_back(static_cast<uint8_t>(cw));
	}

	void readUtah(int row, int col)
	{
		readCodeword({{{row - 2, col - 2},
					   {row - 2, col - 1},
					   {row - 1, col - 2},
					   {row - 1, col - 1},
					   {row - 1, col},
					   {row, col - 2},
					   {row, col - 1},
					   {row, col}}});
	}

	// Corner shapes: negative coordinates count from the far end (-1 is the last row or column).
	void readCorner(const std::array<std::pair<int, int>, 8>& shape)
	{
		std::array<std::pair<int, int>, 8> positions;
		for (size_t i = 0; i < shape.size(); ++i) {
			auto [r, c] = shape[i];
			positions[i] = {r < 0 ? r + _numRows : r, c < 0 ? c + _numCols : c};
		}
		readCodeword(positions);
	}

	bool isVisited(int row, int col) const
	{
		return row < 0 || row >= _numRows || col < 0 || col >= _numCols || _visited(col, row) != 0;
	}

public:
	CodewordReader(const BitMatrix& bits, const Version& version)
		: _bits(bits)
		, _version(version)
		, _numRows(version.dataAreaHeight())
		, _numCols(version.dataAreaWidth())
		, _visited(_numCols, _numRows)
	{
		_codewords.reserve(version.totalCodewords());
	}

	ByteArray read()
	{
		int row = 4;
		int col = 0;
		do {
			if (row == _numRows && col == 0)
				readCorner({{{-1, 0}, {-1, 1}, {-1, 2}, {0, -2}, {0, -1}, {1, -1}, {2, -1}, {3, -1}}});
			else if (row == _numRows - 2 && col == 0 && _numCols % 4 != 0)
				readCorner({{{-3, 0}, {-2, 0}, {-1, 0}, {0, -4}, {0, -3}, {0, -2}, {0, -1}, {1, -1}}});
			else if (row == _numRows - 2 && col == 0 && _numCols % 8 == 4)
				readCorner({{{-3, 0}, {-2, 0}, {-1, 0}, {0, -2}, {0, -1}, {1, -1}, {2, -1}, {3, -1}}});
			else if (row == _numRows + 4 && col == 2 && _numCols % 8 == 0)
				readCorner({{{-1, 0}, {-1, -1}, {0, -3}, {0, -2}, {0, -1}, {1, -3}, {1, -2}, {1, -1}}});

			// Sweep upward and to the right.
			do {
				if (row < _numRows && col >= 0 && !isVisited(row, col)) readUtah(row, col);
				row -= 2;
				col += 2;
			} while (row >= 0 && col < _numCols && _ok);
			row += 1;
			col += 3;

			// Sweep downward and to the left.
			do {
				if (row >= 0 && col < _numCols && !isVisited(row, col)) readUtah(row, col);
				row += 2;
				col -= 2;
			} while (row < _numRows && col >= 0 && _ok);
			row += 3;
			col += 1;
		} while ((row < _numRows || col < _numCols) && _ok);

		if (!_ok || static_cast<int>(_codewords.size()) != _version.totalCodewords()) return {};
		return std::move(_codewords);
	}
};

} // namespace

ByteArray CodewordsFromBitMatrix(const BitMatrix& bits, const Version& version)
{
	if (bits.width() < version.symbolColumns || bits.height() < version.symbolRows) return {};
	return CodewordReader(bits, version).read();
}

} // namespace Symbra::DataMatrix
