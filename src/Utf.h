#pragma once

#include "ByteArray.h"

#include <string>
#include <string_view>

namespace Symbra {

// Wide strings hold one Unicode code point per element.

/// Decodes UTF-8 into code points. Decoding stops at the first invalid or truncated sequence; what
/// follows it is dropped.
std::wstring FromUtf8(std::string_view utf8);
std::wstring FromUtf8(std::u8string_view utf8);

/// Decodes UTF-8 into code points; an invalid or truncated sequence anywhere throws
/// std::invalid_argument "Unexpected charcode" instead of shortening the text.
std::wstring FromUtf8Strict(std::string_view utf8);

/// Encodes code points as UTF-8 (1 to 4 bytes each, no validation: surrogates are encoded like any
/// other value).
std::string ToUtf8(std::wstring_view str);

/// Makes control and invisible characters visible: ASCII controls as "<NAME>", other non-graphical
/// code points as "<U+hex>".
std::wstring EscapeNonGraphical(std::wstring_view str);
std::string EscapeNonGraphical(std::string_view utf8);

/// Each byte as two upper-case hex digits, separated by single spaces ("0A FF"); "" for no bytes.
std::string ToHex(const ByteArray& bytes);

} // namespace Symbra
