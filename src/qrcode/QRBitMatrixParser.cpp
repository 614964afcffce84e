#include "qrcode/QRBitMatrixParser.h"

#include "BitMatrix.h"
#include "qrcode/QRDataMask.h"

#include <algorithm>
#include <utility>

namespace Symbra::QRCode {

namespace {

// Module (x, y), or (y, x) for a mirrored symbol; modules outside the matrix read as unset.
bool getBit(const BitMatrix& bitMatrix, int x, int y, bool mirrored = false)
{
	if (mirrored) std::swap(x, y);
	return bitMatrix.isIn(x, y) && bitMatrix.get(x, y);
}

// Appends the module (x, y) as the next least significant bit.
void AppendBit(uint32_t& bits, const BitMatrix& bitMatrix, int x, int y)
{
	bits = (bits << 1) | static_cast<uint32_t>(getBit(bitMatrix, x, y));
}

ByteArray ReadQRCodewords(const BitMatrix& image, const Version& version, const FormatInformation& formatInfo)
{
	const BitMatrix functionPattern = version.buildFunctionPattern();
	const int dimension = image.height();

	ByteArray result;
	result.reserve(version.totalCodewordCount());
	uint8_t currentByte = 0;
	bool readingUp = true;
	int bitsRead = 0;
	// Read columns in pairs, from right to left
	for (int x = dimension - 1; x > 0; x -= 2) {
		// Skip the whole column with the vertical timing pattern.
		if (x == 6) x--;
		// Read alternatingly from bottom to top then top to bottom
		for (int row = 0; row < dimension; row++) {
			const int y = readingUp ? dimension - 1 - row : row;
			for (int col = 0; col < 2; col++) {
				const int xx = x - col;
				// Ignore bits covered by the function pattern
				if (functionPattern.get(xx, y)) continue;
				// Read a bit
				const bool bit =
					GetDataMaskBit(formatInfo.dataMaskIndex, xx, y) != getBit(image, xx, y, formatInfo.mirrored);
				currentByte = static_cast<uint8_t>((currentByte << 1) | bit);
				// If we've made a whole byte, save it off
				if (++bitsRead == 8) {
					result.push_back(std::exchange(currentByte, 0));
					bitsRead = 0;
				}
			}
		}
		readingUp = !readingUp; // switch directions
	}
	// Remainder bits (fewer than 8) are dropped.
	return result;
}

ByteArray ReadMQRCodewords(const BitMatrix& image, const Version& version, const FormatInformation& formatInfo)
{
	const BitMatrix functionPattern = version.buildFunctionPattern();

	// In M1 and M3 symbols the last data codeword is only 4 bits long.
	const bool hasD4mBlock = version.versionNumber() % 2 == 1;
	const int d4mBlockIndex = version.versionNumber() == 1 ? 2 : formatInfo.level == ErrorCorrectionLevel::Low ? 10 : 8;

	const int dimension = image.height();

	ByteArray result;
	result.reserve(version.totalCodewordCount());
	uint8_t currentByte = 0;
	bool readingUp = true;
	int bitsRead = 0;
	// Read columns in pairs, from right to left; column 0 holds the timing pattern.
	for (int x = dimension - 1; x > 0; x -= 2) {
		for (int row = 0; row < dimension; row++) {
			const int y = readingUp ? dimension - 1 - row : row;
			for (int col = 0; col < 2; col++) {
				const int xx = x - col;
				if (functionPattern.get(xx, y)) continue;
				const bool bit =
					GetDataMaskBit(formatInfo.dataMaskIndex, xx, y, true) != getBit(image, xx, y, formatInfo.mirrored);
				currentByte = static_cast<uint8_t>((currentByte << 1) | bit);
				++bitsRead;
				if (bitsRead == 8) {
					result.push_back(std::exchange(currentByte, 0));
					bitsRead = 0;
				} else if (bitsRead == 4 && hasD4mBlock && static_cast<int>(result.size()) == d4mBlockIndex) {
					// The 4 bits are the high nibble of the codeword, as the error correction code sees it
					// and as the data stream continues.
					result.push_back(static_cast<uint8_t>(std::exchange(currentByte, 0) << 4));
					bitsRead = 0;
				}
			}
		}
		readingUp = !readingUp;
	}
	return result;
}

ByteArray ReadRMQRCodewords(const BitMatrix& image, const Version& version, const FormatInformation& formatInfo)
{
	const BitMatrix functionPattern = version.buildFunctionPattern();
	const int width = image.width();
	const int height = image.height();

	ByteArray result;
	result.reserve(version.totalCodewordCount());
	uint8_t currentByte = 0;
	bool readingUp = true;
	int bitsRead = 0;
	// Read columns in pairs, from right to left, ending with the pair (1, 0)
	for (int x = width - 2; x > 0; x -= 2) {
		for (int row = 0; row < height; row++) {
			const int y = readingUp ? height - 1 - row : row;
			for (int col = 0; col < 2; col++) {
				const int xx = x - col;
				if (functionPattern.get(xx, y)) continue;
				// rMQR has the single data mask 4 and is never read mirrored
				const bool bit = GetDataMaskBit(formatInfo.dataMaskIndex, xx, y) != getBit(image, xx, y);
				currentByte = static_cast<uint8_t>((currentByte << 1) | bit);
				if (++bitsRead == 8) {
					result.push_back(std::exchange(currentByte, 0));
					bitsRead = 0;
				}
			}
		}
		readingUp = !readingUp;
	}
	return result;
}

// Model 1 symbols have no alignment patterns and place their codewords in fixed blocks of 8 modules:
// 2 x 4 blocks along the right and left edges, 4 x 2 blocks in the middle.
ByteArray ReadQRCodewordsModel1(const BitMatrix& image, const Version& version, const FormatInformation& formatInfo)
{
	ByteArray result;
	result.reserve(version.totalCodewordCount());
	const int dimension = image.height();
	const int columns = dimension / 4 + 1 + 2;

	auto readCodeword = [&](auto&& position) {
		uint8_t codeword = 0;
		for (int k = 0; k < 8; ++k) {
			const auto [x, y] = position(k);
			const bool bit = GetDataMaskBit(formatInfo.dataMaskIndex, x, y) != getBit(image, x, y, formatInfo.mirrored);
			codeword = static_cast<uint8_t>((codeword << 1) | bit);
		}
		result.push_back(codeword);
	};

	for (int j = 0; j < columns; j++) {
		if (j <= 1) { // vertical blocks on the right edge
			const int rows = (dimension - 8) / 4;
			for (int i = 0; i < std::max(rows, 1) && dimension >= 12; i++) {
				if (j == 0 && i % 2 == 0 && i > 0 && i < rows - 1) // extension pattern
					continue;
				readCodeword([&](int k) {
					return std::pair{dimension - 1 - (j * 2) - (k % 2), dimension - 1 - (i * 4) - (k / 2)};
				});
			}
		} else if (columns - j <= 4) { // vertical blocks on the left edge
			const int rows = (dimension - 16) / 4;
			const int e = columns - j;
			for (int i = 0; i < std::max(rows, 1) && dimension >= 20; i++) {
				readCodeword([&](int k) {
					return std::pair{(e * 2) - (e != 4 ? 1 : 0) - (k % 2), dimension - 1 - 8 - (i * 4) - (k / 2)};
				});
			}
		} else { // horizontal blocks in the middle
			const int rows = dimension / 2;
			for (int i = 0; i < rows; i++) {
				if ((j == 2 && i >= rows - 4) || (j % 2 == 1 && i == 0 && j != dimension / 4 - 2)) // finder, extension
					continue;
				readCodeword([&](int k) {
					return std::pair{dimension + 3 - (j * 4) - (k % 4),
									 dimension - 1 - (i * 2) - (k / 4) - (i >= rows - 3 ? 1 : 0)};
				});
			}
		}
	}

	// The first codeword holds only 4 data bits.
	if (!result.empty()) result[0] &= 0x0F;

	return result;
}

} // namespace

const Version* ReadVersion(const BitMatrix& bitMatrix, Type type)
{
	if (!Version::HasValidSize(bitMatrix, type)) return nullptr;
	return Version::FromNumber(Version::Number(bitMatrix), type);
}

FormatInformation ReadFormatInformation(const BitMatrix& image)
{
	if (Version::HasValidSize(image, Type::Micro)) {
		// Read top-left format info bits
		uint32_t formatInfoBits = 0;
		for (int x = 1; x < 9; x++) AppendBit(formatInfoBits, image, x, 8);
		for (int y = 7; y >= 1; y--) AppendBit(formatInfoBits, image, 8, y);

		return FormatInformation::DecodeMQR(formatInfoBits);
	}

	if (Version::HasValidSize(image, Type::rMQR)) {
		// Read top-left format info bits
		uint32_t formatInfoBits1 = 0;
		for (int y = 3; y >= 1; y--) AppendBit(formatInfoBits1, image, 11, y);
		for (int x = 10; x >= 8; x--)
			for (int y = 5; y >= 1; y--) AppendBit(formatInfoBits1, image, x, y);

		// Read bottom-right format info bits
		const int width = image.width();
		const int height = image.height();
		uint32_t formatInfoBits2 = 0;
		for (int x = 3; x <= 5; x++) AppendBit(formatInfoBits2, image, width - x, height - 6);
		for (int x = 6; x <= 8; x++)
			for (int y = 2; y <= 6; y++) AppendBit(formatInfoBits2, image, width - x, height - y);

		return FormatInformation::DecodeRMQR(formatInfoBits1, formatInfoBits2);
	}

	// Read top-left format info bits, skipping the timing pattern modules
	uint32_t formatInfoBits1 = 0;
	for (int x = 0; x < 6; x++) AppendBit(formatInfoBits1, image, x, 8);
	AppendBit(formatInfoBits1, image, 7, 8);
	AppendBit(formatInfoBits1, image, 8, 8);
	AppendBit(formatInfoBits1, image, 8, 7);
	for (int y = 5; y >= 0; y--) AppendBit(formatInfoBits1, image, 8, y);

	// Read the top-right/bottom-left pattern including the 'Dark Module' from the bottom-left part
	const int dimension = image.height();
	uint32_t formatInfoBits2 = 0;
	for (int y = dimension - 1; y >= dimension - 8; y--) AppendBit(formatInfoBits2, image, 8, y);
	for (int x = dimension - 8; x < dimension; x++) AppendBit(formatInfoBits2, image, x, 8);

	return FormatInformation::DecodeQR(formatInfoBits1, formatInfoBits2);
}

ByteArray ReadCodewords(const BitMatrix& bitMatrix, const Version& version, const FormatInformation& formatInfo)
{
	if (!Version::HasValidSize(bitMatrix, version.symbolType()) ||
		Version::Number(bitMatrix) != version.versionNumber())
		return {};

	ByteArray result;
	switch (version.symbolType()) {
	case Type::Micro:
		result = ReadMQRCodewords(bitMatrix, version, formatInfo);
		break;
	case Type::rMQR:
		result = ReadRMQRCodewords(bitMatrix, version, formatInfo);
		break;
	case Type::Model1:
		result = ReadQRCodewordsModel1(bitMatrix, version, formatInfo);
		// The block layout of the largest versions has room for a few remainder codewords beyond the total.
		if (static_cast<int>(result.size()) > version.totalCodewordCount()) result.resize(version.totalCodewordCount());
		break;
	case Type::Model2:
		result = ReadQRCodewords(bitMatrix, version, formatInfo);
		break;
	}

	if (static_cast<int>(result.size()) != version.totalCodewordCount()) return {};
	return result;
}

} // namespace Symbra::QRCode
