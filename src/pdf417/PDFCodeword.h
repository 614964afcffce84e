#pragma once

namespace Symbra::Pdf417 {

/// A codeword read on one image row: its pixel span, cluster, value and the symbol row it belongs to.
class Codeword {
	static constexpr int BARCODE_ROW_UNKNOWN = -1;

	int _startX = 0;
	int _endX = 0;   // exclusive
	int _bucket = 0; // cluster number 0, 3 or 6
	int _value = 0;
	int _rowNumber = BARCODE_ROW_UNKNOWN;

public:
	Codeword() = default;
	Codeword(int startX, int endX, int bucket, int value)
		: _startX(startX)
		, _endX(endX)
		, _bucket(bucket)
		, _value(value)
	{
	}

	bool hasValidRowNumber() const { return isValidRowNumber(_rowNumber); }
	bool isValidRowNumber(int rowNumber) const
	{
		return rowNumber != BARCODE_ROW_UNKNOWN && _bucket == (rowNumber % 3) * 3;
	}

	/// For row indicator codewords: the row number their value and cluster encode.
	void setRowNumberAsRowIndicatorColumn() { _rowNumber = (_value / 30) * 3 + _bucket / 3; }

	int width() const { return _endX - _startX; }
	int startX() const { return _startX; }
	int endX() const { return _endX; }
	int bucket() const { return _bucket; }
	int value() const { return _value; }
	int rowNumber() const { return _rowNumber; }
	void setRowNumber(int rowNumber) { _rowNumber = rowNumber; }

	bool operator==(const Codeword&) const = default;
};

} // namespace Symbra::Pdf417
