/*
 * Checks how raw format words turn into level, mask, version and symbol type for QR Code, Micro QR
 * and rMQR, and how mode indicators and field widths depend on the symbol. Most decoding tests
 * build a codeword from known data, XOR it with a format mask, optionally flip or reverse bits,
 * and expect the decoder to recover the data. The result also tells how it was found, through the
 * bit distance, source copy, mask and mirroring, so these are compared too. Reverse and
 * WithDarkModule rebuild the bit layouts a reader would see.
 */
#include "qrcode/QRFormatInformation.h"

#include "Error.h"
#include "qrcode/QRCodecMode.h"
#include "qrcode/QRErrorCorrectionLevel.h"

#include <gtest/gtest.h>

using namespace Symbra;
using namespace Symbra::QRCode;

namespace {

// Bit i moves to count - 1 - i and higher bits are dropped, so with a count of 15 the word 1
// becomes 0x4000.
uint32_t Reverse(uint32_t bits, int count)
{
	uint32_t res = 0;
	for (int i = 0; i < count; ++i) res |= ((bits >> i) & 1) << (count - 1 - i);
	return res;
}

// The second copy of a QR format word as read: 16 bits with the dark module (always 1) as bit 8.
uint32_t WithDarkModule(uint32_t word) { return ((word >> 8) << 9) | (1 << 8) | (word & 0xFF); }

} // namespace

TEST(QRFormatInformationTest, ErrorCorrectionLevels)
{
	using enum ErrorCorrectionLevel;
	// ToString yields a C string, so the text has to be compared and not the pointer.
	EXPECT_STREQ(ToString(Low), "L");
	EXPECT_STREQ(ToString(Medium), "M");
	EXPECT_STREQ(ToString(Quartile), "Q");
	EXPECT_STREQ(ToString(High), "H");
	EXPECT_EQ(ECLevelFromString("Q"), Quartile);
	EXPECT_EQ(ECLevelFromString("High"), High);
	EXPECT_EQ(ECLevelFromString("q"), NoLevel);
	EXPECT_EQ(ECLevelFromString(""), NoLevel);
	EXPECT_EQ(ECLevelFromString("X"), NoLevel);

	for (auto level : {Low, Medium, Quartile, High}) EXPECT_EQ(ECLevelFromBits(BitsFromECLevel(level)), level);
	// The two-bit codes do not rise with the strength of the level (L is 1 but M is 0), so casting
	// the enum would give wrong bits.
	EXPECT_EQ(BitsFromECLevel(Low), 1);
	EXPECT_EQ(BitsFromECLevel(Medium), 0);
	EXPECT_EQ(BitsFromECLevel(Quartile), 3);
	EXPECT_EQ(BitsFromECLevel(High), 2);

	// With the second argument true, the input is a three-bit Micro QR symbol number that fixes
	// version and level together.
	const ErrorCorrectionLevel micro[] = {Low, Low, Medium, Low, Medium, Low, Medium, Quartile};
	for (int n = 0; n < 8; ++n) EXPECT_EQ(ECLevelFromBits(n, true), micro[n]) << n;
}

TEST(QRFormatInformationTest, QRCodewordTable)
{
	// A few words of the published table (masked with 0x5412): level M mask 0, level L mask 0, level H mask 7
	EXPECT_EQ(FormatInformation::QRFormatCodeword(0b00000) ^ FORMAT_INFO_MASK_QR, 0x5412u);
	EXPECT_EQ(FormatInformation::QRFormatCodeword(0b01000) ^ FORMAT_INFO_MASK_QR, 0x77C4u);
	EXPECT_EQ(FormatInformation::QRFormatCodeword(0b10111) ^ FORMAT_INFO_MASK_QR, 0x083Bu);
}

