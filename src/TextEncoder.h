#pragma once

#include "CharacterSet.h"

#include <string>

namespace Symbra {

class TextEncoder {
public:
	/// Converts UTF-8 text into the bytes of `cs` (Unknown: binary, each code point 0-255 one byte).
	/// Throws std::invalid_argument "Unexpected charcode" when the text is not valid UTF-8 or holds a
	/// character the set cannot represent; `bytes` is then empty.
	static void GetBytes(const std::string& str, CharacterSet cs, std::string& bytes);
	static void GetBytes(const std::wstring& str, CharacterSet cs, std::string& bytes);

	static std::string FromUnicode(const std::wstring& str, CharacterSet cs);
};

} // namespace Symbra
