/*
 * Translates the mode indicators of QR Code, Micro QR and rMQR bit streams and gives the widths of
 * the fields around them. CodecModeBitsLength tells how many bits form an indicator,
 * CodecModeForBits turns their value into a mode, and CharacterCountBits uses that mode to size
 * the count that follows. Nothing is stored between calls: results depend only on the arguments,
 * so the same version and its symbol type must be used throughout.
 */
#include "qrcode/QRCodecMode.h"

#include "ErrorMacros.h"
#include "qrcode/QRVersion.h"

#include <array>

namespace Symbra::QRCode {

CodecMode CodecModeForBits(int bits, Type type)
{
	// Indicators a symbol type does not define (for QR: 6, 10, 11, 12, 14 and 15) are invalid.
	switch (type) {
	// Version 1 has an indicator of zero bits, and the value 0 gives Numeric here.
	case Type::Micro: {
		constexpr CodecMode BITS_TO_MODE[] = {CodecMode::Numeric, CodecMode::Alphanumeric, CodecMode::Byte,
											  CodecMode::Kanji};
		if (bits >= 0 && bits < 4) return BITS_TO_MODE[bits];
		break;
	}
	case Type::rMQR: {
		constexpr CodecMode BITS_TO_MODE[] = {
			CodecMode::Terminator, CodecMode::Numeric,           CodecMode::Alphanumeric,       CodecMode::Byte,
			CodecMode::Kanji,      CodecMode::Fnc1FirstPosition, CodecMode::Fnc1SecondPosition, CodecMode::Eci};
		if (bits >= 0 && bits < 8) return BITS_TO_MODE[bits];
		break;
	}
	case Type::Model1:
	case Type::Model2: {
		// QR Code uses the 4-bit mode indicators themselves.
		const bool defined = (bits >= 0x00 && bits <= 0x05) || (bits >= 0x07 && bits <= 0x09) || bits == 0x0d;
		// The cast relies on the enumerators having the indicator values themselves, so
		// renumbering CodecMode would break this branch, while the tables above would still hold.
		if (defined) return static_cast<CodecMode>(bits);
		break;
	}
	}

	throw FormatError("Invalid codec mode");
}

// Returns 0 for a mode without a count, and also for a mode the Micro version lacks, such as Byte
// in version 2.
int CharacterCountBits(CodecMode mode, const Version& version)
{
	const int number = version.versionNumber();
	if (version.isMicro()) {
		switch (mode) {
		case CodecMode::Numeric:
			return std::array{3, 4, 5, 6}[number - 1];
		case CodecMode::Alphanumeric:
			return std::array{0, 3, 4, 5}[number - 1];
		case CodecMode::Byte:
			return std::array{0, 0, 4, 5}[number - 1];
		case CodecMode::Kanji:
			[[fallthrough]];
		case CodecMode::Hanzi:
			return std::array{0, 0, 3, 4}[number - 1];
		default:
			return 0;
		}
	}
	// Each table has 32 entries indexed by version number - 1, so the number must lie in 1..32.
	// Version 11 in Numeric mode reads entry 10, which is 4 bits.
	if (version.isRMQR()) {
		// See ISO/IEC 23941:2022 7.4.1, Table 3 - Number of bits of character count indicator
		constexpr char NUMERIC[] = {4, 5, 6, 7, 7, 5, 6, 7, 7, 8, 4, 6, 7, 7, 8, 8,
									5, 6, 7, 7, 8, 8, 7, 7, 8, 8, 9, 7, 8, 8, 8, 9};
		constexpr char ALPHANUM[] = {3, 5, 5, 6, 6, 5, 5, 6, 6, 7, 4, 5, 6, 6, 7, 7,
									 5, 6, 6, 7, 7, 8, 6, 7, 7, 7, 8, 6, 7, 7, 8, 8};
		constexpr char BYTE[] = {3, 4, 5, 5, 6, 4, 5, 5, 6, 6, 3, 5, 5, 6, 6, 7,
								 4, 5, 6, 6, 7, 7, 6, 6, 7, 7, 7, 6, 6, 7, 7, 8};
		constexpr char KANJI[] = {2, 3, 4, 5, 5, 3, 4, 5, 5, 6, 2, 4, 5, 5, 6, 6,
								  3, 5, 5, 6, 6, 7, 5, 5, 6, 6, 7, 5, 6, 6, 6, 7};
		switch (mode) {
		case CodecMode::Numeric:
			return NUMERIC[number - 1];
		case CodecMode::Alphanumeric:
			return ALPHANUM[number - 1];
		case CodecMode::Byte:
			return BYTE[number - 1];
		case CodecMode::Kanji:
			return KANJI[number - 1];
		default:
			return 0;
		}
	}

	// Model 1 and Model 2, by version ranges 1-9, 10-26 and 27-40
	const int i = number <= 9 ? 0 : number <= 26 ? 1 : 2;
	// Byte mode takes 8 bits at version 9 but 16 from version 10 on.
	switch (mode) {
	case CodecMode::Numeric:
		return std::array{10, 12, 14}[i];
	case CodecMode::Alphanumeric:
		return std::array{9, 11, 13}[i];
	case CodecMode::Byte:
		return std::array{8, 16, 16}[i];
	case CodecMode::Kanji:
		[[fallthrough]];
	case CodecMode::Hanzi:
		return std::array{8, 10, 12}[i];
	default:
		return 0;
	}
}

int CodecModeBitsLength(const Version& version)
{
	return version.isMicro() ? version.versionNumber() - 1 : version.isRMQR() ? 3 : 4;
}

// Micro versions 1 to 4 give 3, 5, 7 and 9 bits, longer than their mode indicators.
// CodecModeForBits has no Terminator for Micro, where zero bits mean Numeric, so the end has to be
// recognised before the mode is translated.
int TerminatorBitsLength(const Version& version)
{
	return version.isMicro() ? version.versionNumber() * 2 + 1 : version.isRMQR() ? 3 : 4;
}

} // namespace Symbra::QRCode