TEST(QRFormatInformationTest, DecodeQRAllWords)
{
	for (uint32_t data = 0; data < 32; ++data) {
		SCOPED_TRACE(data);
		const uint32_t word = FormatInformation::QRFormatCodeword(data) ^ FORMAT_INFO_MASK_QR;
		auto fi = FormatInformation::DecodeQR(word, WithDarkModule(word));
		EXPECT_EQ(fi.distance, 0);
		EXPECT_TRUE(fi.isUsable());
		EXPECT_EQ(fi.payload, data);
		// The five data bits are two for the level and three for the mask: 0b01101 is level L with
		// mask 5.
		EXPECT_EQ(fi.level, ECLevelFromBits(data >> 3));
		EXPECT_EQ(fi.dataMaskIndex, data & 7);
		EXPECT_EQ(fi.symbolType(), Type::Model2);
		EXPECT_FALSE(fi.mirrored);
		EXPECT_EQ(fi.sourceIndex, 0);

		// only the second copy is read without error
		fi = FormatInformation::DecodeQR(word ^ 1, WithDarkModule(word));
		EXPECT_EQ(fi.distance, 0);
		// Distance 0 beats distance 1, so the second copy wins here. When both copies were equally
		// good above, the first was kept.
		EXPECT_EQ(fi.sourceIndex, 1);
		EXPECT_EQ(fi.payload, data);
	}
}

TEST(QRFormatInformationTest, DecodeQRWithBitErrors)
{
	const uint32_t data = 0b01101; // level L, mask 5
	const uint32_t word = FormatInformation::QRFormatCodeword(data) ^ FORMAT_INFO_MASK_QR;

	auto fi = FormatInformation::DecodeQR(word ^ 0b100000000000100, WithDarkModule(word ^ 0b11));
	EXPECT_EQ(fi.distance, 2);
	EXPECT_TRUE(fi.isUsable());
	EXPECT_EQ(fi.payload, data);
	EXPECT_EQ(fi.level, ErrorCorrectionLevel::Low);
	EXPECT_EQ(fi.dataMaskIndex, 5);

	// three wrong bits in both copies
	fi = FormatInformation::DecodeQR(word ^ 0b000010000000011, WithDarkModule(word ^ 0b000010000000011));
	EXPECT_EQ(fi.distance, 3);
	EXPECT_EQ(fi.payload, data);

	// four wrong bits in both copies: beyond what the code can correct
	fi = FormatInformation::DecodeQR(word ^ 0b10001010010000, WithDarkModule(word ^ 0b10001010010000));
	// Distinct codewords differ in at least seven bits, so three errors still leave the right one
	// nearest. With four, another word may be as near, so changing this error pattern can change
	// the result.
	EXPECT_GT(fi.distance, 3);
	EXPECT_FALSE(fi.isUsable());

	EXPECT_FALSE(FormatInformation().isUsable());
	EXPECT_EQ(FormatInformation().level, ErrorCorrectionLevel::NoLevel);
}

TEST(QRFormatInformationTest, DecodeQRMasksAndMirroring)
{
	const uint32_t data = 0b11010; // level Q, mask 2
	const uint32_t codeword = FormatInformation::QRFormatCodeword(data);

	auto model1 = FormatInformation::DecodeQR(codeword ^ FORMAT_INFO_MASK_QR_MODEL1,
											  WithDarkModule(codeword ^ FORMAT_INFO_MASK_QR_MODEL1));
	EXPECT_EQ(model1.distance, 0);
	EXPECT_EQ(model1.symbolType(), Type::Model1);
	EXPECT_EQ(model1.level, ErrorCorrectionLevel::Quartile);
	EXPECT_EQ(model1.dataMaskIndex, 2);

	auto unmasked = FormatInformation::DecodeQR(codeword, WithDarkModule(codeword));
	EXPECT_EQ(unmasked.distance, 0);
	// The mask that matched is reported, and it also decides the model: only the Model 1 mask
	// gives Model1, while an unmasked word counts as Model 2.
	EXPECT_EQ(unmasked.xorMask, 0u);
	EXPECT_EQ(unmasked.symbolType(), Type::Model2);
	EXPECT_EQ(unmasked.payload, data);

	// A mirrored symbol is read transposed: both copies come out in reverse bit order and the dark module
	// of the second copy lands next to bit 7 instead of bit 8.
	const uint32_t word = codeword ^ FORMAT_INFO_MASK_QR;
	const uint32_t reversed = Reverse(word, 15);
	auto mirrored = FormatInformation::DecodeQR(reversed, 0xFFFF);
	EXPECT_TRUE(mirrored.mirrored);
	// Source indexes 0 and 1 are the two copies read normally, 2 and 3 the same copies read
	// mirrored.
	EXPECT_EQ(mirrored.sourceIndex, 2);
	EXPECT_EQ(mirrored.payload, data);

	// The upper eight bits move up by one to free bit 7 for the dark module. WithDarkModule
	// instead splits the word into seven and eight bits around bit 8.
	const uint32_t reversed2 = ((reversed >> 7) << 8) | (1 << 7) | (reversed & 0x7F);
	mirrored = FormatInformation::DecodeQR(0x7FFF, reversed2);
	EXPECT_TRUE(mirrored.mirrored);
	EXPECT_EQ(mirrored.sourceIndex, 3);
	EXPECT_EQ(mirrored.distance, 0);
	EXPECT_EQ(mirrored.payload, data);
}

