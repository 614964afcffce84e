/*
 * Undoes the interleaving of a symbol's codewords: empty blocks are sized from the version, then
 * one running index deals the raw codewords out to them, first the data, then the error
 * correction. A shortage or a surplus of codewords ends in an empty vector.
 */
#include "datamatrix/DMDataBlock.h"

#include "datamatrix/DMVersion.h"

namespace Symbra::DataMatrix {

std::vector<DataBlock> GetDataBlocks(const ByteArray& rawCodewords, const Version& version, bool shiftedEcOrder)
{
	std::vector<DataBlock> blocks;
	blocks.reserve(version.blockCount());
	for (const auto& group : version.blockGroups)
		for (int i = 0; i < group.blockCount; ++i)
			blocks.push_back({group.dataPerBlock, ByteArray(group.dataPerBlock + version.ecPerBlock)});

	const int n = static_cast<int>(blocks.size());
	if (n == 0) return {};
	const bool is144 = version.symbolRows == 144;
	const int rawSize = static_cast<int>(rawCodewords.size());
	int next = 0;
	auto take = [&](DataBlock& block, int i) {
		if (next >= rawSize || i < 0 || i >= static_cast<int>(block.codewords.size())) return false;
		block.codewords[i] = rawCodewords[next++];
		return true;
	};

	// The data codewords are interleaved row by row; in the 144 x 144 symbol the last two blocks hold one
	// data codeword less.
	const int d = blocks[0].dataCount;
	for (int i = 0; i < d - 1; ++i)
		for (int j = 0; j < n; ++j)
			if (!take(blocks[j], i)) return {};
	for (int j = 0; j < (is144 ? 8 : n); ++j)
		if (!take(blocks[j], d - 1)) return {};

	// Then the error-correction codewords.
	const int blockSize = static_cast<int>(blocks[0].codewords.size());
	for (int i = d; i < blockSize; ++i) {
		for (int k = 0; k < n; ++k) {
			// With 10 blocks, the shifted order visits 8, 9, 0, 1 and so on.
			const int j = (is144 && shiftedEcOrder) ? (k + 8) % n : k;
			// The shorter blocks start their error correction one index earlier, at 155 where d is
			// 156.
			if (!take(blocks[j], i - (is144 && j > 7 ? 1 : 0))) return {};
		}
	}

	if (next != rawSize) return {};
	return blocks;
}

} // namespace Symbra::DataMatrix
