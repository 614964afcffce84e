#pragma once

namespace Symbra::QRCode {

class Version;
enum class Type;

/// The modes of a QR data stream; the values are the QR Code mode indicators.
enum class CodecMode {
	Terminator = 0x00,
	Numeric = 0x01,
	Alphanumeric = 0x02,
	StructuredAppend = 0x03,
	Byte = 0x04,
	Fnc1FirstPosition = 0x05,
	Eci = 0x07, // character counts don't apply
	Kanji = 0x08,
	Fnc1SecondPosition = 0x09,
	Hanzi = 0x0D, // See GB/T 18284-2000; "Hanzi" is a transliteration of this mode name.
};

/// The mode of the mode indicator `bits` in a symbol of `type`. Throws a Format Error "Invalid codec mode"
/// for an indicator the type does not have.
CodecMode CodecModeForBits(int bits, Type type);

/// The number of bits of the character count of `mode` in `version` (0 for modes without a count).
int CharacterCountBits(CodecMode mode, const Version& version);

/// The number of bits of a mode indicator in `version` (0 for Micro QR M1, which has none).
int CodecModeBitsLength(const Version& version);

/// The number of bits of the terminator in `version`.
int TerminatorBitsLength(const Version& version);

} // namespace Symbra::QRCode
