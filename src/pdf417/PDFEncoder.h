#pragma once

#include "CharacterSet.h"
#include "pdf417/PDFBarcodeMatrix.h"
#include "pdf417/PDFCompaction.h"

#include <string>

namespace Symbra::Pdf417 {

/// Lays out PDF417 symbols: chooses columns and rows, adds the length descriptor, padding and the
/// Reed-Solomon codewords, and draws each row with its indicators.
class Encoder {
public:
	bool compact = false; // rows end in a single bar instead of the right indicator and stop pattern
	Compaction compaction = Compaction::Auto;
	CharacterSet encoding = CharacterSet::ISO8859_1;
	int minCols = 2;
	int maxCols = 30;
	int minRows = 2;
	int maxRows = 30;

	/// Bounds of the data columns and of the rows. Throws std::invalid_argument unless
	/// 1 <= minCols <= maxCols <= 30, 1 <= minRows <= maxRows <= 90 and maxRows >= 3; the settings stay
	/// as they were then. Symbols always have at least 3 rows.
	void setDimensions(int minCols, int maxCols, int minRows, int maxRows);

	/// The symbol for `msg` with 2^(errorCorrectionLevel + 1) error-correction codewords.
	/// Throws std::invalid_argument for a level outside 0..8 and for texts that do not fit.
	BarcodeMatrix generateBarcodeLogic(const std::wstring& msg, int errorCorrectionLevel) const;

	/// The smallest advisable error-correction level for n data codewords.
	static int GetRecommendedMinimumErrorCorrectionLevel(int n);
};

} // namespace Symbra::Pdf417
