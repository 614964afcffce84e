#pragma once

#include "../BitMatrix.h"
#include "../CharacterSet.h"
#include "../Export.h"
#include "DMSymbolInfo.h"

#include <string>

namespace Symbra::DataMatrix {

/// Writes texts as Data Matrix ECC 200 symbols (the 24 square and 6 rectangular ISO/IEC 16022 sizes).
class SB_EXPORT Writer {
public:
	Writer() = default;

	/// Square, rectangular or either (default Any: the smallest symbol that holds the text).
	Writer& setShape(SymbolShape shape)
	{
		_shape = shape;
		return *this;
	}

	/// The symbol is at least width x height modules (default -1, -1: no minimum; a pair with a negative
	/// member is ignored).
	Writer& setMinSize(int width, int height)
	{
		_minWidth = width;
		_minHeight = height;
		return *this;
	}

	/// The symbol is at most width x height modules (default -1, -1: no maximum).
	Writer& setMaxSize(int width, int height)
	{
		_maxWidth = width;
		_maxHeight = height;
		return *this;
	}

	/// White modules on each side of the symbol (default 1); negative values are rejected by encode.
	Writer& setQuietZone(int quietZone)
	{
		_quietZone = quietZone;
		return *this;
	}

	/// Character set of the text (default Unknown: ISO-8859-1 without an ECI designator). Other sets add an
	/// ECI designator.
	Writer& setEncoding(CharacterSet encoding)
	{
		_encoding = encoding;
		return *this;
	}

	/// Marks the data as GS1 (FNC1 in first position); GS characters separate the element strings.
	Writer& setGs1(bool gs1)
	{
		_gs1 = gs1;
		return *this;
	}

	/// The symbol scaled by a whole number to fit width x height pixels (0 x 0: one pixel per module),
	/// centred, with at least the quiet zone around it. Throws std::invalid_argument for empty contents,
	/// negative sizes or quiet zone, text longer than the largest allowed symbol holds, impossible size
	/// bounds, and characters the encoding cannot represent.
	BitMatrix encode(const std::wstring& contents, int width, int height) const;
	/// The same for UTF-8 text; invalid UTF-8 throws "Unexpected charcode".
	BitMatrix encode(const std::string& contents, int width, int height) const;

private:
	SymbolShape _shape = SymbolShape::Any;
	int _quietZone = 1;
	int _minWidth = -1;
	int _minHeight = -1;
	int _maxWidth = -1;
	int _maxHeight = -1;
	CharacterSet _encoding = CharacterSet::Unknown;
	bool _gs1 = false;
};

} // namespace Symbra::DataMatrix
