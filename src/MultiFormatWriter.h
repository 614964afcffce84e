#pragma once

#include "BarcodeFormat.h"
#include "BitMatrix.h"
#include "CharacterSet.h"
#include "Export.h"

#include <string>

namespace Symbra {

/// Writes a text in one format: creates that format's writer, passes the settings on in the form it
/// understands and returns the symbol as a matrix of the requested size.
class SB_EXPORT MultiFormatWriter {
public:
	explicit MultiFormatWriter(BarcodeFormat format)
		: _format(format)
	{
	}

	/// Character set the text is encoded in (2D formats; Unknown: the writer's default).
	MultiFormatWriter& setEncoding(CharacterSet encoding)
	{
		_encoding = encoding;
		return *this;
	}

	/// Error-correction strength on a 0-8 scale; values outside it leave the writer's default.
	MultiFormatWriter& setEccLevel(int level)
	{
		_eccLevel = level;
		return *this;
	}

	/// Quiet zone in modules (linear formats: the total over both sides); negative: the writer's default.
	MultiFormatWriter& setMargin(int margin)
	{
		_margin = margin;
		return *this;
	}

	/// The symbol as a matrix of at least `width` x `height` pixels (0: the smallest size). Throws
	/// std::invalid_argument "Unsupported format: " + the format's name for formats that cannot be written,
	/// and passes the writer's own exceptions on.
	BitMatrix encode(const std::wstring& contents, int width, int height) const;
	/// The same for UTF-8 text.
	BitMatrix encode(const std::string& contents, int width, int height) const;

private:
	BarcodeFormat _format;
	CharacterSet _encoding = CharacterSet::Unknown;
	int _margin = -1;
	int _eccLevel = -1;
};

} // namespace Symbra
