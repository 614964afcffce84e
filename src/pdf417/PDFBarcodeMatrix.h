#pragma once

#include <vector>

namespace Symbra::Pdf417 {

/// One row of a symbol under construction, one entry per module (true = black).
class BarcodeRow {
	std::vector<bool> _bits;
	int _currentLocation = 0; // the next module to write

public:
	BarcodeRow() = default;
	explicit BarcodeRow(int width)
		: _bits(width, false)
	{
	}

	/// Sets the next `width` modules to `black`. Throws std::out_of_range "vector" past the row end.
	void addBar(bool black, int width);

	const std::vector<bool>& bits() const { return _bits; }

	/// The row with every module repeated `scale` times.
	std::vector<bool> getScaledRow(int scale) const;
};

/// The module rows of a symbol: 17 modules per codeword column plus the start pattern, both row
/// indicators and the stop pattern (69 modules); a compact row has the start pattern, the left row
/// indicator and a single closing bar (35 modules).
class BarcodeMatrix {
	std::vector<BarcodeRow> _rows;
	int _width = 0;    // 17 * columns
	int _rowWidth = 0; // modules in each row
	int _currentRow = -1;

public:
	BarcodeMatrix() = default;

	/// `rows` white rows of 17 * cols + 69 modules each, or 17 * cols + 35 when `compact`.
	void init(int rows, int cols, bool compact = false);

	/// Moves on to the next row and returns it.
	BarcodeRow& startRow() { return _rows.at(++_currentRow); }

	/// 17 * columns: the codeword columns only.
	int width() const { return _width; }
	/// The modules in each row, patterns and indicators included.
	int rowWidth() const { return _rowWidth; }
	int rowCount() const { return static_cast<int>(_rows.size()); }
	const BarcodeRow& row(int r) const { return _rows.at(r); }

	/// xScale pixels per module and yScale pixel rows per symbol row; the result is bottom-up (symbol row 0
	/// in the last output row).
	std::vector<std::vector<bool>> getScaledMatrix(int xScale, int yScale) const;
};

} // namespace Symbra::Pdf417
