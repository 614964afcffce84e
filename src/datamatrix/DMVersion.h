#pragma once

namespace Symbra::DataMatrix {

/// One size of ECC 200 symbol: its dimensions, data-region layout and Reed-Solomon block structure.
struct Version {
	struct BlockGroup {
		int blockCount;
		int dataPerBlock;
	};

	int number;        ///< 1-48, position in VERSION_TABLE
	int symbolRows;    ///< symbol height in modules, patterns included
	int symbolColumns; ///< symbol width in modules, patterns included
	int regionRows;    ///< height of one data region, without its pattern rows
	int regionColumns; ///< width of one data region, without its pattern columns
	int ecPerBlock;    ///< error-correction codewords of every block
	BlockGroup blockGroups[2];

	constexpr int blockCount() const { return blockGroups[0].blockCount + blockGroups[1].blockCount; }
	constexpr int totalCodewords() const
	{
		return blockGroups[0].blockCount * (blockGroups[0].dataPerBlock + ecPerBlock) +
			   blockGroups[1].blockCount * (blockGroups[1].dataPerBlock + ecPerBlock);
	}
	constexpr int dataCodewords() const
	{
		return blockGroups[0].blockCount * blockGroups[0].dataPerBlock +
			   blockGroups[1].blockCount * blockGroups[1].dataPerBlock;
	}
	constexpr int regionsAcross() const { return symbolColumns / regionColumns; }
	constexpr int regionsDown() const { return symbolRows / regionRows; }
	constexpr int dataAreaWidth() const { return regionsAcross() * regionColumns; }
	constexpr int dataAreaHeight() const { return regionsDown() * regionRows; }
	/// The rectangular extension sizes of ISO/IEC 21471 (DMRE).
	constexpr bool isDMRE() const { return number >= 31; }
};

/// The 24 square and 6 rectangular sizes of ISO/IEC 16022 (1-30) and the 18 DMRE sizes (31-48).
extern const Version VERSION_TABLE[48];

/// The version of a symbol of rows x columns modules, or nullptr if there is none.
const Version* VersionForDimensions(int rows, int columns);

} // namespace Symbra::DataMatrix