TEST(QRFormatInformationTest, DecodeMQR)
{
	constexpr int VERSION[] = {1, 2, 2, 3, 3, 4, 4, 4};
	for (uint32_t data = 0; data < 32; ++data) {
		SCOPED_TRACE(data);
		const uint32_t word = FormatInformation::QRFormatCodeword(data) ^ FORMAT_INFO_MASK_MICRO;
		auto fi = FormatInformation::DecodeMQR(word ^ 0b1000000001);
		EXPECT_EQ(fi.distance, 2);
		EXPECT_EQ(fi.symbolType(), Type::Micro);
		// The upper three bits are the symbol number and the lower two the mask: 0b10110 is number
		// 5, so M4 level L, with mask 2.
		EXPECT_EQ(fi.formatVersion, VERSION[data >> 2]);
		EXPECT_EQ(fi.level, ECLevelFromBits(data >> 2, true));
		EXPECT_EQ(fi.dataMaskIndex, data & 3);
		EXPECT_FALSE(fi.mirrored);

		// Micro QR has one copy and no dark module, so mirroring is a plain reversal of 15 bits.
		fi = FormatInformation::DecodeMQR(Reverse(word, 15));
		EXPECT_EQ(fi.distance, 0);
		EXPECT_TRUE(fi.mirrored);
		EXPECT_EQ(fi.payload, data);
	}
	// symbol number 0 is M1, whose only level stands for error detection
	auto m1 = FormatInformation::DecodeMQR(FormatInformation::QRFormatCodeword(0b00011) ^ FORMAT_INFO_MASK_MICRO);
	EXPECT_EQ(m1.formatVersion, 1);
	EXPECT_EQ(m1.level, ErrorCorrectionLevel::Low);
	EXPECT_EQ(m1.dataMaskIndex, 3);
}

TEST(QRFormatInformationTest, DecodeRMQR)
{
	for (uint32_t data = 0; data < 64; ++data) {
		SCOPED_TRACE(data);
		const uint32_t codeword = FormatInformation::RMQRFormatCodeword(data);
		const uint32_t word1 = codeword ^ FORMAT_INFO_MASK_RMQR;
		const uint32_t word2 = codeword ^ FORMAT_INFO_MASK_RMQR_SUB;

		auto fi = FormatInformation::DecodeRMQR(word1, 0); // a zero second word is skipped
		EXPECT_EQ(fi.distance, 0);
		EXPECT_EQ(fi.symbolType(), Type::rMQR);
		EXPECT_EQ(fi.payload, data);
		// The low five bits hold the version less one, giving 1 to 32, and bit 5 selects level H
		// over M. No mask bits are stored, as the mask index is fixed at 4.
		EXPECT_EQ(fi.formatVersion, (data & 0x1F) + 1);
		EXPECT_EQ(fi.level, (data & 0x20) ? ErrorCorrectionLevel::High : ErrorCorrectionLevel::Medium);
		EXPECT_EQ(fi.dataMaskIndex, 4);
		EXPECT_FALSE(fi.mirrored);

		// first copy damaged beyond repair, second copy with three wrong bits
		fi = FormatInformation::DecodeRMQR(word1 ^ 0x3F000, word2 ^ 0x10101);
		// 0x3F000 flips the top six of 18 bits, while 0x10101 flips bits 16, 8 and 0, so the
		// second copy is the nearer one.
		EXPECT_EQ(fi.distance, 3);
		EXPECT_EQ(fi.sourceIndex, 1);
		EXPECT_EQ(fi.xorMask, FORMAT_INFO_MASK_RMQR_SUB);
		EXPECT_EQ(fi.payload, data);
	}
}

