#pragma once

#include "Export.h"

#include <string>
#include <string_view>

namespace Symbra {

/// One row of the GS1 application identifier table.
struct AiInfo {
	char aiPrefix[5]; ///< the AI, or the first digits shared by a family of AIs, NUL-terminated
	/// > 0: the data has exactly this many characters; < 0: at most -dataLength characters,
	/// terminated by a group separator (0x1D) or the end of the text.
	signed char dataLength;

	/// Number of digits of the AI: 4 for the three-digit prefixes that stand for a family of
	/// four-digit AIs (31x-36x, 39x, 703x, 723x), else the prefix length.
	int aiSize() const;
};

/// Human-readable interpretation of GS1 element strings: "(AI)data" for every element, or the empty
/// string when the text is not a complete, well-formed sequence of element strings.
SB_EXPORT std::string HRIFromGS1(std::string_view gs1);

/// Human-readable interpretation of an ISO/IEC 15434 message: the control characters 0x00-0x20 are
/// replaced by their Unicode control pictures (U+2400 + byte), everything else is copied.
SB_EXPORT std::string HRIFromISO15434(std::string_view str);

} // namespace Symbra
