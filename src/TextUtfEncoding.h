#pragma once

#include "Export.h"

#include <string>
#include <string_view>

namespace Symbra::TextUtfEncoding {

// Kept for older callers.

[[deprecated]] SB_EXPORT std::string ToUtf8(std::wstring_view str);
/// With `angleEscape`, control and invisible characters are shown as "<NAME>" / "<U+hex>".
[[deprecated]] SB_EXPORT std::string ToUtf8(std::wstring_view str, bool angleEscape);
[[deprecated]] SB_EXPORT std::wstring FromUtf8(std::string_view utf8);

} // namespace Symbra::TextUtfEncoding
