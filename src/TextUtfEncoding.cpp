/*
 * Forwards each call to the functions of Utf.h, escaping non-graphical characters first when the
 * caller asks for it.
 */
#include "TextUtfEncoding.h"

#include "Utf.h"

namespace Symbra::TextUtfEncoding {

std::string ToUtf8(std::wstring_view str) { return Symbra::ToUtf8(str); }

std::string ToUtf8(std::wstring_view str, bool angleEscape)
{
	return angleEscape ? Symbra::ToUtf8(EscapeNonGraphical(str)) : Symbra::ToUtf8(str);
}

std::wstring FromUtf8(std::string_view utf8) { return Symbra::FromUtf8(utf8); }

} // namespace Symbra::TextUtfEncoding
