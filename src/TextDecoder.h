#pragma once

#include "CharacterSet.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace Symbra {

class TextDecoder {
public:
	/// The character set of symbologies whose default is Latin-1.
	static CharacterSet DefaultEncoding() { return CharacterSet::ISO8859_1; }

	/// Appends the UTF-8 form of `length` bytes in character set `cs` to `out`. Bytes the set cannot decode
	/// become U+FFFD. A character set without ECI (Unknown) is decoded as binary (each byte one code point).
	/// `sjisAsAscii`: Shift_JIS bytes 0x5C and 0x7E decode to backslash and tilde instead of yen and overline.
	/// Throws std::runtime_error only on an internal failure of the transcoding engine.
	static void Append(std::string& out, const uint8_t* bytes, std::size_t length, CharacterSet cs,
					   bool sjisAsAscii = true);

	/// The same as above, appending code points to a wide string.
	static void Append(std::wstring& out, const uint8_t* bytes, std::size_t length, CharacterSet cs);

	/// Guesses the character set of bytes that come without one: UTF8, Shift_JIS or ISO8859_1, else `fallback`.
	static CharacterSet GuessEncoding(const uint8_t* bytes, std::size_t length,
									  CharacterSet fallback = CharacterSet::ISO8859_1);
};

} // namespace Symbra