TEST(QRFormatInformationTest, CodecModes)
{
	EXPECT_EQ(CodecModeForBits(1, Type::Model2), CodecMode::Numeric);
	EXPECT_EQ(CodecModeForBits(13, Type::Model1), CodecMode::Hanzi);
	EXPECT_EQ(CodecModeForBits(3, Type::Micro), CodecMode::Kanji);
	EXPECT_EQ(CodecModeForBits(0, Type::Micro), CodecMode::Numeric);
	EXPECT_EQ(CodecModeForBits(7, Type::rMQR), CodecMode::Eci);
	EXPECT_EQ(CodecModeForBits(3, Type::rMQR), CodecMode::Byte);

	for (int bits : {6, 10, 11, 12, 14, 15, -1, 16}) {
		try {
			CodecModeForBits(bits, Type::Model2);
			// FAIL returns from the whole test, so the checks further down do not run once a value
			// is wrongly accepted.
			FAIL() << bits;
		} catch (const Error& e) {
			EXPECT_EQ(e.kind(), Error::Format);
			EXPECT_EQ(e.message(), "Invalid codec mode");
			// The location is the source position of the throw, so moving that statement within
			// its file means updating this string.
			EXPECT_EQ(e.location(), "QRCodecMode.cpp:36");
		}
	}
	EXPECT_THROW(CodecModeForBits(4, Type::Micro), Error);
	EXPECT_THROW(CodecModeForBits(8, Type::rMQR), Error);

	// The count field widens at versions 10 and 27, so these versions sit right at the steps.
	const auto& v9 = *Version::Model2(9);
	const auto& v10 = *Version::Model2(10);
	const auto& v27 = *Version::Model2(27);
	EXPECT_EQ(CharacterCountBits(CodecMode::Numeric, v9), 10);
	EXPECT_EQ(CharacterCountBits(CodecMode::Byte, v10), 16);
	EXPECT_EQ(CharacterCountBits(CodecMode::Kanji, v27), 12);
	EXPECT_EQ(CharacterCountBits(CodecMode::Alphanumeric, *Version::Model1(14)), 11);
	EXPECT_EQ(CharacterCountBits(CodecMode::Eci, v27), 0);
	EXPECT_EQ(CharacterCountBits(CodecMode::Numeric, *Version::Micro(1)), 3);
	EXPECT_EQ(CharacterCountBits(CodecMode::Byte, *Version::Micro(4)), 5);
	EXPECT_EQ(CharacterCountBits(CodecMode::Hanzi, *Version::Micro(3)), 3);
	EXPECT_EQ(CharacterCountBits(CodecMode::Numeric, *Version::rMQR(27)), 9);
	EXPECT_EQ(CharacterCountBits(CodecMode::Kanji, *Version::rMQR(1)), 2);
	EXPECT_EQ(CharacterCountBits(CodecMode::Hanzi, *Version::rMQR(32)), 0);

	EXPECT_EQ(CodecModeBitsLength(*Version::Micro(1)), 0);
	EXPECT_EQ(CodecModeBitsLength(*Version::Micro(4)), 3);
	EXPECT_EQ(CodecModeBitsLength(*Version::rMQR(4)), 3);
	EXPECT_EQ(CodecModeBitsLength(v9), 4);
	// The Micro QR terminator grows by two bits per version, from 3 in M1 to 9 in M4.
	EXPECT_EQ(TerminatorBitsLength(*Version::Micro(1)), 3);
	EXPECT_EQ(TerminatorBitsLength(*Version::Micro(4)), 9);
	EXPECT_EQ(TerminatorBitsLength(*Version::rMQR(1)), 3);
	EXPECT_EQ(TerminatorBitsLength(v9), 4);
}
