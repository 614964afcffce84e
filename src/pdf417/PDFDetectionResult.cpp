/*
 * Works out which symbol row the data codewords belong to, from the two row indicator columns and
 * then from neighbouring codewords. init sizes the column list, setColumn fills it, and allColumns
 * runs the adjustment on the stored columns. A pass first settles rows on which both indicators
 * agree, then applies the left and the right indicator separately, and lets what is still open
 * copy a neighbour. Passes repeat while the number of open codewords falls. Misread codewords are
 * emptied in place, so the stored columns change.
 */
#include "pdf417/PDFDetectionResult.h"

#include <array>

namespace Symbra::Pdf417 {

namespace {

// Data codewords without a matching cluster on this many consecutive columns end the walk along a row.
constexpr int ADJUST_ROW_NUMBER_SKIP = 2;

// Null means there is no such cell, unlike a cell that holds no codeword; neighbour lookups pass
// rows such as -2. The index counts from the top of the column's own box, so two columns line up
// only if their boxes start on the same image row.
Nullable<Codeword>* CellAt(std::vector<Nullable<Codeword>>& cells, int row)
{
	return row >= 0 && row < static_cast<int>(cells.size()) ? &cells[row] : nullptr;
}

/// Gives `codeword` the row number of `other` if that one has a valid row number in the same cluster.
bool AdjustRowNumber(Nullable<Codeword>& codeword, const Nullable<Codeword>* other)
{
	// Each test dereferences what the one before it found present; `codeword` itself must already
	// hold a value.
	if (!other || !*other || !(*other)->hasValidRowNumber() || (*other)->bucket() != codeword->bucket()) return false;
	codeword->setRowNumber((*other)->rowNumber());
	return true;
}

// Returns the new miss count: 0 once the indicator's row number is accepted, one more after a
// refusal, unchanged for a codeword that was already valid. Refused, valid, refused gives 1, 1, 2
// and ends the walk.
int AdjustRowNumberIfValid(int rowIndicatorRowNumber, int invalidRowCounts, Codeword& codeword)
{
	if (!codeword.hasValidRowNumber()) {
		if (codeword.isValidRowNumber(rowIndicatorRowNumber)) {
			codeword.setRowNumber(rowIndicatorRowNumber);
			invalidRowCounts = 0;
		} else {
			++invalidRowCounts;
		}
	}
	return invalidRowCounts;
}

} // namespace

void DetectionResult::init(const BarcodeMetadata& barcodeMetadata, const Nullable<BoundingBox>& boundingBox)
{
	_barcodeMetadata = barcodeMetadata;
	_boundingBox = boundingBox;
	// Two extra slots hold the indicators: 5 data columns give 7 slots, with data at 1 to 5.
	// setColumn does not check its index and relies on this size.
	_detectionResultColumns.assign(barcodeMetadata.columnCount() + 2, nullptr);
}

const std::vector<Nullable<DetectionResultColumn>>& DetectionResult::allColumns()
{
	// The indicators come first because the passes below copy their row numbers. front() and
	// back() need the list made by init.
	adjustIndicatorColumnRowNumbers(_detectionResultColumns.front());
	adjustIndicatorColumnRowNumbers(_detectionResultColumns.back());
	int unadjustedCount = 928; // more than any symbol has codewords
	int previousUnadjustedCount;
	// Ends when nothing is open or a pass gains nothing: counts of 12, 5, 5 stop after the third
	// pass.
	do {
		previousUnadjustedCount = unadjustedCount;
		unadjustedCount = adjustRowNumbers();
	} while (unadjustedCount > 0 && unadjustedCount < previousUnadjustedCount);
	return _detectionResultColumns;
}

void DetectionResult::adjustIndicatorColumnRowNumbers(Nullable<DetectionResultColumn>& column) const
{
	if (column) column->adjustCompleteIndicatorColumnRowNumbers(_barcodeMetadata);
}

int DetectionResult::adjustRowNumbers()
{
	// Counted before the neighbour step below, whose gains therefore show up in the next pass. The
	// count is also 0 when both indicators are missing, as there is then no row number to spread.
	const int unadjustedCount = adjustRowNumbersByRow();
	if (unadjustedCount == 0) return 0;
	const int last = static_cast<int>(_detectionResultColumns.size()) - 1;
	for (int barcodeColumn = 1; barcodeColumn < last; ++barcodeColumn) {
		if (!_detectionResultColumns[barcodeColumn]) continue;
		auto& codewords = _detectionResultColumns[barcodeColumn]->allCodewords();
		for (int row = 0; row < static_cast<int>(codewords.size()); ++row) {
			if (codewords[row] && !codewords[row]->hasValidRowNumber()) adjustRowNumbers(barcodeColumn, row, codewords);
		}
	}
	return unadjustedCount;
}

int DetectionResult::adjustRowNumbersByRow()
{
	adjustRowNumbersFromBothRI();
	// Codewords that get no row number from either indicator column are counted twice; only zero matters.
	const int unadjustedCount = adjustRowNumbersFromIndicator(_detectionResultColumns.front());
	return unadjustedCount + adjustRowNumbersFromIndicator(_detectionResultColumns.back());
}

void DetectionResult::adjustRowNumbersFromBothRI()
{
	auto& left = _detectionResultColumns.front();
	auto& right = _detectionResultColumns.back();
	if (!left || !right) return;
	auto& lri = left->allCodewords();
	auto& rri = right->allCodewords();
	const int last = static_cast<int>(_detectionResultColumns.size()) - 1;
	for (int row = 0; row < static_cast<int>(lri.size()) && row < static_cast<int>(rri.size()); ++row) {
		if (!lri[row] || !rri[row] || lri[row]->rowNumber() != rri[row]->rowNumber()) continue;
		for (int barcodeColumn = 1; barcodeColumn < last; ++barcodeColumn) {
			if (!_detectionResultColumns[barcodeColumn]) continue;
			auto* cell = CellAt(_detectionResultColumns[barcodeColumn]->allCodewords(), row);
			if (!cell || !*cell) continue;
			(*cell)->setRowNumber(lri[row]->rowNumber());
			// Two agreeing indicators outweigh the codeword: if it does not fit their row, it is
			// taken for a misread and emptied.
			if (!(*cell)->hasValidRowNumber()) *cell = nullptr;
		}
	}
}

int DetectionResult::adjustRowNumbersFromIndicator(const Nullable<DetectionResultColumn>& indicator)
{
	if (!indicator) return 0;
	int unadjustedCount = 0;
	const auto& codewords = indicator->allCodewords();
	const int last = static_cast<int>(_detectionResultColumns.size()) - 1;
	for (int row = 0; row < static_cast<int>(codewords.size()); ++row) {
		if (!codewords[row]) continue;
		const int rowIndicatorRowNumber = codewords[row]->rowNumber();
		int invalidRowCounts = 0;
		// Both indicators hand their row numbers to the data columns from the first data column on.
		for (int barcodeColumn = 1; barcodeColumn < last && invalidRowCounts < ADJUST_ROW_NUMBER_SKIP;
			 ++barcodeColumn) {
			if (!_detectionResultColumns[barcodeColumn]) continue;
			auto* cell = CellAt(_detectionResultColumns[barcodeColumn]->allCodewords(), row);
			if (!cell || !*cell) continue;
			invalidRowCounts = AdjustRowNumberIfValid(rowIndicatorRowNumber, invalidRowCounts, **cell);
			// Codewords behind an early stop are not counted.
			if (!(*cell)->hasValidRowNumber()) ++unadjustedCount;
		}
	}
	return unadjustedCount;
}

void DetectionResult::adjustRowNumbers(int barcodeColumn, int codewordsRow, std::vector<Nullable<Codeword>>& codewords)
{
	auto& codeword = codewords[codewordsRow];
	auto& previousColumn = _detectionResultColumns[barcodeColumn - 1];
	auto& nextColumn = _detectionResultColumns[barcodeColumn + 1];
	std::vector<Nullable<Codeword>>* prev = previousColumn ? &previousColumn->allCodewords() : nullptr;
	// Without a next column the previous one stands in, and its cells are merely tried twice.
	std::vector<Nullable<Codeword>>* next = nextColumn ? &nextColumn->allCodewords() : prev;

	auto at = [](std::vector<Nullable<Codeword>>* cells, int row) -> const Nullable<Codeword>* {
		return cells ? CellAt(*cells, row) : nullptr;
	};
	const int r = codewordsRow;
	// Same column one row up and down, the neighbour columns on this row, then ever further away.
	const std::array<const Nullable<Codeword>*, 14> others = {
		at(&codewords, r - 1), at(&codewords, r + 1), at(prev, r),     at(next, r),           at(prev, r - 1),
		at(next, r - 1),       at(prev, r + 1),       at(next, r + 1), at(&codewords, r - 2), at(&codewords, r + 2),
		at(prev, r - 2),       at(next, r - 2),       at(prev, r + 2), at(next, r + 2),
	};
	// The first match wins, so the order of the list decides between neighbours with different row
	// numbers.
	for (const auto* other : others)
		if (AdjustRowNumber(codeword, other)) return;
}

} // namespace Symbra::Pdf417
