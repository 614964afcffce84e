#pragma once

#include "../BitMatrix.h"
#include "../CharacterSet.h"
#include "../Export.h"
#include "PDFCompaction.h"

#include <memory>
#include <string>

namespace Symbra::Pdf417 {

class Encoder;

/// Writes texts as PDF417 symbols.
class SB_EXPORT Writer {
public:
	Writer();
	///@{
	/// Moves the settings.
	Writer(Writer&&) noexcept;
	Writer& operator=(Writer&&) noexcept;
	///@}
	~Writer();

	Writer(const Writer&) = delete;
	Writer& operator=(const Writer&) = delete;

	/// White pixels on each side of the symbol; negative (the default, -1) means 30.
	Writer& setMargin(int margin)
	{
		_margin = margin;
		return *this;
	}

	/// 0..8: 2^(level + 1) error-correction codewords; negative (the default, -1) means 2. Levels above 8
	/// are rejected by encode.
	Writer& setErrorCorrectionLevel(int ecLevel)
	{
		_ecLevel = ecLevel;
		return *this;
	}

	/// Bounds of the data columns (default 2..30) and of the rows (default 2..30; a symbol always has at
	/// least 3). Throws std::invalid_argument unless 1 <= minCols <= maxCols <= 30,
	/// 1 <= minRows <= maxRows <= 90 and maxRows >= 3; the bounds stay as they were then.
	Writer& setDimensions(int minCols, int maxCols, int minRows, int maxRows);

	/// Auto (the default) or one compaction for the whole text.
	Writer& setCompaction(Compaction compaction);

	/// Compact PDF417: each row ends in a single bar instead of the right indicator and stop pattern.
	Writer& setCompact(bool compact);

	/// Character set of the text (default ISO-8859-1 without an ECI designator; other sets add one).
	Writer& setEncoding(CharacterSet encoding);

	/// The symbol, 4 modules tall per row, scaled by a whole number to fit width x height pixels (no
	/// scaling below 2), turned a quarter counter-clockwise when the requested shape is the other way
	/// round, with the margin around it. Throws std::invalid_argument for texts that cannot be encoded
	/// or do not fit and for an error-correction level above 8.
	BitMatrix encode(const std::wstring& contents, int width, int height) const;
	/// The same for UTF-8 text; invalid UTF-8 throws "Unexpected charcode".
	BitMatrix encode(const std::string& contents, int width, int height) const;

private:
	int _margin = -1;
	int _ecLevel = -1;
	std::unique_ptr<Encoder> _encoder;
};

} // namespace Symbra::Pdf417
