/*
 * Compares the text, SVG and PBM writers for bit matrices, and the text parser, with exact
 * expected output. The parser also builds inputs for the writers and reads printed text back, so
 * an error in it can surface in the writer checks too.
 */
#include "BitMatrixIO.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>

using namespace Symbra;

namespace {

BitMatrix Diagonal2x2()
{
	BitMatrix m(2, 2);
	m.set(0, 0);
	m.set(1, 1);
	return m;
}

} // namespace

TEST(BitMatrixIOTest, PlainText)
{
	auto m = Diagonal2x2();
	EXPECT_EQ(ToString(m, 'X', ' ', true, false), "X   \n  X \n");
	// The last flag wraps each line in quotes and spells out its line feed, which gives text
	// usable as C++ string literals.
	EXPECT_EQ(ToString(m, 'X', ' ', true, true), "\"X   \\n\"\n\"  X \\n\"\n");
	EXPECT_EQ(ToString(m, '1', '0', false), "10\n01\n");
	EXPECT_EQ(ToString(m), "X   \n  X \n");
	EXPECT_EQ(ToString(BitMatrix()), "");
}

TEST(BitMatrixIOTest, CompactText)
{
	BitMatrix column(1, 3);
	column.setRegion(0, 0, 1, 3);
	// One text line covers two rows, so row 2 has no partner and prints as an upper half block.
	// Inverted, the absent row stays blank, which leaves a space.
	EXPECT_EQ(ToString(column, false), "\u2588\n\u2580\n");
	EXPECT_EQ(ToString(column, true), " \n \n");

	// All four pairs in one line: (top, bottom) = (0,0) (1,0) (0,1) (1,1).
	auto m = ParseBitMatrix(".X.X\n..XX\n", 'X', false);
	EXPECT_EQ(ToString(m, false), " \u2580\u2584\u2588\n");
	EXPECT_EQ(ToString(m, true), "\u2588\u2584\u2580 \n");

	// A single row prints set modules as full blocks.
	EXPECT_EQ(ToString(ParseBitMatrix("X.X\n", 'X', false), false), "\u2588 \u2588\n");
}

TEST(BitMatrixIOTest, Svg)
{
	const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
							 "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" viewBox=\"0 0 ";
	EXPECT_EQ(ToSVG(BitMatrix(3, 3)), head + "3 3\" stroke=\"none\">\n<path d=\"\"/>\n</svg>");

	BitMatrix m(12, 2);
	m.set(0, 0);
	m.set(11, 1);
	EXPECT_EQ(ToSVG(m), head + "12 2\" stroke=\"none\">\n<path d=\"M0,0h1v1h-1zM11,1h1v1h-1z\"/>\n</svg>");
}

TEST(BitMatrixIOTest, Parse)
{
	const std::string text = "X X \n X X\n";
	auto noSpace = ParseBitMatrix(text, 'X', false);
	EXPECT_EQ(noSpace.width(), 4);
	EXPECT_EQ(noSpace.height(), 2);
	EXPECT_EQ(ToString(noSpace, 'X', '.', false), "X.X.\n.X.X\n");

	auto spaced = ParseBitMatrix(text, 'X', true);
	// Only every second character is a module here, so the second line is read at its two spaces
	// and comes out unset.
	EXPECT_EQ(spaced.width(), 2);
	EXPECT_EQ(spaced.height(), 2);
	EXPECT_EQ(ToString(spaced, 'X', '.', false), "XX\n..\n");

	EXPECT_TRUE(ParseBitMatrix("XXX", 'X', false).empty());
	// A last line without its line feed is dropped.
	EXPECT_EQ(ParseBitMatrix("X.\n.X", 'X', false).height(), 1);

	// Plain text reads back into the same matrix.
	auto m = Diagonal2x2();
	m.set(1, 0);
	EXPECT_EQ(ParseBitMatrix(ToString(m)), m);
	EXPECT_EQ(ParseBitMatrix(ToString(m, '#', '_', false), '#', false), m);
}

TEST(BitMatrixIOTest, SaveAsPBM)
{
	BitMatrix m(21, 21);
	m.set(0, 0);
	m.set(20, 1);
	const std::string path = ::testing::TempDir() + "symbra_bitmatrix_io_test.pbm";
	SaveAsPBM(m, path, 4);

	std::ifstream file(path, std::ios::binary);
	std::string content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
	// Removed before the first assertion, since a failing ASSERT leaves the test at once.
	std::remove(path.c_str());

	// 21 modules plus a border of 4 on both sides make 29, with one byte per pixel, so module (20,
	// 1) is found at (24, 5).
	const std::string header = "P5\n29 29\n255\n";
	ASSERT_EQ(content.size(), header.size() + 29 * 29);
	EXPECT_EQ(content.substr(0, header.size()), header);
	auto pixel = [&](int x, int y) { return static_cast<uint8_t>(content[header.size() + y * 29 + x]); };
	EXPECT_EQ(pixel(4, 4), 0);
	EXPECT_EQ(pixel(24, 5), 0);
	EXPECT_EQ(pixel(3, 4), 255);
	EXPECT_EQ(pixel(5, 4), 255);

	// No exception when the file cannot be opened.
	EXPECT_NO_THROW(SaveAsPBM(m, ::testing::TempDir() + "no/such/dir/x.pbm", 0));
}
