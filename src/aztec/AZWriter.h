#pragma once

#include "../BitMatrix.h"
#include "../CharacterSet.h"
#include "../Export.h"

#include <string>

namespace Symbra::Aztec {

/// Writes texts as Aztec symbols.
class SB_EXPORT Writer {
public:
	Writer() = default;

	/// Character set the text is written in (default ISO8859_1). Sets other than ISO8859_1, ASCII and
	/// Unknown (plain bytes) are announced by an ECI designator at the start of the symbol.
	Writer& setEncoding(CharacterSet encoding)
	{
		_encoding = encoding;
		return *this;
	}

	/// Share of error correction in percent of the data bits, 0..100 (default 33); 11 check bits are
	/// always added on top.
	Writer& setEccPercent(int percent)
	{
		_eccPercent = percent;
		return *this;
	}

	/// 0 (default) chooses the smallest symbol; 1..32 forces a full-range symbol of that many layers,
	/// -1..-4 a compact one, 255 a rune. A rune holds one byte value (0..255), read back as its three-digit
	/// number, and no ECI or GS1: its text must be a single byte in ISO8859_1, ASCII or Unknown, without GS1.
	Writer& setLayers(int layers)
	{
		_layers = layers;
		return *this;
	}

	/// White modules on each side of the symbol (default 0).
	Writer& setQuietZone(int quietZone)
	{
		_quietZone = quietZone;
		return *this;
	}

	/// Marks the data as GS1 (FLG(0) first); a group separator (byte 29) in the text separates fields.
	Writer& setGs1(bool gs1)
	{
		_gs1 = gs1;
		return *this;
	}

	/// The symbol scaled by a whole number to fit width x height pixels (0 x 0: one pixel per module),
	/// centred, with at least the quiet zone around it. Throws std::invalid_argument for empty contents,
	/// negative sizes or quiet zones, impossible settings and text that cannot be encoded or does not fit.
	BitMatrix encode(const std::wstring& contents, int width, int height) const;
	/// The same for UTF-8 text; invalid UTF-8 throws "Unexpected charcode".
	BitMatrix encode(const std::string& contents, int width, int height) const;

private:
	CharacterSet _encoding = CharacterSet::ISO8859_1;
	int _eccPercent = 33;
	int _layers = 0;
	int _quietZone = 0;
	bool _gs1 = false;
};

} // namespace Symbra::Aztec
