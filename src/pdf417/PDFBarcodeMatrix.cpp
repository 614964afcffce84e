/*
 * Builds symbol rows module by module and enlarges them for output. init must come before the
 * first startRow, since it creates the rows and rewinds the row cursor.
 */
#include "pdf417/PDFBarcodeMatrix.h"

#include <stdexcept>

namespace Symbra::Pdf417 {

void BarcodeRow::addBar(bool black, int width)
{
	// Comparing with the space left, not adding to the position, avoids integer overflow for a
	// huge width.
	if (width < 0 || width > static_cast<int>(_bits.size()) - _currentLocation) throw std::out_of_range("vector");
	for (int i = 0; i < width; ++i) _bits[_currentLocation++] = black;
}

std::vector<bool> BarcodeRow::getScaledRow(int scale) const
{
	std::vector<bool> res(_bits.size() * scale);
	for (size_t i = 0; i < res.size(); ++i) res[i] = _bits[i / scale];
	return res;
}

void BarcodeMatrix::init(int rows, int cols, bool compact)
{
	_width = 17 * cols;
	_rowWidth = _width + (compact ? 35 : 69);
	_rows.assign(rows, BarcodeRow(_rowWidth));
	_currentRow = -1;
}

std::vector<std::vector<bool>> BarcodeMatrix::getScaledMatrix(int xScale, int yScale) const
{
	const int height = rowCount() * yScale;
	std::vector<std::vector<bool>> res(height);
	// With yScale 2 and 3 rows, row 0 fills output rows 5 and 4.
	for (int i = 0; i < height; ++i) res[height - i - 1] = _rows[i / yScale].getScaledRow(xScale);
	return res;
}

} // namespace Symbra::Pdf417
