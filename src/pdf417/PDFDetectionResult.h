#pragma once

#include "Nullable.h"
#include "pdf417/PDFBarcodeMetadata.h"
#include "pdf417/PDFBoundingBox.h"
#include "pdf417/PDFDetectionResultColumn.h"

#include <vector>

namespace Symbra::Pdf417 {

/// All columns of one symbol as read from the image: the left row indicator (index 0), the data columns and
/// the right row indicator (last index).
class DetectionResult {
	BarcodeMetadata _barcodeMetadata;
	std::vector<Nullable<DetectionResultColumn>> _detectionResultColumns;
	Nullable<BoundingBox> _boundingBox;

public:
	DetectionResult() = default;

	void init(const BarcodeMetadata& barcodeMetadata, const Nullable<BoundingBox>& boundingBox);

	/// The columns, after the symbol row numbers of the data codewords were worked out from the row indicators
	/// and from neighbouring codewords.
	const std::vector<Nullable<DetectionResultColumn>>& allColumns();

	int barcodeColumnCount() const { return _barcodeMetadata.columnCount(); }
	int barcodeRowCount() const { return _barcodeMetadata.rowCount(); }
	int barcodeECLevel() const { return _barcodeMetadata.errorCorrectionLevel(); }

	void setBoundingBox(const BoundingBox& boundingBox) { _boundingBox = boundingBox; }
	const Nullable<BoundingBox>& getBoundingBox() const { return _boundingBox; }

	void setColumn(int barcodeColumn, const Nullable<DetectionResultColumn>& column)
	{
		_detectionResultColumns[barcodeColumn] = column;
	}
	const Nullable<DetectionResultColumn>& column(int barcodeColumn) const
	{
		return _detectionResultColumns[barcodeColumn];
	}
	Nullable<DetectionResultColumn>& column(int barcodeColumn) { return _detectionResultColumns[barcodeColumn]; }

private:
	void adjustIndicatorColumnRowNumbers(Nullable<DetectionResultColumn>& column) const;
	int adjustRowNumbers();
	int adjustRowNumbersByRow();
	void adjustRowNumbersFromBothRI();
	/// Gives the data codewords of each image row the row number of the left or right indicator's codeword on that
	/// row; returns how many codewords are still without a valid row number.
	int adjustRowNumbersFromIndicator(const Nullable<DetectionResultColumn>& indicator);
	void adjustRowNumbers(int barcodeColumn, int codewordsRow, std::vector<Nullable<Codeword>>& codewords);
};

} // namespace Symbra::Pdf417
