#pragma once

// Mode codewords and text compaction sub-mode tables shared by the PDF417 encoder and decoder.

#include <string_view>

namespace Symbra::Pdf417 {

enum : int {
	TEXT_COMPACTION_MODE_LATCH = 900,
	BYTE_COMPACTION_MODE_LATCH = 901, // byte compaction, the count not a multiple of 6
	NUMERIC_COMPACTION_MODE_LATCH = 902,
	MODE_SHIFT_TO_BYTE_COMPACTION_MODE = 913,
	LINKAGE_OTHER = 918,
	LINKAGE_EANUCC = 920,
	READER_INIT = 921,
	MACRO_PDF417_TERMINATOR = 922,
	BEGIN_MACRO_PDF417_OPTIONAL_FIELD = 923,
	BYTE_COMPACTION_MODE_LATCH_6 = 924, // byte compaction, the count a multiple of 6
	ECI_USER_DEFINED = 925,             // one argument: ECI 810900 + a
	ECI_GENERAL_PURPOSE = 926,          // two arguments: ECI (a + 1) * 900 + b
	ECI_CHARSET = 927,                  // one argument: ECI a
	BEGIN_MACRO_PDF417_CONTROL_BLOCK = 928,
};

// The characters of the Mixed and Punct sub-modes at their values (space is 26 in Mixed; 25 latches from
// Mixed to Punct).
inline constexpr std::string_view MIXED_CHARS = "0123456789&\r\t,:#-.$/+%*=^";
inline constexpr std::string_view PUNCT_CHARS = ";<>@[\\]_`~!\r\t,:\n-.$/\"|*()?{}'";
static_assert(MIXED_CHARS.size() == 25 && PUNCT_CHARS.size() == 29);

} // namespace Symbra::Pdf417
