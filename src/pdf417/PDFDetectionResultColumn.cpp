/*
 * Stores the codewords of one column by image row and, for row indicator columns, reads the
 * symbol's size and error correction level out of them. getBarcodeMetadata numbers the codewords,
 * lets them vote on the metadata and empties those that disagree; getRowHeights builds on its
 * result. adjustCompleteIndicatorColumnRowNumbers repeats the numbering and emptying with metadata
 * supplied by the caller. These calls change the stored cells, so later reads can find fewer
 * codewords.
 */
#include "pdf417/PDFDetectionResultColumn.h"

#include "pdf417/PDFBarcodeMetadata.h"
#include "pdf417/PDFBarcodeValue.h"

#include <algorithm>
#include <stdexcept>

namespace Symbra::Pdf417 {

namespace {

constexpr int MAX_NEARBY_DISTANCE = 5;
constexpr int MIN_ROWS_IN_BARCODE = 3;
constexpr int MAX_ROWS_IN_BARCODE = 90;

} // namespace

DetectionResultColumn::DetectionResultColumn(const BoundingBox& boundingBox, RowIndicator rowInd)
	: _boundingBox(boundingBox)
	, _rowIndicator(rowInd)
{
	if (boundingBox.maxY() < boundingBox.minY()) throw std::invalid_argument("Invalid bounding box");
	// maxY is inclusive: a box from 20 to 29 gives 10 cells.
	_codewords.resize(boundingBox.maxY() - boundingBox.minY() + 1);
}

Nullable<Codeword> DetectionResultColumn::codewordNearby(int imageRow) const
{
	const int index = imageRowToCodewordIndex(imageRow);
	const int size = static_cast<int>(_codewords.size());
	if (index >= 0 && index < size && _codewords[index]) return _codewords[index];
	// From index 10 the order is 9, 11, 8, 12 and so on to 6 and 14; the limit of 5 is exclusive.
	for (int i = 1; i < MAX_NEARBY_DISTANCE; ++i) {
		const int above = index - i;
		if (above >= 0 && above < size && _codewords[above]) return _codewords[above];
		const int below = index + i;
		if (below >= 0 && below < size && _codewords[below]) return _codewords[below];
	}
	return nullptr;
}

void DetectionResultColumn::setCodeword(int imageRow, const Codeword& codeword)
{
	const int index = imageRowToCodewordIndex(imageRow);
	// Rows outside the box are dropped silently.
	if (index >= 0 && index < static_cast<int>(_codewords.size())) _codewords[index] = codeword;
}

Nullable<Codeword> DetectionResultColumn::codeword(int imageRow) const
{
	const int index = imageRowToCodewordIndex(imageRow);
	if (index >= 0 && index < static_cast<int>(_codewords.size())) return _codewords[index];
	return nullptr;
}

void DetectionResultColumn::setRowNumbers()
{
	for (auto& cw : _codewords)
		if (cw) cw->setRowNumberAsRowIndicatorColumn();
}

void DetectionResultColumn::adjustCompleteIndicatorColumnRowNumbers(const BarcodeMetadata& metadata)
{
	// The check that follows reads the row numbers, so they must be set first.
	setRowNumbers();
	removeIncorrectCodewords(metadata);
}

void DetectionResultColumn::adjustIncompleteIndicatorColumnRowNumbers(const BarcodeMetadata& metadata)
{
	const bool isLeft = isLeftRowIndicator();
	const auto& top = isLeft ? _boundingBox.topLeft() : _boundingBox.topRight();
	const auto& bottom = isLeft ? _boundingBox.bottomLeft() : _boundingBox.bottomRight();
	const int size = static_cast<int>(_codewords.size());
	// Both corners on this side must be present. Clamping keeps the loop inside the cells: with
	// minY 20, a corner at 18 would give -2 and becomes 0.
	const int firstRow = std::clamp(imageRowToCodewordIndex(static_cast<int>(top->y)), 0, size);
	const int lastRow = std::clamp(imageRowToCodewordIndex(static_cast<int>(bottom->y)), 0, size);

	int barcodeRow = -1;
	for (int row = firstRow; row < lastRow; ++row) {
		auto& cw = _codewords[row];
		if (!cw) continue;
		cw->setRowNumberAsRowIndicatorColumn();
		const int rowDifference = cw->rowNumber() - barcodeRow;
		if (rowDifference == 0) continue;
		// With 10 rows and 4 as the last accepted row, a jump to 7 is accepted while 12 is
		// emptied. A 10 directly after 9 still passes, through the difference of 1.
		if (rowDifference == 1 || cw->rowNumber() < metadata.rowCount())
			barcodeRow = cw->rowNumber();
		else
			cw = nullptr;
	}
}

bool DetectionResultColumn::getRowHeights(std::vector<int>& result)
{
	BarcodeMetadata metadata;
	if (!getBarcodeMetadata(metadata)) return false;
	adjustIncompleteIndicatorColumnRowNumbers(metadata);
	result.assign(metadata.rowCount(), 0);
	for (const auto& cw : _codewords) {
		if (!cw) continue;
		const int rowNumber = cw->rowNumber();
		// The adjustment can let through a number equal to the row count, so the index is checked
		// here.
		if (rowNumber >= 0 && rowNumber < static_cast<int>(result.size())) ++result[rowNumber];
	}
	return true;
}

bool DetectionResultColumn::getBarcodeMetadata(BarcodeMetadata& result)
{
	if (!isRowIndicator()) return false;

	BarcodeValue columnCount, rowCountUpper, rowCountLower, ecLevel;
	for (auto& cw : _codewords) {
		if (!cw) continue;
		cw->setRowNumberAsRowIndicatorColumn();
		// The quotient by 30 belongs to the row number; the remainder holds a metadata field that
		// depends on the row.
		const int indicatorValue = cw->value() % 30;
		int rowNumber = cw->rowNumber();
		// The right indicator carries the same fields two rows out of step: its row 0 holds the
		// column count, as row 2 does on the left.
		if (!isLeftRowIndicator()) rowNumber += 2;
		switch (rowNumber % 3) {
		case 0:
			// A symbol of 23 rows stores 22 / 3 = 7 here, which gives 7 * 3 + 1 = 22; the
			// remaining 22 % 3 = 1 is the lower part.
			rowCountUpper.setValue(indicatorValue * 3 + 1);
			break;
		case 1:
			// A value of 7 means level 2 and lower part 1.
			ecLevel.setValue(indicatorValue / 3);
			rowCountLower.setValue(indicatorValue % 3);
			break;
		case 2:
			columnCount.setValue(indicatorValue + 1);
			break;
		}
	}

	auto columnCountValues = columnCount.value();
	auto rowCountUpperValues = rowCountUpper.value();
	auto rowCountLowerValues = rowCountLower.value();
	auto ecLevelValues = ecLevel.value();
	// A field without votes is empty, so codewords from the three kinds of row are all needed. On
	// failure `result` stays untouched, although the row numbers in the cells have been set.
	if (columnCountValues.empty() || rowCountUpperValues.empty() || rowCountLowerValues.empty() ||
		ecLevelValues.empty())
		return false;
	BarcodeMetadata metadata(columnCountValues[0], rowCountUpperValues[0], rowCountLowerValues[0], ecLevelValues[0]);
	if (metadata.columnCount() < 1 || metadata.rowCount() < MIN_ROWS_IN_BARCODE ||
		metadata.rowCount() > MAX_ROWS_IN_BARCODE)
		return false;
	// Outvoted codewords are emptied so that they do not count towards the row heights later.
	removeIncorrectCodewords(metadata);
	result = metadata;
	return true;
}

void DetectionResultColumn::removeIncorrectCodewords(const BarcodeMetadata& metadata)
{
	// Indicator codewords that contradict the metadata were misread.
	for (auto& cw : _codewords) {
		if (!cw) continue;
		const int indicatorValue = cw->value() % 30;
		int rowNumber = cw->rowNumber();
		if (rowNumber > metadata.rowCount()) {
			cw = nullptr;
			continue;
		}
		if (!isLeftRowIndicator()) rowNumber += 2;
		switch (rowNumber % 3) {
		case 0:
			// With an upper part of 22 a value of 7 fits, while 8 would give 25 and the cell is
			// emptied.
			if (indicatorValue * 3 + 1 != metadata.rowCountUpperPart()) cw = nullptr;
			break;
		case 1:
			if (indicatorValue / 3 != metadata.errorCorrectionLevel() ||
				indicatorValue % 3 != metadata.rowCountLowerPart())
				cw = nullptr;
			break;
		case 2:
			if (indicatorValue + 1 != metadata.columnCount()) cw = nullptr;
			break;
		}
	}
}

} // namespace Symbra::Pdf417
