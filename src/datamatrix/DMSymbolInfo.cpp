/*
 * Holds the table of symbol sizes and searches it. The shorter Lookup overloads fill in defaults
 * and end in the six-argument one, which walks the table from the start and returns the first
 * entry that passes the shape, size and capacity tests. Table order therefore decides the result,
 * and the entries must stay sorted by capacity. Symbol width and height are not stored but derived
 * from the region count and region size.
 */
#include "datamatrix/DMSymbolInfo.h"

#include <stdexcept>

namespace Symbra::DataMatrix {

// isRect, data, ec, region width, region height, region count, block data, block ec
// From the symbol attribute table of ISO/IEC 16022 (ECC 200 sizes); checked by DMVersionTest
// against the reader's version table.
const SymbolInfo SYMBOL_SIZES[30] = {
	{false, 3, 5, 8, 8, 1, 3, 5},
	{false, 5, 7, 10, 10, 1, 5, 7},
	{true, 5, 7, 16, 6, 1, 5, 7},
	{false, 8, 10, 12, 12, 1, 8, 10},
	{true, 10, 11, 14, 6, 2, 10, 11},
	{false, 12, 12, 14, 14, 1, 12, 12},
	{true, 16, 14, 24, 10, 1, 16, 14},
	{false, 18, 14, 16, 16, 1, 18, 14},
	{false, 22, 18, 18, 18, 1, 22, 18},
	{true, 22, 18, 16, 10, 2, 22, 18},
	{false, 30, 20, 20, 20, 1, 30, 20},
	{true, 32, 24, 16, 14, 2, 32, 24},
	{false, 36, 24, 22, 22, 1, 36, 24},
	{false, 44, 28, 24, 24, 1, 44, 28},
	{true, 49, 28, 22, 14, 2, 49, 28},
	{false, 62, 36, 14, 14, 4, 62, 36},
	{false, 86, 42, 16, 16, 4, 86, 42},
	{false, 114, 48, 18, 18, 4, 114, 48},
	{false, 144, 56, 20, 20, 4, 144, 56},
	{false, 174, 68, 22, 22, 4, 174, 68},
	{false, 204, 84, 24, 24, 4, 102, 42},
	{false, 280, 112, 14, 14, 16, 140, 56},
	{false, 368, 144, 16, 16, 16, 92, 36},
	{false, 456, 192, 18, 18, 16, 114, 48},
	{false, 576, 224, 20, 20, 16, 144, 56},
	{false, 696, 272, 22, 22, 16, 174, 68},
	{false, 816, 336, 24, 24, 16, 136, 56},
	{false, 1050, 408, 18, 18, 36, 175, 68},
	{false, 1304, 496, 20, 20, 36, 163, 62},
	{false, 1558, 620, 22, 22, 36, -1, 62},
};

int SymbolInfo::horizontalDataRegions() const
{
	// Two regions lie side by side, so only this count differs between across and down; the other
	// counts form square grids.
	switch (regionCount) {
	case 1:
		return 1;
	case 2:
		return 2;
	case 4:
		return 2;
	case 16:
		return 4;
	case 36:
		return 6;
	default:
		throw std::out_of_range("Cannot handle this number of data regions");
	}
}

int SymbolInfo::verticalDataRegions() const
{
	switch (regionCount) {
	case 1:
		return 1;
	case 2:
		return 1;
	case 4:
		return 2;
	case 16:
		return 4;
	case 36:
		return 6;
	default:
		throw std::out_of_range("Cannot handle this number of data regions");
	}
}

const SymbolInfo* SymbolInfo::Lookup(int dataCodewords)
{
	return Lookup(dataCodewords, SymbolShape::Any, -1, -1, -1, -1);
}

const SymbolInfo* SymbolInfo::Lookup(int dataCodewords, bool rectangularOk)
{
	return Lookup(dataCodewords, rectangularOk ? SymbolShape::Any : SymbolShape::Square, -1, -1, -1, -1);
}

const SymbolInfo* SymbolInfo::Lookup(int dataCodewords, SymbolShape shape)
{
	return Lookup(dataCodewords, shape, -1, -1, -1, -1);
}

const SymbolInfo* SymbolInfo::Lookup(int dataCodewords, SymbolShape shape, int minWidth, int minHeight, int maxWidth,
									 int maxHeight)
{
	for (const auto& s : SYMBOL_SIZES) {
		if (shape == SymbolShape::Rectangle && !s.isRect) continue;
		if (shape == SymbolShape::Square && s.isRect) continue;
		if (minWidth >= 0 && minHeight >= 0 && (s.symbolWidth() < minWidth || s.symbolHeight() < minHeight)) continue;
		if (maxWidth >= 0 && maxHeight >= 0 && (s.symbolWidth() > maxWidth || s.symbolHeight() > maxHeight)) continue;
		// With shape Any and no bounds, 4 codewords pass over the entry for 3 and take the one for
		// 5, a 10 x 10 region in a 12 x 12 symbol. With Rectangle they get the 16 x 6 region, 18 x
		// 8 modules.
		if (dataCodewords <= s.dataCodewords) return &s;
	}
	// Reached above 1558 codewords, or when shape and bounds exclude the sizes that are large
	// enough.
	return nullptr;
}

} // namespace Symbra::DataMatrix
