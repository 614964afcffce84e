#pragma once

// Public headers in family folders include the root headers by relative path, so that they work both in the
// source tree and installed under include/Symbra/ with only include/ on the include path.
#include "../BitMatrix.h"
#include "../CharacterSet.h"
#include "../Export.h"
#include "QRErrorCorrectionLevel.h"

#include <string>

namespace Symbra::QRCode {

/// Writes texts as QR Code Model 2 symbols.
class SB_EXPORT Writer {
public:
	Writer() = default;

	/// White modules on each side of the symbol (default 4); negative values are rejected by encode.
	Writer& setQuietZone(int quietZone)
	{
		_quietZone = quietZone;
		return *this;
	}

	/// Error-correction level (default L: about 7 % of the codewords may be restored; M 15 %, Q 25 %, H 30 %).
	Writer& setLevel(ErrorCorrectionLevel level)
	{
		_ecLevel = level;
		return *this;
	}

	/// Character set of byte-mode text (default Unknown: ISO-8859-1 without an ECI header). Other sets add
	/// an ECI header; Shift_JIS also enables Kanji mode.
	Writer& setEncoding(CharacterSet encoding)
	{
		_encoding = encoding;
		return *this;
	}

	/// 1..40 forces that version; 0 (default) chooses the smallest one that holds the text.
	Writer& setVersionNumber(int versionNumber)
	{
		_version = versionNumber;
		return *this;
	}

	/// Marks the data as GS1 (FNC1 in first position).
	Writer& setGs1(bool gs1)
	{
		_useGs1Format = gs1;
		return *this;
	}

	/// 0..7 forces that data mask; -1 (default) chooses the one with the lowest penalty.
	Writer& setMask(int maskPattern)
	{
		_maskPattern = maskPattern;
		return *this;
	}

	/// The symbol scaled by a whole number to fit width x height pixels (0 x 0: one pixel per module),
	/// centred, with at least the quiet zone around it. Throws std::invalid_argument for empty contents,
	/// negative sizes or settings, and text that cannot be encoded.
	BitMatrix encode(const std::wstring& contents, int width, int height) const;
	/// The same for UTF-8 text; invalid UTF-8 throws "Unexpected charcode".
	BitMatrix encode(const std::string& contents, int width, int height) const;

private:
	ErrorCorrectionLevel _ecLevel = ErrorCorrectionLevel::Low;
	CharacterSet _encoding = CharacterSet::Unknown;
	int _version = 0;
	bool _useGs1Format = false;
	int _maskPattern = -1;
	int _quietZone = 4;
};

} // namespace Symbra::QRCode
