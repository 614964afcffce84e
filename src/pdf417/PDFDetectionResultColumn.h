#pragma once

#include "Nullable.h"
#include "pdf417/PDFBoundingBox.h"
#include "pdf417/PDFCodeword.h"

#include <vector>

namespace Symbra::Pdf417 {

class BarcodeMetadata;

/// The codewords of one symbol column, one cell per image row of the bounding box. Row indicator columns
/// also carry the symbol's metadata.
class DetectionResultColumn {
public:
	enum class RowIndicator {
		None,
		Left,
		Right,
	};

	DetectionResultColumn() = default;
	/// Throws std::invalid_argument "Invalid bounding box" when the box has no rows.
	explicit DetectionResultColumn(const BoundingBox& boundingBox, RowIndicator rowInd = RowIndicator::None);

	bool isRowIndicator() const { return _rowIndicator != RowIndicator::None; }
	bool isLeftRowIndicator() const { return _rowIndicator == RowIndicator::Left; }

	/// The codeword at `imageRow`, or the nearest one within 4 rows (the row above first at each distance).
	Nullable<Codeword> codewordNearby(int imageRow) const;

	int imageRowToCodewordIndex(int imageRow) const { return imageRow - _boundingBox.minY(); }

	void setCodeword(int imageRow, const Codeword& codeword);
	Nullable<Codeword> codeword(int imageRow) const;

	const BoundingBox& boundingBox() const { return _boundingBox; }
	const std::vector<Nullable<Codeword>>& allCodewords() const { return _codewords; }
	std::vector<Nullable<Codeword>>& allCodewords() { return _codewords; }

	// Row indicator columns only.

	/// Sets the row numbers from the indicator values and removes the codewords that contradict `metadata`.
	void adjustCompleteIndicatorColumnRowNumbers(const BarcodeMetadata& metadata);
	/// Codewords per symbol row (image rows it was seen on); false without metadata.
	bool getRowHeights(std::vector<int>& result);
	/// The metadata most votes agree on; false when a part is missing or the size is impossible.
	bool getBarcodeMetadata(BarcodeMetadata& result);

private:
	BoundingBox _boundingBox;
	std::vector<Nullable<Codeword>> _codewords;
	RowIndicator _rowIndicator = RowIndicator::None;

	void setRowNumbers();
	void adjustIncompleteIndicatorColumnRowNumbers(const BarcodeMetadata& metadata);
	void removeIncorrectCodewords(const BarcodeMetadata& metadata);
};

} // namespace Symbra::Pdf417
