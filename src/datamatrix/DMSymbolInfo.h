#pragma once

#include "../Export.h"

namespace Symbra::DataMatrix {

/// The shape a writer may choose.
enum class SymbolShape : int {
	Any = 0, ///< square or rectangle
	Square = 1,
	Rectangle = 2,
};

/// One ISO/IEC 16022 symbol size as the encoder sees it: capacity, regions and block structure.
class SB_EXPORT SymbolInfo {
public:
	bool isRect;       ///< rectangular rather than square
	int dataCodewords; ///< data capacity in codewords (bytes)
	int ecCodewords;   ///< Reed-Solomon codewords added
	int regionWidth;   ///< modules across one data region
	int regionHeight;  ///< modules down one data region
	int regionCount;   ///< number of data regions (1, 2, 4, 16 or 36)
	int blockData;     ///< data codewords per block; -1 when the blocks differ (144 x 144)
	int blockEc;       ///< error-correction codewords per block

	/// Data regions across; throws std::out_of_range for an unknown region count.
	int horizontalDataRegions() const;
	/// Data regions down; throws std::out_of_range for an unknown region count.
	int verticalDataRegions() const;

	/// Modules across all data regions, without the finder and alignment patterns.
	int dataAreaWidth() const { return horizontalDataRegions() * regionWidth; }
	/// Modules down all data regions, without the finder and alignment patterns.
	int dataAreaHeight() const { return verticalDataRegions() * regionHeight; }
	/// Width of the symbol in modules, without quiet zone.
	int symbolWidth() const { return dataAreaWidth() + 2 * horizontalDataRegions(); }
	/// Height of the symbol in modules, without quiet zone.
	int symbolHeight() const { return dataAreaHeight() + 2 * verticalDataRegions(); }
	/// Number of interleaved Reed-Solomon blocks.
	int interleavedBlocks() const { return blockData >= 1 ? dataCodewords / blockData : 10; }
	/// Data codewords of block `index` (0-based).
	int blockDataLength(int index) const { return blockData >= 1 ? blockData : (index < 8 ? 156 : 155); }

	/// The first (smallest) size that holds dataCodewords, or nullptr.
	static const SymbolInfo* Lookup(int dataCodewords);
	/// As above; rectangles are considered only with `rectangularOk`.
	static const SymbolInfo* Lookup(int dataCodewords, bool rectangularOk);
	/// As above, among the sizes of `shape`.
	static const SymbolInfo* Lookup(int dataCodewords, SymbolShape shape);
	/// As above, within the size bounds; a bound pair with a negative member is ignored.
	static const SymbolInfo* Lookup(int dataCodewords, SymbolShape shape, int minWidth, int minHeight, int maxWidth,
									int maxHeight);
};

/// The 30 ISO/IEC 16022 sizes by ascending capacity, squares before rectangles of equal capacity.
SB_EXPORT extern const SymbolInfo SYMBOL_SIZES[30];

} // namespace Symbra::DataMatrix
