#include "qrcode/QRDataBlock.h"

#include "qrcode/QRVersion.h"

namespace Symbra::QRCode {

std::vector<DataBlock> DataBlock::GetDataBlocks(const ByteArray& rawCodewords, const Version& version,
												ErrorCorrectionLevel ecLevel)
{
	const auto& ecBlocks = version.ecBlocksForLevel(ecLevel);
	const int numBlocks = ecBlocks.numBlocks();
	const int ecCodewords = ecBlocks.ecCodewordsPerBlock;
	const int rawCount = static_cast<int>(rawCodewords.size());

	// Some Model 1 levels use fewer codewords than the symbol holds, but never more.
	if (rawCount != version.totalCodewordCount() || numBlocks == 0 || ecBlocks.totalCodewords() > rawCount) return {};

	// The blocks of the second group are one data codeword longer than those of the first.
	const auto& [shortGroup, longGroup] = ecBlocks.groups;
	if (longGroup.blockCount > 0 && longGroup.dataCodewordsPerBlock != shortGroup.dataCodewordsPerBlock + 1) return {};

	std::vector<DataBlock> result;
	result.reserve(numBlocks);
	for (const auto& group : ecBlocks.groups)
		for (int i = 0; i < group.blockCount; i++)
			result.push_back({group.dataCodewordsPerBlock, ByteArray(group.dataCodewordsPerBlock + ecCodewords)});

	const int shortDataCount =
		shortGroup.blockCount > 0 ? shortGroup.dataCodewordsPerBlock : longGroup.dataCodewordsPerBlock - 1;
	const int longBlocksStartAt = shortGroup.blockCount;

	// The codewords are interleaved: the first data codeword of every block, then the second, and so on;
	// the extra data codeword of the long blocks follows the last common position, then the check codewords.
	int rawOffset = 0;
	for (int i = 0; i < shortDataCount; i++)
		for (int j = 0; j < numBlocks; j++) result[j].blockCodewords[i] = rawCodewords[rawOffset++];

	for (int j = longBlocksStartAt; j < numBlocks; j++)
		result[j].blockCodewords[shortDataCount] = rawCodewords[rawOffset++];

	for (int i = 0; i < ecCodewords; i++) {
		for (int j = 0; j < numBlocks; j++) {
			const int offset = result[j].dataCodewordCount + i;
			result[j].blockCodewords[offset] = rawCodewords[rawOffset++];
		}
	}

	return result;
}

} // namespace Symbra::QRCode
