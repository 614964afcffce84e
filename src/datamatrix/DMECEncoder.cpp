/*
 * Fills the tail of a codeword array with Reed-Solomon check codewords. The array is first grown
 * from the data size to the full symbol; then each block gathers its data by stride, is encoded on
 * its own and scatters its check codewords behind the data with the same stride. The data
 * codewords never move.
 */
#include "datamatrix/DMECEncoder.h"

#include "GenericGF.h"
#include "ReedSolomonEncoder.h"
#include "datamatrix/DMSymbolInfo.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>
#include <vector>

namespace Symbra::DataMatrix {

namespace {

// The numbers of check codewords per block that the symbol sizes use.
constexpr std::array<int, 16> GENERATOR_LENGTHS = {5, 7, 10, 11, 12, 14, 18, 20, 24, 28, 36, 42, 48, 56, 62, 68};

// The check codewords of data codewords start, start + step, ... (count of them), written to
// out, out + outStep, ...
void EncodeBlock(ReedSolomonEncoder& rs, ByteArray& codewords, int start, int step, int count, int out, int outStep,
				 int n)
{
	if (std::find(GENERATOR_LENGTHS.begin(), GENERATOR_LENGTHS.end(), n) == GENERATOR_LENGTHS.end())
		throw std::invalid_argument("Illegal number of error correction codewords specified: " + std::to_string(n));
	std::vector<int> block(count + n, 0);
	for (int k = 0; k < count; ++k) block[k] = codewords[start + k * step];
	// The zeros behind the data values are replaced by the n check codewords.
	rs.encode(block, n);
	for (int j = 0; j < n; ++j) codewords[out + j * outStep] = static_cast<uint8_t>(block[count + j]);
}

} // namespace

void EncodeECC200(ByteArray& codewords, const SymbolInfo& info)
{
	if (static_cast<int>(codewords.size()) != info.dataCodewords)
		throw std::invalid_argument("The number of codewords does not match the selected symbol");
	codewords.resize(info.dataCodewords + info.ecCodewords, 0);

	ReedSolomonEncoder rs(GenericGF::DataMatrixField256());
	const int blocks = info.interleavedBlocks();
	if (blocks == 1) {
		EncodeBlock(rs, codewords, 0, 1, info.dataCodewords, info.dataCodewords, 1, info.ecCodewords);
		return;
	}
	// With 204 data codewords, 2 blocks and 42 check codewords each, block 1 reads indices 1, 3 up
	// to 203 and writes 205, 207 up to 287.
	for (int i = 0; i < blocks; ++i)
		EncodeBlock(rs, codewords, i, blocks, info.blockDataLength(i), info.dataCodewords + i, blocks, info.blockEc);
}

} // namespace Symbra::DataMatrix
