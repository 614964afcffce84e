#pragma once

#include "../Export.h"

namespace Symbra::QRCode {

/// Error-correction level of a QR Code, Micro QR Code or rMQR Code symbol.
enum class ErrorCorrectionLevel {
	Low,      ///< L: about 7 % of the codewords can be restored (Micro QR M1: error detection only)
	Medium,   ///< M: about 15 %
	Quartile, ///< Q: about 25 %
	High,     ///< H: about 30 %
	NoLevel,  ///< invalid or unknown
};

/// "L", "M", "Q" or "H"; "" for NoLevel.
SB_EXPORT const char* ToString(ErrorCorrectionLevel l);

/// Looks only at the first character ('L', 'M', 'Q', 'H', upper case); anything else gives NoLevel.
SB_EXPORT ErrorCorrectionLevel ECLevelFromString(const char* str);

/// The level encoded in the format information: for QR the two level bits, for Micro QR the three-bit
/// symbol number.
SB_EXPORT ErrorCorrectionLevel ECLevelFromBits(int bits, bool microSymbol = false);

/// The two level bits of the QR format information.
SB_EXPORT int BitsFromECLevel(ErrorCorrectionLevel l);

} // namespace Symbra::QRCode
