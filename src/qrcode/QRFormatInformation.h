#pragma once

#include "qrcode/QRErrorCorrectionLevel.h"
#include "qrcode/QRVersion.h"

#include <cstdint>

namespace Symbra::QRCode {

/// Masks applied to the format information of the different symbol types.
inline constexpr uint32_t FORMAT_INFO_MASK_QR = 0x5412;
inline constexpr uint32_t FORMAT_INFO_MASK_QR_MODEL1 = 0x2825;
inline constexpr uint32_t FORMAT_INFO_MASK_MICRO = 0x4445;
inline constexpr uint32_t FORMAT_INFO_MASK_RMQR = 0x1FAB2;     // next to the finder pattern
inline constexpr uint32_t FORMAT_INFO_MASK_RMQR_SUB = 0x20A7B; // next to the sub-finder pattern

/// The decoded format information of a symbol: the best match of the read bits against all valid
/// format words.
class FormatInformation {
public:
	uint32_t xorMask = 0;
	uint8_t payload = 255;
	uint8_t distance = 255;
	uint8_t sourceIndex = 255;
	bool mirrored = false;
	uint8_t dataMaskIndex = 0;
	uint8_t formatVersion = 0;
	ErrorCorrectionLevel level = ErrorCorrectionLevel::NoLevel;

	/// Decodes the two copies of a QR Code format word: `formatInfoBits1` (15 bits) and
	/// `formatInfoBits2` (16 bits, including the dark module).
	static FormatInformation DecodeQR(uint32_t formatInfoBits1, uint32_t formatInfoBits2);
	/// Decodes the 15-bit format word of a Micro QR Code.
	static FormatInformation DecodeMQR(uint32_t formatInfoBits);
	/// Decodes the two 18-bit format words of an rMQR Code; a zero second word is ignored.
	static FormatInformation DecodeRMQR(uint32_t formatInfoBits1, uint32_t formatInfoBits2);

	/// The 15-bit BCH format codeword (unmasked) of the 5 data bits.
	static uint32_t QRFormatCodeword(uint32_t data);
	/// The 18-bit BCH format codeword (unmasked) of the 6 data bits of an rMQR symbol.
	static uint32_t RMQRFormatCodeword(uint32_t data);

	/// Up to 3 wrong bits are accepted (the codes have a minimum distance of 7 and 8).
	bool isUsable() const { return distance <= 3; }

	Type symbolType() const
	{
		switch (xorMask) {
		case FORMAT_INFO_MASK_QR_MODEL1:
			return Type::Model1;
		case FORMAT_INFO_MASK_MICRO:
			return Type::Micro;
		case FORMAT_INFO_MASK_RMQR:
		case FORMAT_INFO_MASK_RMQR_SUB:
			return Type::rMQR;
		default:
			return Type::Model2;
		}
	}
};

} // namespace Symbra::QRCode
