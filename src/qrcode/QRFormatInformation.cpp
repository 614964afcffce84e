#include "qrcode/QRFormatInformation.h"

#include <array>
#include <bit>
#include <initializer_list>

namespace Symbra::QRCode {

namespace {

constexpr uint32_t BCH_FORMAT_POLY = 0x537;       // x^10 + x^8 + x^5 + x^4 + x^2 + x + 1
constexpr uint32_t BCH_RMQR_FORMAT_POLY = 0x1F25; // x^12 + x^11 + x^10 + x^9 + x^8 + x^5 + x^2 + 1

constexpr uint32_t BCHCodeword(uint32_t data, int checkBits, uint32_t poly)
{
	uint32_t value = data << checkBits;
	for (int bit = 31; bit >= checkBits; --bit)
		if (value & (1u << bit)) value ^= poly << (bit - checkBits);
	return (data << checkBits) | value;
}

// The 32 format codewords of QR Code and Micro QR Code, masked for QR Code Model 2, in order of their data bits.
constexpr std::array<uint32_t, 32> MakeQRFormatTable()
{
	std::array<uint32_t, 32> res = {};
	for (uint32_t i = 0; i < 32; ++i) res[i] = BCHCodeword(i, 10, BCH_FORMAT_POLY) ^ FORMAT_INFO_MASK_QR;
	return res;
}

// The 64 format codewords of rMQR, masked with `mask`, in order of their data bits.
constexpr std::array<uint32_t, 64> MakeRMQRFormatTable(uint32_t mask)
{
	std::array<uint32_t, 64> res = {};
	for (uint32_t i = 0; i < 64; ++i) res[i] = BCHCodeword(i, 12, BCH_RMQR_FORMAT_POLY) ^ mask;
	return res;
}

constexpr auto FORMAT_INFO_QR = MakeQRFormatTable();
constexpr auto FORMAT_INFO_RMQR = MakeRMQRFormatTable(FORMAT_INFO_MASK_RMQR);
constexpr auto FORMAT_INFO_RMQR_SUB = MakeRMQRFormatTable(FORMAT_INFO_MASK_RMQR_SUB);

static_assert(FORMAT_INFO_QR[0] == 0x5412 && FORMAT_INFO_QR[1] == 0x5125 && FORMAT_INFO_QR[31] == 0x2BED);

uint32_t ReverseBits(uint32_t bits, int count)
{
	uint32_t res = 0;
	for (int i = 0; i < count; ++i, bits >>= 1) res = (res << 1) | (bits & 1);
	return res;
}

// Finds the QR format codeword closest to any of the read `bits` under any of the `masks`; ties keep
// the first candidate.
FormatInformation FindBestFormatInfo(std::initializer_list<uint32_t> masks, std::initializer_list<uint32_t> bits)
{
	FormatInformation fi;
	for (uint32_t mask : masks) {
		uint8_t index = 0;
		for (uint32_t bitsRead : bits) {
			for (uint32_t pattern : FORMAT_INFO_QR) {
				const uint32_t codeword = pattern ^ FORMAT_INFO_MASK_QR;
				const int distance = std::popcount((bitsRead ^ mask) ^ codeword);
				if (distance < fi.distance) {
					fi.xorMask = mask;
					fi.sourceIndex = index;
					fi.distance = static_cast<uint8_t>(distance);
					fi.payload = static_cast<uint8_t>(codeword >> 10);
				}
			}
			++index;
		}
	}
	return fi;
}

} // namespace

uint32_t FormatInformation::QRFormatCodeword(uint32_t data) { return BCHCodeword(data & 0x1F, 10, BCH_FORMAT_POLY); }

uint32_t FormatInformation::RMQRFormatCodeword(uint32_t data)
{
	return BCHCodeword(data & 0x3F, 12, BCH_RMQR_FORMAT_POLY);
}

FormatInformation FormatInformation::DecodeQR(uint32_t formatInfoBits1, uint32_t formatInfoBits2)
{
	// The second copy was read with the dark module, which sits next to bit 7 of the 15-bit word. Drop it
	// for the plain reading, and drop its neighbour for the mirrored reading (read transposed, the copy
	// comes out reversed and the dark module lands one place further).
	const uint32_t bits2Plain = ((formatInfoBits2 >> 9) << 8) | (formatInfoBits2 & 0xFF);
	const uint32_t bits2Mirrored = ReverseBits(((formatInfoBits2 >> 8) << 7) | (formatInfoBits2 & 0x7F), 15);
	const uint32_t bits1Mirrored = ReverseBits(formatInfoBits1, 15);

	// Besides the standard mask, try symbols printed without the mask and Model 1 symbols.
	auto fi = FindBestFormatInfo({FORMAT_INFO_MASK_QR, 0, FORMAT_INFO_MASK_QR_MODEL1},
								 {formatInfoBits1, bits2Plain, bits1Mirrored, bits2Mirrored});

	fi.level = ECLevelFromBits((fi.payload >> 3) & 0x03);
	fi.dataMaskIndex = fi.payload & 0x07;
	fi.mirrored = fi.sourceIndex > 1;
	return fi;
}

FormatInformation FormatInformation::DecodeMQR(uint32_t formatInfoBits)
{
	auto fi = FindBestFormatInfo({FORMAT_INFO_MASK_MICRO}, {formatInfoBits, ReverseBits(formatInfoBits, 15)});

	// The three upper data bits are the symbol number, which encodes both version and level.
	constexpr uint8_t VERSION_FOR_SYMBOL_NUMBER[] = {1, 2, 2, 3, 3, 4, 4, 4};
	const int symbolNumber = (fi.payload >> 2) & 0x07;
	fi.level = ECLevelFromBits(symbolNumber, true);
	fi.dataMaskIndex = fi.payload & 0x03;
	fi.formatVersion = VERSION_FOR_SYMBOL_NUMBER[symbolNumber];
	fi.mirrored = fi.sourceIndex == 1;
	return fi;
}

FormatInformation FormatInformation::DecodeRMQR(uint32_t formatInfoBits1, uint32_t formatInfoBits2)
{
	FormatInformation fi;
	auto match = [&fi](uint32_t bitsRead, const std::array<uint32_t, 64>& table, uint32_t mask, uint8_t index) {
		for (uint32_t pattern : table) {
			const int distance = std::popcount(bitsRead ^ pattern);
			if (distance < fi.distance) {
				fi.xorMask = mask;
				fi.sourceIndex = index;
				fi.distance = static_cast<uint8_t>(distance);
				fi.payload = static_cast<uint8_t>((pattern ^ mask) >> 12);
			}
		}
	};
	match(formatInfoBits1, FORMAT_INFO_RMQR, FORMAT_INFO_MASK_RMQR, 0);
	if (formatInfoBits2 != 0) match(formatInfoBits2, FORMAT_INFO_RMQR_SUB, FORMAT_INFO_MASK_RMQR_SUB, 1);

	fi.level = ECLevelFromBits(((fi.payload >> 5) & 1) << 1); // 0: Medium, 1: High
	fi.dataMaskIndex = 4;                                     // rMQR has a single data mask
	fi.formatVersion = (fi.payload & 0x1F) + 1;
	fi.mirrored = false;
	return fi;
}

} // namespace Symbra::QRCode
