#include "qrcode/QRDecoder.h"

#include "BitMatrix.h"
#include "BitSource.h"
#include "CharacterSet.h"
#include "ECI.h"
#include "Error.h"
#include "GenericGF.h"
#include "ReedSolomonDecoder.h"
#include "SBAlgorithms.h"
#include "qrcode/QRBitMatrixParser.h"
#include "qrcode/QRCodecMode.h"
#include "qrcode/QRDataBlock.h"
#include "qrcode/QRFormatInformation.h"
#include "qrcode/QRVersion.h"

#include <algorithm>
#include <bit>
#include <iterator>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace Symbra::QRCode {

namespace {

// The errors of this decoder carry fixed line numbers as their location, so that error reports (which
// show the location) stay the same from one build to the next whatever the layout of this file.
Error DecoderError(Error::Kind kind, int line, std::string message = {})
{
	return Error(__FILE__, line, kind, std::move(message));
}

enum ErrorLine : int {
	LINE_INVALID_ECI = 197,
	LINE_FNC1_SECOND_POSITION = 261,
	LINE_INVALID_AIM_APP_INDICATOR = 269,
	LINE_MODEL1_ECI = 281,
	LINE_HANZI_SUBSET = 289,
	LINE_INVALID_CODEC_MODE = 303,
	LINE_TRUNCATED = 310,
	LINE_INVALID_SIZE = 325,
	LINE_INVALID_FORMAT_INFO = 329,
	LINE_INVALID_VERSION = 333,
	LINE_READ_CODEWORDS = 340,
	LINE_DATA_BLOCKS = 345,
	LINE_CHECKSUM = 361,
};

// See ISO 18004:2006, 6.4.4 Table 5
constexpr char ALPHANUMERIC_CHARS[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ $%*+-./:";

char ToAlphaNumericChar(int value)
{
	if (value < 0 || value >= static_cast<int>(std::size(ALPHANUMERIC_CHARS)) - 1)
		throw std::out_of_range("ToAlphaNumericChar: out of range");
	return ALPHANUMERIC_CHARS[value];
}

void DecodeHanziSegment(BitSource& bits, int count, Content& result)
{
	// Each character is a 13-bit value, mapped to the two bytes of a GB 2312 code.
	result.switchEncoding(CharacterSet::GB18030);
	result.reserve(2 * count);

	while (count > 0) {
		const int twoBytes = bits.readBits(13);
		int assembledTwoBytes = ((twoBytes / 0x060) << 8) | (twoBytes % 0x060);
		if (assembledTwoBytes < 0x00A00) {
			// In the 0xA1A1 to 0xAAFE range
			assembledTwoBytes += 0x0A1A1;
		} else {
			// In the 0xB0A1 to 0xFAFE range
			assembledTwoBytes += 0x0A6A1;
		}
		result.push_back(static_cast<uint8_t>((assembledTwoBytes >> 8) & 0xFF));
		result.push_back(static_cast<uint8_t>(assembledTwoBytes & 0xFF));
		count--;
	}
}

void DecodeKanjiSegment(BitSource& bits, int count, Content& result)
{
	// Each character is a 13-bit value, mapped to the two bytes of a Shift_JIS code.
	result.switchEncoding(CharacterSet::Shift_JIS);
	result.reserve(2 * count);

	while (count > 0) {
		const int twoBytes = bits.readBits(13);
		int assembledTwoBytes = ((twoBytes / 0x0C0) << 8) | (twoBytes % 0x0C0);
		if (assembledTwoBytes < 0x01F00) {
			// In the 0x8140 to 0x9FFC range
			assembledTwoBytes += 0x08140;
		} else {
			// In the 0xE040 to 0xEBBF range
			assembledTwoBytes += 0x0C140;
		}
		result.push_back(static_cast<uint8_t>(assembledTwoBytes >> 8));
		result.push_back(static_cast<uint8_t>(assembledTwoBytes));
		count--;
	}
}

void DecodeByteSegment(BitSource& bits, int count, Content& result)
{
	// The character set of the bytes is guessed later from all bytes without an ECI.
	result.switchEncoding(CharacterSet::Unknown);
	for (int i = 0; i < count; i++) result.push_back(static_cast<uint8_t>(bits.readBits(8)));
}

void DecodeAlphanumericSegment(BitSource& bits, int count, Content& result)
{
	// Read two characters at a time
	std::string buffer;
	while (count > 1) {
		const int nextTwoCharsBits = bits.readBits(11);
		buffer += ToAlphaNumericChar(nextTwoCharsBits / 45);
		buffer += ToAlphaNumericChar(nextTwoCharsBits % 45);
		count -= 2;
	}
	if (count == 1) {
		// special case: one character left
		buffer += ToAlphaNumericChar(bits.readBits(6));
	}
	// In alphanumeric mode after an FNC1, "%" encodes the GS separator and "%%" a literal percent sign.
	if (result.identifier.aiKind != AiKind::None) {
		for (size_t i = 0; i < buffer.length(); i++) {
			if (buffer[i] == '%') {
				if (i < buffer.length() - 1 && buffer[i + 1] == '%') {
					// %% is rendered as %
					buffer.erase(i + 1, 1);
				} else {
					// In alpha mode, % should be converted to FNC1 separator 0x1D
					buffer[i] = static_cast<char>(0x1D);
				}
			}
		}
	}

	result.switchEncoding(CharacterSet::ISO8859_1);
	result.append(buffer);
}

void DecodeNumericSegment(BitSource& bits, int count, Content& result)
{
	result.switchEncoding(CharacterSet::ISO8859_1);
	result.reserve(count);

	// Groups of three digits in 10 bits, a remainder of two digits in 7 bits or of one digit in 4 bits.
	// A group whose value has too many digits makes ToString throw "Invalid value".
	while (count) {
		const int n = std::min(count, 3);
		const int nDigits = bits.readBits(1 + 3 * n);
		result.append(Symbra::ToString(nDigits, n));
		count -= n;
	}
}

ECI ParseECIValue(BitSource& bits)
{
	const int firstByte = bits.readBits(8);
	int value = -1;
	if ((firstByte & 0x80) == 0) {
		// just one byte
		value = firstByte & 0x7F;
	} else if ((firstByte & 0xC0) == 0x80) {
		// two bytes
		const int secondByte = bits.readBits(8);
		value = ((firstByte & 0x3F) << 8) | secondByte;
	} else if ((firstByte & 0xE0) == 0xC0) {
		// three bytes
		const int secondThirdBytes = bits.readBits(16);
		value = ((firstByte & 0x1F) << 16) | secondThirdBytes;
	}
	// ECI numbers have at most six decimal digits.
	if (value < 0 || value > 999999)
		throw DecoderError(Error::Format, LINE_INVALID_ECI, "ParseECIValue: invalid value");
	return static_cast<ECI>(value);
}

} // namespace

bool IsEndOfStream(const BitSource& bits, const Version& version)
{
	const int bitsRequired = TerminatorBitsLength(version);
	const int bitsAvailable = std::min(bits.available(), bitsRequired);
	return bitsAvailable == 0 || bits.peakBits(bitsAvailable) == 0;
}

DecoderResult DecodeBitStream(ByteArray&& bytes, const Version& version, ErrorCorrectionLevel ecLevel)
{
	BitSource bits(bytes);
	Content result;
	Error error;
	result.identifier = {'Q', version.isModel1() ? '0' : '1', 1}; // ]Q2, ]Q4 and ]Q6 with ECI
	SequenceInfo structuredAppend;
	const int modeBitLength = CodecModeBitsLength(version);

	try {
		// Model 1 symbols start with 4 bits that carry no data.
		if (version.isModel1()) bits.readBits(4);

		while (!IsEndOfStream(bits, version)) {
			CodecMode mode;
			if (modeBitLength == 0)
				mode = CodecMode::Numeric; // MicroQRCode version 1 is always numeric and modeBitLength is 0
			else
				mode = CodecModeForBits(bits.readBits(modeBitLength), version.symbolType());

			switch (mode) {
			case CodecMode::Fnc1FirstPosition:
				// The content is GS1 element strings.
				result.identifier.modifier = '3';
				result.identifier.aiKind = AiKind::GS1;
				break;
			case CodecMode::Fnc1SecondPosition:
				if (!result.empty())
					throw DecoderError(Error::Format, LINE_FNC1_SECOND_POSITION,
									   "AIM Application Indicator (FNC1 in second position) at illegal position");
				result.identifier.modifier = '5';
				result.identifier.aiKind = AiKind::AppIndicator;
				// The application indicator is a two-digit number or a single letter.
				if (int appInd = bits.readBits(8); appInd < 100) // "00-99"
					result.append(Symbra::ToString(appInd, 2));
				else if ((appInd >= 165 && appInd <= 190) || (appInd >= 197 && appInd <= 222)) // "A-Z" or "a-z"
					result.push_back(static_cast<uint8_t>(appInd - 100));
				else
					throw DecoderError(Error::Format, LINE_INVALID_AIM_APP_INDICATOR,
									   "Invalid AIM Application Indicator");
				break;
			case CodecMode::StructuredAppend: {
				// 4 bits of symbol index, 4 bits of symbol count - 1 and 8 bits of parity data, which identifies
				// the sequence; a truncated header leaves the sequence information untouched.
				const int index = bits.readBits(4);
				const int count = bits.readBits(4) + 1;
				const int parity = bits.readBits(8);
				structuredAppend = {index, count, std::to_string(parity)};
				break;
			}
			case CodecMode::Eci:
				if (version.isModel1())
					throw DecoderError(Error::Format, LINE_MODEL1_ECI, "QRCode Model 1 does not support ECI");
				// Count doesn't apply to ECI
				result.switchEncoding(ParseECIValue(bits), true);
				break;
			case CodecMode::Hanzi: {
				// First handle Hanzi mode which does not start with character count
				// chinese mode contains a sub set indicator right after mode indicator
				constexpr int GB2312_SUBSET = 1;
				if (bits.readBits(4) != GB2312_SUBSET)
					throw DecoderError(Error::Format, LINE_HANZI_SUBSET, "Unsupported HANZI subset");
				const int count = bits.readBits(CharacterCountBits(mode, version));
				DecodeHanziSegment(bits, count, result);
				break;
			}
			case CodecMode::Numeric:
			case CodecMode::Alphanumeric:
			case CodecMode::Byte:
			case CodecMode::Kanji: {
				// "Normal" QR code modes:
				// How many characters will follow, encoded in this mode?
				const int count = bits.readBits(CharacterCountBits(mode, version));
				switch (mode) {
				case CodecMode::Numeric:
					DecodeNumericSegment(bits, count, result);
					break;
				case CodecMode::Alphanumeric:
					DecodeAlphanumericSegment(bits, count, result);
					break;
				case CodecMode::Byte:
					DecodeByteSegment(bits, count, result);
					break;
				default:
					DecodeKanjiSegment(bits, count, result);
					break;
				}
				break;
			}
			default:
				throw DecoderError(Error::Format, LINE_INVALID_CODEC_MODE, "Invalid CodecMode");
			}
		}
	} catch (const Error& e) {
		error = e;
	} catch (const std::out_of_range&) {
		// reading past the end of the data, or an alphanumeric value beyond the table
		error = DecoderError(Error::Format, LINE_TRUNCATED, "Truncated bit stream");
	}

	DecoderResult decoderResult(std::move(result));
	decoderResult.error = std::move(error);
	decoderResult.ecLevelName = ToString(ecLevel);
	decoderResult.symbolVersion = version.versionNumber();
	decoderResult.sequence = std::move(structuredAppend);
	return decoderResult;
}

namespace {

DecoderResult DecodeMatrix(const BitMatrix& bits, const BitMatrix* unreliable, bool wholeContent)
{
	if (!Version::HasValidSize(bits)) return DecoderError(Error::Format, LINE_INVALID_SIZE, "Invalid symbol size");

	const auto formatInfo = ReadFormatInformation(bits);
	if (!formatInfo.isUsable())
		return DecoderError(Error::Format, LINE_INVALID_FORMAT_INFO, "Invalid format information");

	const Version* pversion = ReadVersion(bits, formatInfo.symbolType());
	if (!pversion) return DecoderError(Error::Format, LINE_INVALID_VERSION, "Invalid version");
	const Version& version = *pversion;

	// Read codewords
	const ByteArray codewords = ReadCodewords(bits, version, formatInfo);
	if (codewords.empty()) return DecoderError(Error::Format, LINE_READ_CODEWORDS, "Failed to read codewords");

	// Separate into data blocks
	std::vector<DataBlock> dataBlocks = DataBlock::GetDataBlocks(codewords, version, formatInfo.level);
	if (dataBlocks.empty()) return DecoderError(Error::Format, LINE_DATA_BLOCKS, "Failed to get data blocks");

	// With unreliable modules: the same codewords read with those modules flipped differ from the first reading
	// exactly where a codeword holds such a module, in as many bits as it holds.
	std::vector<DataBlock> flippedBlocks;
	if (unreliable && unreliable->width() == bits.width() && unreliable->height() == bits.height()) {
		BitMatrix flipped = bits.copy();
		for (int y = 0; y < bits.height(); ++y)
			for (int x = 0; x < bits.width(); ++x)
				if (unreliable->get(x, y)) flipped.flip(x, y);
		const ByteArray flippedCodewords = ReadCodewords(flipped, version, formatInfo);
		if (flippedCodewords.size() == codewords.size())
			flippedBlocks = DataBlock::GetDataBlocks(flippedCodewords, version, formatInfo.level);
		if (flippedBlocks.size() != dataBlocks.size()) flippedBlocks.clear();
	}

	// Count total number of data bytes
	int totalBytes = 0;
	for (const auto& dataBlock : dataBlocks) totalBytes += dataBlock.dataCodewordCount;
	ByteArray resultBytes;
	resultBytes.reserve(totalBytes);

	// M1 symbols offer error detection only: their 2 check codewords would "correct" many a damaged symbol
	// into the wrong data, so a block with any error is not repaired.
	const bool detectionOnly = version.isMicro() && version.versionNumber() == 1;

	// Error-correct and copy data blocks together into a stream of bytes; a block that cannot be corrected
	// contributes its uncorrected data codewords.
	Error checksumError;
	std::vector<int> codewordsInts;
	std::vector<int> erasures;
	for (size_t b = 0; b < dataBlocks.size(); ++b) {
		const auto& dataBlock = dataBlocks[b];
		const ByteArray& blockCodewords = dataBlock.blockCodewords;
		const int numDataCodewords = dataBlock.dataCodewordCount;
		codewordsInts.assign(blockCodewords.begin(), blockCodewords.end());
		const int numECCodewords = static_cast<int>(blockCodewords.size()) - numDataCodewords;
		bool valid = ReedSolomonDecode(GenericGF::QRCodeField256(), codewordsInts, numECCodewords);
		if (!valid && !detectionOnly && !flippedBlocks.empty() &&
			flippedBlocks[b].blockCodewords.size() == blockCodewords.size()) {
			// Erase the codewords with the most unreliable modules, keeping a reserve of check codewords: with one
			// left, a reading beyond repair is fitted to some codeword about once in 256 blocks tried; with three,
			// about once in a thousand.
			const ByteArray& other = flippedBlocks[b].blockCodewords;
			erasures.clear();
			for (int bitsAffected = 8; bitsAffected >= 1; --bitsAffected)
				for (size_t i = 0; i < blockCodewords.size() && static_cast<int>(erasures.size()) < numECCodewords - 3;
					 ++i)
					if (std::popcount(static_cast<unsigned>(blockCodewords[i] ^ other[i])) == bitsAffected)
						erasures.push_back(static_cast<int>(i));
			if (!erasures.empty()) {
				codewordsInts.assign(blockCodewords.begin(), blockCodewords.end());
				valid = ReedSolomonDecodeWithErasures(GenericGF::QRCodeField256(), codewordsInts, numECCodewords,
													  erasures, 3);
			}
		}
		if (valid && detectionOnly)
			valid = std::equal(codewordsInts.begin(), codewordsInts.end(), blockCodewords.begin());
		if (valid) {
			for (int i = 0; i < numDataCodewords; ++i) resultBytes.push_back(static_cast<uint8_t>(codewordsInts[i]));
		} else {
			checksumError = DecoderError(Error::Checksum, LINE_CHECKSUM);
			// A grid sampled off a symbol gets here with its first block: the others need not be corrected.
			if (!wholeContent) return checksumError;
			resultBytes.insert(resultBytes.end(), blockCodewords.begin(), blockCodewords.begin() + numDataCodewords);
		}
	}

	// Decode the contents of that stream of bytes
	auto result = DecodeBitStream(std::move(resultBytes), version, formatInfo.level);
	result.mirrored = formatInfo.mirrored;
	if (checksumError) result.error = std::move(checksumError);
	return result;
}

} // namespace

DecoderResult Decode(const BitMatrix& bits) { return DecodeMatrix(bits, nullptr, true); }

DecoderResult Decode(const BitMatrix& bits, const BitMatrix& unreliable)
{
	return DecodeMatrix(bits, &unreliable, true);
}

DecoderResult DecodeCorrected(const BitMatrix& bits, const BitMatrix* unreliable)
{
	return DecodeMatrix(bits, unreliable, false);
}

} // namespace Symbra::QRCode
