/*
 * Carries the symbol dimensions and error correction level as plain values, with the row count
 * held in two parts that are added on request.
 */
#pragma once

namespace Symbra::Pdf417 {

/// What the row indicator columns tell about a symbol.
class BarcodeMetadata {
	int _columnCount = 0;
	int _errorCorrectionLevel = 0;
	int _rowCountUpperPart = 0;
	int _rowCountLowerPart = 0;

public:
	BarcodeMetadata() = default;
	// All four parameters are int, so swapped arguments still compile; the error correction level
	// comes last here although its field is second.
	BarcodeMetadata(int columnCount, int rowCountUpperPart, int rowCountLowerPart, int errorCorrectionLevel)
		: _columnCount(columnCount)
		, _errorCorrectionLevel(errorCorrectionLevel)
		, _rowCountUpperPart(rowCountUpperPart)
		, _rowCountLowerPart(rowCountLowerPart)
	{
	}

	int columnCount() const { return _columnCount; }
	int errorCorrectionLevel() const { return _errorCorrectionLevel; }
	int rowCount() const { return _rowCountUpperPart + _rowCountLowerPart; }
	int rowCountUpperPart() const { return _rowCountUpperPart; }
	int rowCountLowerPart() const { return _rowCountLowerPart; }
};

} // namespace Symbra::Pdf417
