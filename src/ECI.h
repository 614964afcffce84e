#pragma once

#include "CharacterSet.h"
#include "Export.h"

#include <string>

namespace Symbra {

/// An Extended Channel Interpretation number. 0-899 are character-set ECIs, 899 is binary data, 900 and above
/// are interpretations that are not character sets. The named values are the ones the library maps to a
/// character set; any other number is valid as well.
enum class ECI : int {
	Unknown = -1,
	Cp437 = 2,     // obsolete: 0
	ISO8859_1 = 3, // obsolete: 1
	ISO8859_2 = 4,
	ISO8859_3 = 5,
	ISO8859_4 = 6,
	ISO8859_5 = 7,
	ISO8859_6 = 8,
	ISO8859_7 = 9,
	ISO8859_8 = 10,
	ISO8859_9 = 11,
	ISO8859_10 = 12,
	ISO8859_11 = 13,
	ISO8859_13 = 15,
	ISO8859_14 = 16,
	ISO8859_15 = 17,
	ISO8859_16 = 18,
	Shift_JIS = 20,
	Cp1250 = 21,
	Cp1251 = 22,
	Cp1252 = 23,
	Cp1256 = 24,
	UTF16BE = 25,
	UTF8 = 26,
	ASCII = 27,
	Big5 = 28,
	GB2312 = 29,
	EUC_KR = 30,
	GB18030 = 32,
	UTF16LE = 33,
	UTF32BE = 34,
	UTF32LE = 35,
	ISO646_Inv = 170,
	Binary = 899,
};

/// The ECI number (-1 for Unknown).
inline constexpr int ToInt(ECI eci) { return static_cast<int>(eci); }

/// True for the character-set ECIs 0-899 (899 being binary data).
inline constexpr bool IsText(ECI eci) { return ToInt(eci) >= 0 && ToInt(eci) <= 899; }

/// False for the ECIs 900 and above, which name interpretations that can not be rendered as text.
inline constexpr bool CanProcess(ECI eci) { return ToInt(eci) < 900; }

/// The character set of `eci`, Unknown when it has none.
SB_EXPORT CharacterSet ToCharacterSet(ECI eci);

/// The preferred ECI of `cs` (the smallest number that maps to it; 3 for ISO-8859-1 and 2 for Cp437), or
/// ECI::Unknown when none does.
SB_EXPORT ECI ToECI(CharacterSet cs);

/// The ECI as it appears in ECI-annotated text: a backslash and six zero-padded digits ("\000026").
/// Throws a Format Error "Invalid value" for numbers outside 0-999999.
SB_EXPORT std::string ToString(ECI eci);

} // namespace Symbra
