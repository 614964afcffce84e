/*
 * Converts error correction levels to and from their letters and format information bits through
 * small lookup tables. The two bits do not follow the order of the enum, so a plain cast would
 * give the wrong level.
 */
#include "qrcode/QRErrorCorrectionLevel.h"

namespace Symbra::QRCode {

const char* ToString(ErrorCorrectionLevel l)
{
	switch (l) {
	case ErrorCorrectionLevel::Low:
		return "L";
	case ErrorCorrectionLevel::Medium:
		return "M";
	case ErrorCorrectionLevel::Quartile:
		return "Q";
	case ErrorCorrectionLevel::High:
		return "H";
	default:
		return "";
	}
}

ErrorCorrectionLevel ECLevelFromString(const char* str)
{
	// A null pointer is treated like an empty string and gives NoLevel.
	switch (str ? str[0] : 0) {
	case 'L':
		return ErrorCorrectionLevel::Low;
	case 'M':
		return ErrorCorrectionLevel::Medium;
	case 'Q':
		return ErrorCorrectionLevel::Quartile;
	case 'H':
		return ErrorCorrectionLevel::High;
	default:
		return ErrorCorrectionLevel::NoLevel;
	}
}

ErrorCorrectionLevel ECLevelFromBits(int bits, bool microSymbol)
{
	using enum ErrorCorrectionLevel;
	if (microSymbol) {
		// indexed by the Micro QR symbol number: M1, M2-L, M2-M, M3-L, M3-M, M4-L, M4-M, M4-Q
		constexpr ErrorCorrectionLevel LEVEL_FOR_SYMBOL_NUMBER[] = {Low,    Low, Medium, Low,
																	Medium, Low, Medium, Quartile};
		// The bit mask keeps the index inside the eight entries for any input.
		return LEVEL_FOR_SYMBOL_NUMBER[bits & 0x07];
	}
	constexpr ErrorCorrectionLevel LEVEL_FOR_BITS[] = {Medium, Low, High, Quartile};
	return LEVEL_FOR_BITS[bits & 0x3];
}

int BitsFromECLevel(ErrorCorrectionLevel l)
{
	// Inverse of LEVEL_FOR_BITS, indexed by enum order: High (3) gives 2, and entry 2 there is
	// High. NoLevel gives -1.
	constexpr int BITS[] = {1, 0, 3, 2};
	int index = static_cast<int>(l);
	return index >= 0 && index < 4 ? BITS[index] : -1;
}

} // namespace Symbra::QRCode
