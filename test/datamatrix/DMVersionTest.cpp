/*
 * Cross-checks the two Data Matrix size tables, VERSION_TABLE for reading and SYMBOL_SIZES for
 * writing, against symbol geometry and each other. VersionForDimensions links them by height and
 * width, so an entry wrong in one table shows up as a disagreement. Lookup results are compared by
 * address, which ties the expectations to the order of SYMBOL_SIZES.
 */
#include "datamatrix/DMVersion.h"
#include "datamatrix/DMSymbolInfo.h"

#include <gtest/gtest.h>

#include <numeric>

using namespace Symbra::DataMatrix;

TEST(DMVersionTest, DataAreaHoldsExactlyTheCodewords)
{
	// Every module of the data area belongs to a codeword, except for 4 unused modules in the sizes
	// whose area is not a multiple of 8 bits: a wrong table entry breaks this.
	for (const auto& v : VERSION_TABLE) {
		SCOPED_TRACE(v.number);
		EXPECT_EQ(v.symbolColumns % (v.regionColumns + 2), 0);
		EXPECT_EQ(v.symbolRows % (v.regionRows + 2), 0);
		// For 10 x 10 the area is 8 x 8 = 64 bits, exactly 8 codewords; for 12 x 12 it is 100
		// bits, 12 codewords with 4 modules left over.
		const int bits = v.dataAreaWidth() * v.dataAreaHeight();
		EXPECT_EQ(bits / 8, v.totalCodewords());
		EXPECT_TRUE(bits % 8 == 0 || bits % 8 == 4);
	}
}

TEST(DMVersionTest, VersionForDimensions)
{
	EXPECT_EQ(VersionForDimensions(144, 144)->number, 24);
	EXPECT_EQ(VersionForDimensions(8, 18)->number, 25);
	EXPECT_EQ(VersionForDimensions(26, 64)->number, 48);
	EXPECT_EQ(VersionForDimensions(10, 10)->number, 1);
	// Rows come first, so 18 x 8 is not found although 8 x 18 is version 25.
	for (auto [rows, cols] : {std::pair{18, 8}, {9, 10}, {146, 146}, {6, 18}, {10, 11}, {0, 0}, {-10, -10}})
		EXPECT_EQ(VersionForDimensions(rows, cols), nullptr) << rows << "x" << cols;
	for (int i = 0; i < 48; ++i) EXPECT_EQ(VERSION_TABLE[i].number, i + 1);
}

TEST(DMVersionTest, SymbolSizesAgreeWithVersionTable)
{
	for (const auto& s : SYMBOL_SIZES) {
		SCOPED_TRACE(s.dataCodewords);
		const Version* v = VersionForDimensions(s.symbolHeight(), s.symbolWidth());
		ASSERT_NE(v, nullptr);
		EXPECT_LE(v->number, 30);
		EXPECT_EQ(v->dataCodewords(), s.dataCodewords);
		EXPECT_EQ(v->ecPerBlock * v->blockCount(), s.ecCodewords);
		EXPECT_EQ(v->ecPerBlock, s.blockEc);
		EXPECT_EQ(v->regionColumns, s.regionWidth);
		EXPECT_EQ(v->regionRows, s.regionHeight);
		EXPECT_EQ(s.interleavedBlocks(), v->blockCount());
		int sum = 0;
		for (int i = 0; i < s.interleavedBlocks(); ++i) sum += s.blockDataLength(i);
		EXPECT_EQ(sum, s.dataCodewords);
	}
	const auto& last = SYMBOL_SIZES[29];
	EXPECT_EQ(last.interleavedBlocks(), 10);
	// The ten blocks differ in length: 8 * 156 + 2 * 155 = 1558.
	EXPECT_EQ(last.blockDataLength(7), 156);
	EXPECT_EQ(last.blockDataLength(8), 155);
}

TEST(DMVersionTest, Lookup)
{
	EXPECT_EQ(SymbolInfo::Lookup(5, SymbolShape::Any), &SYMBOL_SIZES[1]);
	EXPECT_EQ(SymbolInfo::Lookup(5, SymbolShape::Rectangle), &SYMBOL_SIZES[2]);
	EXPECT_EQ(SymbolInfo::Lookup(5, SymbolShape::Square), &SYMBOL_SIZES[1]);
	EXPECT_EQ(SymbolInfo::Lookup(1559, SymbolShape::Any), nullptr);
	EXPECT_EQ(SymbolInfo::Lookup(1558), &SYMBOL_SIZES[29]);
	// Entry 4 holds exactly 10 codewords but is a rectangle wider than 20, so a maximum of 20 x 20
	// passes over it to entry 5.
	EXPECT_EQ(SymbolInfo::Lookup(10, SymbolShape::Any, -1, -1, 20, 20), &SYMBOL_SIZES[5]);
	EXPECT_EQ(SymbolInfo::Lookup(10, SymbolShape::Any, 20, -1, -1, -1), &SYMBOL_SIZES[4]);
	EXPECT_EQ(SymbolInfo::Lookup(10, SymbolShape::Any, 20, 20, -1, -1), &SYMBOL_SIZES[8]);
	EXPECT_EQ(SymbolInfo::Lookup(6, false), &SYMBOL_SIZES[3]);
	EXPECT_EQ(SymbolInfo::Lookup(6, true), &SYMBOL_SIZES[3]);
	EXPECT_EQ(SymbolInfo::Lookup(9, true), &SYMBOL_SIZES[4]);
	EXPECT_EQ(SymbolInfo::Lookup(45, SymbolShape::Rectangle), &SYMBOL_SIZES[14]);
	EXPECT_EQ(SymbolInfo::Lookup(50, SymbolShape::Rectangle), nullptr);
}
