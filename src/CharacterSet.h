#pragma once

#include "Export.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace Symbra {

/// Character sets known to the transcoding engine. The values fit into 6 bits.
enum class CharacterSet : uint8_t {
	Unknown = 0,
	ASCII,
	ISO8859_1,
	ISO8859_2,
	ISO8859_3,
	ISO8859_4,
	ISO8859_5,
	ISO8859_6,
	ISO8859_7,
	ISO8859_8,
	ISO8859_9,
	ISO8859_10,
	ISO8859_11,
	ISO8859_13,
	ISO8859_14,
	ISO8859_15,
	ISO8859_16,
	Cp437,
	Cp1250,
	Cp1251,
	Cp1252,
	Cp1256,
	Shift_JIS,
	Big5,
	GB2312,
	GB18030,
	// 26 is unused: it has no name and no ECI maps to it.
	EUC_KR = 27,
	UTF16BE,
	UTF8,
	UTF16LE,
	UTF32BE,
	UTF32LE,
	BINARY,

	CharsetCount
};

/// The canonical name of `cs` ("ISO-8859-1", "SJIS", ...), or "" when it has none.
SB_EXPORT std::string ToString(CharacterSet cs);

/// Looks `name` up among the known character-set names, ignoring ASCII case, '_', '-', '[', ']' and spaces.
/// Returns Unknown when no name matches.
SB_EXPORT CharacterSet CharacterSetFromString(std::string_view name);

} // namespace Symbra
