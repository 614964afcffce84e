/*
 * Turns a text into a finished QR Code Model 2 module matrix. Encode, the one function visible
 * outside, picks a single mode for the whole text and writes header and data bits to separate
 * arrays; only then does it settle the version, because the width of the character count that goes
 * between them depends on it. The joined bits are padded to the exact data capacity, split into
 * Reed-Solomon blocks, interleaved and drawn under a mask. The helpers share no state beyond the
 * arrays and the matrix passed to them, and they reject input by throwing std::invalid_argument.
 */
#include "qrcode/QREncoder.h"

#include "BitArray.h"
#include "ECI.h"
#include "GenericGF.h"
#include "ReedSolomonEncoder.h"
#include "TextEncoder.h"
#include "qrcode/QRMaskUtil.h"
#include "qrcode/QRMatrixUtil.h"
#include "qrcode/QRVersion.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace Symbra::QRCode {

namespace {

// Value of a character in the 45-character alphanumeric table, -1 when it has
// none.
int AlphanumericCode(wchar_t c)
{
	// The position in the table is the code: '0' is 0, 'A' is 10, ':' is 44. The search stops at
	// 45 so that the terminating NUL never matches.
	static constexpr char TABLE[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ $%*+-./:";
	if (static_cast<uint32_t>(c) >= 96) return -1; // wchar_t may be signed or unsigned
	for (int i = 0; i < 45; ++i)
		if (TABLE[i] == c) return i;
	return -1;
}

// Every pair of bytes starts with a Shift_JIS lead byte of the double-byte
// Kanji ranges.
bool IsOnlyDoubleByteKanji(const std::string& bytes)
{
	// An odd size means that a single-byte character is mixed in. An empty string passes.
	if (bytes.size() % 2 != 0) return false;
	for (size_t i = 0; i < bytes.size(); i += 2) {
		int b = static_cast<unsigned char>(bytes[i]);
		// Half-width katakana (0xA1 to 0xDF) are single bytes and fall in the gap between the two
		// ranges. Trail bytes are not looked at here; AppendKanjiBytes checks the whole 16-bit
		// value.
		if ((b < 0x81 || b > 0x9F) && (b < 0xE0 || b > 0xEB)) return false;
	}
	return true;
}

// Kanji is tried first and only for Shift_JIS. Otherwise the narrowest mode that holds every
// character wins, and one character outside the alphanumeric table is enough for Byte: "123" is
// Numeric, "12A" Alphanumeric, "12a" Byte. Empty text in other encodings ends as Byte.
CodecMode ChooseMode(const std::wstring& content, CharacterSet encoding)
{
	if (encoding == CharacterSet::Shift_JIS && IsOnlyDoubleByteKanji(TextEncoder::FromUnicode(content, encoding)))
		return CodecMode::Kanji;
	bool hasNumeric = false;
	bool hasAlphanumeric = false;
	for (wchar_t c : content) {
		// Digits are also in the alphanumeric table, so they must be tested first or Numeric would
		// never be chosen.
		if (c >= L'0' && c <= L'9')
			hasNumeric = true;
		else if (AlphanumericCode(c) != -1)
			hasAlphanumeric = true;
		else
			return CodecMode::Byte;
	}
	if (hasAlphanumeric) return CodecMode::Alphanumeric;
	if (hasNumeric) return CodecMode::Numeric;
	return CodecMode::Byte;
}

// The leading bits of the designator tell its length: 0 for 8 bits, 10 for 16, 110 for 24. The
// limits keep the value clear of that prefix; 899 (0x383), for example, is written as 0x8383.
void AppendECI(int eci, BitArray& bits)
{
	bits.appendBits(static_cast<int>(CodecMode::Eci), 4);
	if (eci < 128)
		bits.appendBits(eci, 8);
	else if (eci < 16384)
		bits.appendBits(eci | 0x8000, 16);
	else
		bits.appendBits(eci | 0xC00000, 24);
}

// Three digits take 10 bits, a remaining pair 7 and a single digit 4. "12345" becomes 123 in 10
// bits and 45 in 7. The content must be digits only, as ChooseMode ensures; nothing is checked
// here.
void AppendNumericBytes(const std::wstring& content, BitArray& bits)
{
	const size_t length = content.size();
	size_t i = 0;
	while (i < length) {
		int num1 = content[i] - L'0';
		if (i + 2 < length) {
			int num2 = content[i + 1] - L'0';
			int num3 = content[i + 2] - L'0';
			bits.appendBits(num1 * 100 + num2 * 10 + num3, 10);
			i += 3;
		} else if (i + 1 < length) {
			int num2 = content[i + 1] - L'0';
			bits.appendBits(num1 * 10 + num2, 7);
			i += 2;
		} else {
			bits.appendBits(num1, 4);
			i++;
		}
	}
}

// A pair is written as one base-45 number, at most 44 * 45 + 44 = 2024, which fits 11 bits. "AB"
// gives 10 * 45 + 11 = 461; an unpaired last character takes 6 bits.
void AppendAlphanumericBytes(const std::wstring& content, BitArray& bits)
{
	const size_t length = content.size();
	for (size_t i = 0; i < length; i += 2) {
		int code1 = AlphanumericCode(content[i]);
		if (code1 == -1) throw std::invalid_argument("Unexpected contents");
		if (i + 1 < length) {
			int code2 = AlphanumericCode(content[i + 1]);
			if (code2 == -1) throw std::invalid_argument("Unexpected contents");
			bits.appendBits(code1 * 45 + code2, 11);
		} else {
			bits.appendBits(code1, 6);
		}
	}
}

void Append8BitBytes(const std::wstring& content, CharacterSet encoding, BitArray& bits)
{
	// The cast keeps bytes from 0x80 up in the range 128 to 255 where char is signed.
	for (char b : TextEncoder::FromUnicode(content, encoding)) bits.appendBits(static_cast<unsigned char>(b), 8);
}

void AppendKanjiBytes(const std::wstring& content, BitArray& bits)
{
	const std::string bytes = TextEncoder::FromUnicode(content, CharacterSet::Shift_JIS);
	if (bytes.size() % 2 != 0) throw std::invalid_argument("Kanji byte size not even");
	for (size_t i = 0; i < bytes.size(); i += 2) {
		// The two ranges are shifted so that their high bytes join up: 0x9F becomes 0x1E and 0xE0
		// becomes 0x1F.
		int code = (static_cast<unsigned char>(bytes[i]) << 8) | static_cast<unsigned char>(bytes[i + 1]);
		int subtracted = -1;
		if (code >= 0x8140 && code <= 0x9FFC)
			subtracted = code - 0x8140;
		else if (code >= 0xE040 && code <= 0xEBBF)
			subtracted = code - 0xC140;
		if (subtracted == -1) throw std::invalid_argument("Invalid byte sequence");
		// Trail bytes span fewer than 0xC0 values, so the pair packs into 13 bits. 0x935F gives
		// 0x121F, then 0x12 * 0xC0 + 0x1F = 3487; the largest code, 0xEBBF, gives 8191, the 13-bit
		// maximum.
		bits.appendBits((subtracted >> 8) * 0xC0 + (subtracted & 0xFF), 13);
	}
}

void AppendBytes(const std::wstring& content, CodecMode mode, CharacterSet encoding, BitArray& bits)
{
	switch (mode) {
	case CodecMode::Numeric:
		AppendNumericBytes(content, bits);
		break;
	case CodecMode::Alphanumeric:
		AppendAlphanumericBytes(content, bits);
		break;
	case CodecMode::Byte:
		Append8BitBytes(content, encoding, bits);
		break;
	case CodecMode::Kanji:
		AppendKanjiBytes(content, bits);
		break;
	default:
		throw std::invalid_argument("Invalid mode: " + std::to_string(static_cast<int>(mode)));
	}
}

// What the check bytes leave of the symbol. Version 5 at level Q has 134 codewords and 4 blocks
// with 18 check bytes each, which leaves 62.
int NumDataBytes(const Version& version, ErrorCorrectionLevel ecLevel)
{
	const ECBlocks& ecBlocks = version.ecBlocksForLevel(ecLevel);
	return version.totalCodewordCount() - ecBlocks.ecCodewordsPerBlock * ecBlocks.numBlocks();
}

bool WillFit(int numInputBits, const Version& version, ErrorCorrectionLevel ecLevel)
{
	// Rounds up to whole bytes: 41 bits need 6. The terminator is not counted because
	// TerminateBits shortens it when space runs out.
	return NumDataBytes(version, ecLevel) >= (numInputBits + 7) / 8;
}

const Version& ChooseVersion(int numInputBits, ErrorCorrectionLevel ecLevel)
{
	for (int versionNum = 1; versionNum <= 40; versionNum++) {
		const Version* version = Version::Model2(versionNum);
		if (WillFit(numInputBits, *version, ecLevel)) return *version;
	}
	throw std::invalid_argument("Data too big");
}

int CalculateBitsNeeded(CodecMode mode, const BitArray& headerBits, const BitArray& dataBits, const Version& version)
{
	return headerBits.size() + CharacterCountBits(mode, version) + dataBits.size();
}

const Version& RecommendVersion(ErrorCorrectionLevel ecLevel, CodecMode mode, const BitArray& headerBits,
								const BitArray& dataBits)
{
	// The length of the character count depends on the version, so estimate with
	// version 1 first and then choose again with the length of the version found.
	const Version& provisional =
		ChooseVersion(CalculateBitsNeeded(mode, headerBits, dataBits, *Version::Model2(1)), ecLevel);
	return ChooseVersion(CalculateBitsNeeded(mode, headerBits, dataBits, provisional), ecLevel);
}

// Fills the bits to exactly numDataBytes: up to four zero bits as terminator, zeros to the byte
// boundary, then alternating pad bytes. With 19 data bytes, 41 bits grow to 45, then 48, and 13
// pad bytes follow, starting and ending with 0xEC.
void TerminateBits(int numDataBytes, BitArray& bits)
{
	const int capacity = numDataBytes * 8;
	if (bits.size() > capacity)
		throw std::invalid_argument("data bits cannot fit in the QR Code" + std::to_string(bits.size()) + " > " +
									std::to_string(capacity));
	for (int i = 0; i < 4 && bits.size() < capacity; ++i) bits.appendBit(false);
	int numBitsInLastByte = bits.size() % 8;
	if (numBitsInLastByte > 0) bits.appendBits(0, 8 - numBitsInLastByte);
	int numPaddingBytes = numDataBytes - bits.size() / 8;
	for (int i = 0; i < numPaddingBytes; ++i) bits.appendBits(i % 2 == 0 ? 0xEC : 0x11, 8);
	if (bits.size() != capacity) throw std::invalid_argument("Bits size does not equal capacity");
}

// Data and check bytes of one block, kept apart because the interleaved stream carries the data of
// all blocks before any check byte.
struct BlockPair {
	ByteArray data;
	std::vector<int> ec;
};

BitArray InterleaveWithECBytes(const BitArray& bits, int numTotalBytes, int numDataBytes, int numRSBlocks)
{
	if (bits.size() != numDataBytes * 8) throw std::invalid_argument("Number of bits and data bytes does not match");

	// Blocks of the second group hold one more data byte; all blocks have the
	// same number of check bytes.
	const int numRsBlocksInGroup2 = numTotalBytes % numRSBlocks;
	// For 134 total and 62 data bytes in 4 blocks, 134 % 4 puts two blocks in each group: 15 data
	// bytes in the first group, 16 in the second, and 33 - 15 = 18 check bytes everywhere.
	const int numRsBlocksInGroup1 = numRSBlocks - numRsBlocksInGroup2;
	const int numTotalBytesInGroup1 = numTotalBytes / numRSBlocks;
	const int numTotalBytesInGroup2 = numTotalBytesInGroup1 + 1;
	const int numDataBytesInGroup1 = numDataBytes / numRSBlocks;
	const int numDataBytesInGroup2 = numDataBytesInGroup1 + 1;
	const int numEcBytesPerBlock = numTotalBytesInGroup1 - numDataBytesInGroup1;
	if (numRsBlocksInGroup1 * numTotalBytesInGroup1 + numRsBlocksInGroup2 * numTotalBytesInGroup2 != numTotalBytes)
		throw std::invalid_argument("Total bytes mismatch");

	ReedSolomonEncoder rsEncoder(GenericGF::QRCodeField256());
	std::vector<BlockPair> blocks;
	blocks.reserve(numRSBlocks);
	int dataBytesOffset = 0;
	size_t maxNumDataBytes = 0;
	size_t maxNumEcBytes = 0;
	for (int i = 0; i < numRSBlocks; ++i) {
		const int numDataBytesInBlock = i < numRsBlocksInGroup1 ? numDataBytesInGroup1 : numDataBytesInGroup2;
		BlockPair block;
		block.data = bits.toBytes(8 * dataBytesOffset, numDataBytesInBlock);
		std::vector<int> message(block.data.begin(), block.data.end());
		// Makes room behind the data for the check bytes, which are then taken from the tail.
		message.resize(numDataBytesInBlock + numEcBytesPerBlock);
		rsEncoder.encode(message, numEcBytesPerBlock);
		block.ec.assign(message.begin() + numDataBytesInBlock, message.end());
		maxNumDataBytes = std::max(maxNumDataBytes, block.data.size());
		maxNumEcBytes = std::max(maxNumEcBytes, block.ec.size());
		dataBytesOffset += numDataBytesInBlock;
		blocks.push_back(std::move(block));
	}
	if (dataBytesOffset != numDataBytes) throw std::invalid_argument("Data bytes does not match offset");

	BitArray result;
	result.reserve(numTotalBytes * 8);
	// Takes byte 0 of each block, then byte 1, and so on. Blocks of the first group have run out
	// in the last round, hence the size test.
	for (size_t i = 0; i < maxNumDataBytes; ++i)
		for (const auto& block : blocks)
			if (i < block.data.size()) result.appendBits(block.data[i], 8);
	for (size_t i = 0; i < maxNumEcBytes; ++i)
		for (const auto& block : blocks)
			if (i < block.ec.size()) result.appendBits(block.ec[i], 8);
	if (result.size() != numTotalBytes * 8)
		throw std::invalid_argument("Interleaving error: " + std::to_string(numTotalBytes) + " and " +
									std::to_string(result.sizeInBytes()) + " differ.");
	return result;
}

int ChooseMaskPattern(const BitArray& bits, ErrorCorrectionLevel ecLevel, const Version& version, TritMatrix& matrix)
{
	int minPenalty = INT_MAX;
	int bestMaskPattern = -1;
	for (int maskPattern = 0; maskPattern < 8; maskPattern++) {
		BuildMatrix(bits, ecLevel, version, maskPattern, matrix);
		int penalty = MaskUtil::CalculateMaskPenalty(matrix);
		// The strict comparison keeps the lowest mask number on a tie.
		if (penalty < minPenalty) {
			minPenalty = penalty;
			bestMaskPattern = maskPattern;
		}
	}
	return bestMaskPattern;
}

} // namespace

EncodedSymbol Encode(const std::wstring& content, ErrorCorrectionLevel ecLevel, CharacterSet encoding,
					 int versionNumber, bool useGs1Format, int maskPattern)
{
	// The level indexes the block tables; anything but the four real levels would
	// read past them.
	if (ecLevel != ErrorCorrectionLevel::Low && ecLevel != ErrorCorrectionLevel::Medium &&
		ecLevel != ErrorCorrectionLevel::Quartile && ecLevel != ErrorCorrectionLevel::High)
		throw std::invalid_argument("Invalid error correction level");

	const CodecMode mode = ChooseMode(content, encoding);

	BitArray headerBits;
	// Only byte mode depends on the character set, so the other modes carry no ECI.
	if (mode == CodecMode::Byte && encoding != CharacterSet::Unknown) {
		int eci = ToInt(ToECI(encoding));
		if (eci >= 0 && eci <= 999999) AppendECI(eci, headerBits);
	}
	if (useGs1Format) headerBits.appendBits(static_cast<int>(CodecMode::Fnc1FirstPosition), 4);
	// The mode indicator must come last in the header, as the character count follows it directly.
	headerBits.appendBits(static_cast<int>(mode), 4);

	BitArray dataBits;
	AppendBytes(content, mode, encoding == CharacterSet::Unknown ? CharacterSet::ISO8859_1 : encoding, dataBits);

	const Version* version = versionNumber > 0 ? Version::Model2(versionNumber) : nullptr;
	if (version) {
		if (!WillFit(CalculateBitsNeeded(mode, headerBits, dataBits, *version), *version, ecLevel))
			throw std::invalid_argument("Data too big for requested version");
	} else {
		version = &RecommendVersion(ecLevel, mode, headerBits, dataBits);
	}

	BitArray headerAndDataBits;
	headerAndDataBits.appendBitArray(headerBits);
	// Byte mode counts encoded bytes, not characters: "é" in UTF-8 counts as 2. The other modes
	// count characters.
	const int numLetters = mode == CodecMode::Byte ? dataBits.size() / 8 : static_cast<int>(content.size());
	const int countBits = CharacterCountBits(mode, *version);
	if (numLetters >= (1 << countBits))
		throw std::invalid_argument(std::to_string(numLetters) + " is bigger than " +
									std::to_string((1 << countBits) - 1));
	headerAndDataBits.appendBits(numLetters, countBits);
	headerAndDataBits.appendBitArray(dataBits);

	const ECBlocks& ecBlocks = version->ecBlocksForLevel(ecLevel);
	const int numDataBytes = NumDataBytes(*version, ecLevel);
	TerminateBits(numDataBytes, headerAndDataBits);

	BitArray finalBits =
		InterleaveWithECBytes(headerAndDataBits, version->totalCodewordCount(), numDataBytes, ecBlocks.numBlocks());

	TritMatrix matrix(version->dimension(), version->dimension(), Trit::Unset);
	if (maskPattern == -1) maskPattern = ChooseMaskPattern(finalBits, ecLevel, *version, matrix);
	// Needed even after ChooseMaskPattern, which leaves the matrix drawn with the last mask tried,
	// not the best one.
	BuildMatrix(finalBits, ecLevel, *version, maskPattern, matrix);

	EncodedSymbol symbol;
	symbol.level = ecLevel;
	symbol.mode = mode;
	symbol.version = version;
	symbol.maskIndex = maskPattern;
	symbol.modules = ToBitMatrix(matrix, Trit::On);
	return symbol;
}

} // namespace Symbra::QRCode
