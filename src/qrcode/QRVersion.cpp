/*
 * Describes the versions of the four QR symbol types: size, error correction blocks and the
 * modules reserved for function patterns. The block tables are built on first use inside Model1,
 * Model2, Micro and rMQR, stay constant afterwards and are handed out as pointers looked up by
 * FromTable. The two constructors deduce the symbol type from the check codeword count of the
 * first level, so table values also steer the type. RMQR_SIZES links rMQR version numbers to sizes
 * in both directions and selects the alignment columns. DecodeVersionInformation matches read bits
 * against words computed at compile time and takes its result from the Model 2 table.
 */
#include "qrcode/QRVersion.h"

#include "BitMatrix.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <utility>

namespace Symbra::QRCode {

namespace {

constexpr int BCH_VERSION_POLY = 0x1F25; // x^12 + x^11 + x^10 + x^9 + x^8 + x^5 + x^2 + 1

// The 18-bit version-information word of a Model 2 symbol: 6 version bits followed by 12 BCH check bits.
constexpr int VersionInfoWord(int version)
{
	// Long division over GF(2): each set bit from 17 down to 12 is cancelled by the shifted
	// polynomial, leaving a remainder below bit 12. For version 7, 0x7000 has bit 14 set, XOR with
	// 0x1F25 << 2 = 0x7C94 leaves 0x0C94, and bits 13 and 12 are then clear.
	int value = version << 12;
	for (int bit = 17; bit >= 12; --bit)
		if (value & (1 << bit)) value ^= BCH_VERSION_POLY << (bit - 12);
	// The loop has cleared the version bits in value, so they are put back above the remainder:
	// 0x7000 | 0x0C94 = 0x7C94 for version 7.
	return (version << 12) | value;
}

constexpr std::array<int, 34> MakeVersionInfoWords()
{
	std::array<int, 34> res = {};
	// Index 0 stands for version 7 and index 33 for version 40; DecodeVersionInformation relies on
	// the same offset of 7.
	for (int i = 0; i < 34; ++i) res[i] = VersionInfoWord(i + 7);
	return res;
}

constexpr std::array<int, 34> VERSION_INFO_WORDS = MakeVersionInfoWords();
// Pins the first and last word at compile time, so a change to the polynomial or the division that
// alters either one stops the build.
static_assert(VERSION_INFO_WORDS[0] == 0x07C94 && VERSION_INFO_WORDS[33] == 0x28C69);

// rMQR sizes (width, height) by version 1..32.
struct Size {
	int width, height;
	// Needed by std::find over RMQR_SIZES in IsValidSize and Number.
	constexpr bool operator==(const Size&) const = default;
};
// The position plus one is the version number, and BuildRMQRVersions pairs its rows with this
// order too. Sizes run by height, then width; the 11th entry, 27 x 11, is therefore version 11.
// Reordering would shift sizes, numbers and alignment columns together.
constexpr Size RMQR_SIZES[] = {
	{43, 7},  {59, 7},  {77, 7},  {99, 7},  {139, 7},  {43, 9},  {59, 9},  {77, 9},  {99, 9},  {139, 9},  {27, 11},
	{43, 11}, {59, 11}, {77, 11}, {99, 11}, {139, 11}, {27, 13}, {43, 13}, {59, 13}, {77, 13}, {99, 13},  {139, 13},
	{43, 15}, {59, 15}, {77, 15}, {99, 15}, {139, 15}, {43, 17}, {59, 17}, {77, 17}, {99, 17}, {139, 17},
};

using Blocks = std::array<ECBlocks, 4>;

// The error correction block tables (Model 2, Model 1, Micro QR below, rMQR further down) are the published
// tables of ISO/IEC 18004 and ISO/IEC 23941; checked by QRVersionTest against the symbol geometry
// and published sums, by QRDecoderTest on symbols of qrencode and zint, and by QRWriterTest against both tools.
std::vector<Version> BuildModel2Versions()
{
	// clang-format off
	std::vector<Version> v;
	v.reserve(40);
	// The empty list must be passed explicitly to select the constructor with alignment centres.
	// The two-argument constructor would see 7 check codewords at the first level and classify the
	// entry as Model 1.
	v.emplace_back(1, std::vector<int>{}, Blocks{{{7, {{{1, 19}, {0, 0}}}}, {10, {{{1, 16}, {0, 0}}}}, {13, {{{1, 13}, {0, 0}}}}, {17, {{{1, 9}, {0, 0}}}}}});
	// Each Blocks value lists the levels in the order L, M, Q, H, and each level gives the check
	// codewords per block followed by two {blocks, data codewords} groups. A group of {0, 0} adds
	// nothing to the sums.
	v.emplace_back(2, std::vector<int>{6, 18}, Blocks{{{10, {{{1, 34}, {0, 0}}}}, {16, {{{1, 28}, {0, 0}}}}, {22, {{{1, 22}, {0, 0}}}}, {28, {{{1, 16}, {0, 0}}}}}});
	v.emplace_back(3, std::vector<int>{6, 22}, Blocks{{{15, {{{1, 55}, {0, 0}}}}, {26, {{{1, 44}, {0, 0}}}}, {18, {{{2, 17}, {0, 0}}}}, {22, {{{2, 13}, {0, 0}}}}}});
	v.emplace_back(4, std::vector<int>{6, 26}, Blocks{{{20, {{{1, 80}, {0, 0}}}}, {18, {{{2, 32}, {0, 0}}}}, {26, {{{2, 24}, {0, 0}}}}, {16, {{{4, 9}, {0, 0}}}}}});
	// Different splits fill the same symbol: L has 108 + 26 = 134 codewords, and Q has 2 * 15 + 2
	// * 16 = 62 data plus 4 * 18 = 72 check codewords, again 134.
	v.emplace_back(5, std::vector<int>{6, 30}, Blocks{{{26, {{{1, 108}, {0, 0}}}}, {24, {{{2, 43}, {0, 0}}}}, {18, {{{2, 15}, {2, 16}}}}, {22, {{{2, 11}, {2, 12}}}}}});
	v.emplace_back(6, std::vector<int>{6, 34}, Blocks{{{18, {{{2, 68}, {0, 0}}}}, {16, {{{4, 27}, {0, 0}}}}, {24, {{{4, 19}, {0, 0}}}}, {28, {{{4, 15}, {0, 0}}}}}});
	// The centres serve as both row and column coordinates. The first is 6 and the last is the
	// side minus 7, here 45 - 7 = 38. Three centres give 9 combinations, of which
	// buildFunctionPattern skips the 3 at the finder patterns.
	v.emplace_back(7, std::vector<int>{6, 22, 38}, Blocks{{{20, {{{2, 78}, {0, 0}}}}, {18, {{{4, 31}, {0, 0}}}}, {18, {{{2, 14}, {4, 15}}}}, {26, {{{4, 13}, {1, 14}}}}}});
	v.emplace_back(8, std::vector<int>{6, 24, 42}, Blocks{{{24, {{{2, 97}, {0, 0}}}}, {22, {{{2, 38}, {2, 39}}}}, {22, {{{4, 18}, {2, 19}}}}, {26, {{{4, 14}, {2, 15}}}}}});
	v.emplace_back(9, std::vector<int>{6, 26, 46}, Blocks{{{30, {{{2, 116}, {0, 0}}}}, {22, {{{3, 36}, {2, 37}}}}, {20, {{{4, 16}, {4, 17}}}}, {24, {{{4, 12}, {4, 13}}}}}});
	v.emplace_back(10, std::vector<int>{6, 28, 50}, Blocks{{{18, {{{2, 68}, {2, 69}}}}, {26, {{{4, 43}, {1, 44}}}}, {24, {{{6, 19}, {2, 20}}}}, {28, {{{6, 15}, {2, 16}}}}}});
	v.emplace_back(11, std::vector<int>{6, 30, 54}, Blocks{{{20, {{{4, 81}, {0, 0}}}}, {30, {{{1, 50}, {4, 51}}}}, {28, {{{4, 22}, {4, 23}}}}, {24, {{{3, 12}, {8, 13}}}}}});
	v.emplace_back(12, std::vector<int>{6, 32, 58}, Blocks{{{24, {{{2, 92}, {2, 93}}}}, {22, {{{6, 36}, {2, 37}}}}, {26, {{{4, 20}, {6, 21}}}}, {28, {{{7, 14}, {4, 15}}}}}});
	v.emplace_back(13, std::vector<int>{6, 34, 62}, Blocks{{{26, {{{4, 107}, {0, 0}}}}, {22, {{{8, 37}, {1, 38}}}}, {24, {{{8, 20}, {4, 21}}}}, {22, {{{12, 11}, {4, 12}}}}}});
	v.emplace_back(14, std::vector<int>{6, 26, 46, 66}, Blocks{{{30, {{{3, 115}, {1, 116}}}}, {24, {{{4, 40}, {5, 41}}}}, {20, {{{11, 16}, {5, 17}}}}, {24, {{{11, 12}, {5, 13}}}}}});
	v.emplace_back(15, std::vector<int>{6, 26, 48, 70}, Blocks{{{22, {{{5, 87}, {1, 88}}}}, {24, {{{5, 41}, {5, 42}}}}, {30, {{{5, 24}, {7, 25}}}}, {24, {{{11, 12}, {7, 13}}}}}});
	v.emplace_back(16, std::vector<int>{6, 26, 50, 74}, Blocks{{{24, {{{5, 98}, {1, 99}}}}, {28, {{{7, 45}, {3, 46}}}}, {24, {{{15, 19}, {2, 20}}}}, {30, {{{3, 15}, {13, 16}}}}}});
	v.emplace_back(17, std::vector<int>{6, 30, 54, 78}, Blocks{{{28, {{{1, 107}, {5, 108}}}}, {28, {{{10, 46}, {1, 47}}}}, {28, {{{1, 22}, {15, 23}}}}, {28, {{{2, 14}, {17, 15}}}}}});
	v.emplace_back(18, std::vector<int>{6, 30, 56, 82}, Blocks{{{30, {{{5, 120}, {1, 121}}}}, {26, {{{9, 43}, {4, 44}}}}, {28, {{{17, 22}, {1, 23}}}}, {28, {{{2, 14}, {19, 15}}}}}});
	v.emplace_back(19, std::vector<int>{6, 30, 58, 86}, Blocks{{{28, {{{3, 113}, {4, 114}}}}, {26, {{{3, 44}, {11, 45}}}}, {26, {{{17, 21}, {4, 22}}}}, {26, {{{9, 13}, {16, 14}}}}}});
	v.emplace_back(20, std::vector<int>{6, 34, 62, 90}, Blocks{{{28, {{{3, 107}, {5, 108}}}}, {26, {{{3, 41}, {13, 42}}}}, {30, {{{15, 24}, {5, 25}}}}, {28, {{{15, 15}, {10, 16}}}}}});
	v.emplace_back(21, std::vector<int>{6, 28, 50, 72, 94}, Blocks{{{28, {{{4, 116}, {4, 117}}}}, {26, {{{17, 42}, {0, 0}}}}, {28, {{{17, 22}, {6, 23}}}}, {30, {{{19, 16}, {6, 17}}}}}});
	// A level may keep a single group even in large versions: H has 34 * (13 + 24) = 1258
	// codewords, the same as M with 17 * (46 + 28).
	v.emplace_back(22, std::vector<int>{6, 26, 50, 74, 98}, Blocks{{{28, {{{2, 111}, {7, 112}}}}, {28, {{{17, 46}, {0, 0}}}}, {30, {{{7, 24}, {16, 25}}}}, {24, {{{34, 13}, {0, 0}}}}}});
	v.emplace_back(23, std::vector<int>{6, 30, 54, 78, 102}, Blocks{{{30, {{{4, 121}, {5, 122}}}}, {28, {{{4, 47}, {14, 48}}}}, {30, {{{11, 24}, {14, 25}}}}, {30, {{{16, 15}, {14, 16}}}}}});
	v.emplace_back(24, std::vector<int>{6, 28, 54, 80, 106}, Blocks{{{30, {{{6, 117}, {4, 118}}}}, {28, {{{6, 45}, {14, 46}}}}, {30, {{{11, 24}, {16, 25}}}}, {30, {{{30, 16}, {2, 17}}}}}});
	v.emplace_back(25, std::vector<int>{6, 32, 58, 84, 110}, Blocks{{{26, {{{8, 106}, {4, 107}}}}, {28, {{{8, 47}, {13, 48}}}}, {30, {{{7, 24}, {22, 25}}}}, {30, {{{22, 15}, {13, 16}}}}}});
	v.emplace_back(26, std::vector<int>{6, 30, 58, 86, 114}, Blocks{{{28, {{{10, 114}, {2, 115}}}}, {28, {{{19, 46}, {4, 47}}}}, {28, {{{28, 22}, {6, 23}}}}, {30, {{{33, 16}, {4, 17}}}}}});
	v.emplace_back(27, std::vector<int>{6, 34, 62, 90, 118}, Blocks{{{30, {{{8, 122}, {4, 123}}}}, {28, {{{22, 45}, {3, 46}}}}, {30, {{{8, 23}, {26, 24}}}}, {30, {{{12, 15}, {28, 16}}}}}});
	v.emplace_back(28, std::vector<int>{6, 26, 50, 74, 98, 122}, Blocks{{{30, {{{3, 117}, {10, 118}}}}, {28, {{{3, 45}, {23, 46}}}}, {30, {{{4, 24}, {31, 25}}}}, {30, {{{11, 15}, {31, 16}}}}}});
	v.emplace_back(29, std::vector<int>{6, 30, 54, 78, 102, 126}, Blocks{{{30, {{{7, 116}, {7, 117}}}}, {28, {{{21, 45}, {7, 46}}}}, {30, {{{1, 23}, {37, 24}}}}, {30, {{{19, 15}, {26, 16}}}}}});
	v.emplace_back(30, std::vector<int>{6, 26, 52, 78, 104, 130}, Blocks{{{30, {{{5, 115}, {10, 116}}}}, {28, {{{19, 47}, {10, 48}}}}, {30, {{{15, 24}, {25, 25}}}}, {30, {{{23, 15}, {25, 16}}}}}});
	v.emplace_back(31, std::vector<int>{6, 30, 56, 82, 108, 134}, Blocks{{{30, {{{13, 115}, {3, 116}}}}, {28, {{{2, 46}, {29, 47}}}}, {30, {{{42, 24}, {1, 25}}}}, {30, {{{23, 15}, {28, 16}}}}}});
	v.emplace_back(32, std::vector<int>{6, 34, 60, 86, 112, 138}, Blocks{{{30, {{{17, 115}, {0, 0}}}}, {28, {{{10, 46}, {23, 47}}}}, {30, {{{10, 24}, {35, 25}}}}, {30, {{{19, 15}, {35, 16}}}}}});
	v.emplace_back(33, std::vector<int>{6, 30, 58, 86, 114, 142}, Blocks{{{30, {{{17, 115}, {1, 116}}}}, {28, {{{14, 46}, {21, 47}}}}, {30, {{{29, 24}, {19, 25}}}}, {30, {{{11, 15}, {46, 16}}}}}});
	v.emplace_back(34, std::vector<int>{6, 34, 62, 90, 118, 146}, Blocks{{{30, {{{13, 115}, {6, 116}}}}, {28, {{{14, 46}, {23, 47}}}}, {30, {{{44, 24}, {7, 25}}}}, {30, {{{59, 16}, {1, 17}}}}}});
	v.emplace_back(35, std::vector<int>{6, 30, 54, 78, 102, 126, 150}, Blocks{{{30, {{{12, 121}, {7, 122}}}}, {28, {{{12, 47}, {26, 48}}}}, {30, {{{39, 24}, {14, 25}}}}, {30, {{{22, 15}, {41, 16}}}}}});
	v.emplace_back(36, std::vector<int>{6, 24, 50, 76, 102, 128, 154}, Blocks{{{30, {{{6, 121}, {14, 122}}}}, {28, {{{6, 47}, {34, 48}}}}, {30, {{{46, 24}, {10, 25}}}}, {30, {{{2, 15}, {64, 16}}}}}});
	v.emplace_back(37, std::vector<int>{6, 28, 54, 80, 106, 132, 158}, Blocks{{{30, {{{17, 122}, {4, 123}}}}, {28, {{{29, 46}, {14, 47}}}}, {30, {{{49, 24}, {10, 25}}}}, {30, {{{24, 15}, {46, 16}}}}}});
	v.emplace_back(38, std::vector<int>{6, 32, 58, 84, 110, 136, 162}, Blocks{{{30, {{{4, 122}, {18, 123}}}}, {28, {{{13, 46}, {32, 47}}}}, {30, {{{48, 24}, {14, 25}}}}, {30, {{{42, 15}, {32, 16}}}}}});
	v.emplace_back(39, std::vector<int>{6, 26, 54, 82, 110, 138, 166}, Blocks{{{30, {{{20, 117}, {4, 118}}}}, {28, {{{40, 47}, {7, 48}}}}, {30, {{{43, 24}, {22, 25}}}}, {30, {{{10, 15}, {67, 16}}}}}});
	// M has 18 * 47 + 31 * 48 = 2334 data and 49 * 28 = 1372 check codewords. Their sum, 3706,
	// becomes the total codeword count, because the constructor reads it from the Medium entry.
	v.emplace_back(40, std::vector<int>{6, 30, 58, 86, 114, 142, 170}, Blocks{{{30, {{{19, 118}, {6, 119}}}}, {28, {{{18, 47}, {31, 48}}}}, {30, {{{34, 24}, {34, 25}}}}, {30, {{{20, 15}, {61, 16}}}}}});
	// clang-format on
	return v;
}

// Single-group levels of Model 1 and Micro QR: {ec, blocks, data} per level, 0 = unsupported.
struct SimpleLevel {
	int ec, blocks, data;
};

// Fills the second group with zeros, so numBlocks and the codeword sums need no special case for
// single-group levels.
ECBlocks MakeBlocks(SimpleLevel l) { return ECBlocks{l.ec, {{{l.blocks, l.data}, {0, 0}}}}; }

// The argument order fixes the array index of each level, which ecBlocksForLevel later derives
// from the enum value.
Blocks MakeBlocks(SimpleLevel l, SimpleLevel m, SimpleLevel q, SimpleLevel h)
{
	return {MakeBlocks(l), MakeBlocks(m), MakeBlocks(q), MakeBlocks(h)};
}

// Each row is one version with its levels in the order L, M, Q, H. No first entry has a check
// codeword count below 7 or equal to 8; the two-argument constructor needs this to recognise Model
// 1. A new row with such a value would turn into a Micro version.
std::vector<Version> BuildModel1Versions()
{
	// clang-format off
	constexpr SimpleLevel TABLE[14][4] = {
		{{7, 1, 19}, {10, 1, 16}, {13, 1, 13}, {17, 1, 9}},
		{{10, 1, 36}, {16, 1, 30}, {22, 1, 24}, {30, 1, 16}},
		{{15, 1, 57}, {28, 1, 44}, {36, 1, 36}, {48, 1, 24}},
		{{20, 1, 80}, {40, 1, 60}, {50, 1, 50}, {66, 1, 34}},
		{{26, 1, 108}, {52, 1, 82}, {66, 1, 68}, {44, 2, 23}},
		{{34, 1, 136}, {32, 2, 53}, {42, 2, 43}, {56, 2, 29}},
		{{42, 1, 170}, {40, 2, 66}, {52, 2, 54}, {46, 3, 24}},
		{{24, 2, 104}, {48, 2, 80}, {64, 2, 64}, {56, 3, 29}},
		{{30, 2, 123}, {60, 2, 93}, {50, 3, 52}, {68, 3, 34}},
		{{34, 2, 145}, {68, 2, 111}, {58, 3, 61}, {58, 4, 31}},
		{{40, 2, 168}, {40, 4, 64}, {52, 4, 52}, {54, 5, 29}},
		{{46, 2, 192}, {46, 4, 73}, {58, 4, 61}, {62, 5, 33}},
		{{36, 3, 144}, {52, 4, 83}, {66, 4, 69}, {58, 6, 32}},
		{{40, 3, 163}, {60, 4, 92}, {60, 5, 62}, {66, 6, 35}},
	};
	// clang-format on
	std::vector<Version> v;
	v.reserve(14);
	for (int i = 0; i < 14; ++i) v.emplace_back(i + 1, MakeBlocks(TABLE[i][0], TABLE[i][1], TABLE[i][2], TABLE[i][3]));
	return v;
}

std::vector<Version> BuildMicroVersions()
{
	// Marks a level the version does not offer. Its sums are all zero, and callers can recognise
	// it by its check codeword count of 0.
	constexpr SimpleLevel NONE = {0, 0, 0};
	std::vector<Version> v;
	v.reserve(4);
	// The smallest version has only the first level, with 3 data and 2 check codewords, which is
	// why the two-argument constructor takes the total from Low: 5 codewords.
	v.emplace_back(1, MakeBlocks({2, 1, 3}, NONE, NONE, NONE));
	v.emplace_back(2, MakeBlocks({5, 1, 5}, {6, 1, 4}, NONE, NONE));
	v.emplace_back(3, MakeBlocks({6, 1, 11}, {8, 1, 9}, NONE, NONE));
	// The 8 check codewords of the first level are the reason the constructor tests for 8
	// separately: a plain upper limit would also catch the 7 of Model 1 version 1.
	v.emplace_back(4, MakeBlocks({8, 1, 16}, {10, 1, 14}, {14, 1, 10}, NONE));
	return v;
}

std::vector<Version> BuildRMQRVersions()
{
	// alignment columns by symbol width
	auto centers = [](int width) -> std::vector<int> {
		// The x coordinates depend on the width alone, so all heights of one width share them.
		switch (width) {
		case 43:
			return {21};
		case 59:
			return {19, 39};
		case 77:
			return {25, 51};
		case 99:
			return {23, 49, 75};
		case 139:
			return {27, 55, 83, 111};
		// Of the widths in RMQR_SIZES only 27 gets here; those symbols have no alignment column.
		default:
			return {};
		}
	};
	// {ec, {blocks, data}, {blocks, data}} for levels M and H
	struct Level {
		// Check codewords per block, shared by both groups. In the 8th row, H has blocks of 8 and
		// 9 data codewords with 16 check codewords each: 17 + 32 = 49, equal to 31 + 18 for M.
		int ec;
		ECBlocks::Group g1, g2;
	};
	// clang-format off
	constexpr Level TABLE[32][2] = {
		{{7, {1, 6}, {0, 0}}, {10, {1, 3}, {0, 0}}},
		{{9, {1, 12}, {0, 0}}, {14, {1, 7}, {0, 0}}},
		{{12, {1, 20}, {0, 0}}, {22, {1, 10}, {0, 0}}},
		{{16, {1, 28}, {0, 0}}, {30, {1, 14}, {0, 0}}},
		{{24, {1, 44}, {0, 0}}, {22, {2, 12}, {0, 0}}},
		{{9, {1, 12}, {0, 0}}, {14, {1, 7}, {0, 0}}},
		{{12, {1, 21}, {0, 0}}, {22, {1, 11}, {0, 0}}},
		{{18, {1, 31}, {0, 0}}, {16, {1, 8}, {1, 9}}},
		{{24, {1, 42}, {0, 0}}, {22, {2, 11}, {0, 0}}},
		{{18, {1, 31}, {1, 32}}, {22, {3, 11}, {0, 0}}},
		{{8, {1, 7}, {0, 0}}, {10, {1, 5}, {0, 0}}},
		{{12, {1, 19}, {0, 0}}, {20, {1, 11}, {0, 0}}},
		{{16, {1, 31}, {0, 0}}, {16, {1, 7}, {1, 8}}},
		{{24, {1, 43}, {0, 0}}, {22, {1, 11}, {1, 12}}},
		{{16, {1, 28}, {1, 29}}, {30, {1, 14}, {1, 15}}},
		{{24, {2, 42}, {0, 0}}, {30, {3, 14}, {0, 0}}},
		{{9, {1, 12}, {0, 0}}, {14, {1, 7}, {0, 0}}},
		{{14, {1, 27}, {0, 0}}, {28, {1, 13}, {0, 0}}},
		{{22, {1, 38}, {0, 0}}, {20, {2, 10}, {0, 0}}},
		{{16, {1, 26}, {1, 27}}, {28, {1, 14}, {1, 15}}},
		{{20, {1, 36}, {1, 37}}, {26, {1, 11}, {2, 12}}},
		{{20, {2, 35}, {1, 36}}, {28, {2, 13}, {2, 14}}},
		{{18, {1, 33}, {0, 0}}, {18, {1, 7}, {1, 8}}},
		{{26, {1, 48}, {0, 0}}, {24, {2, 13}, {0, 0}}},
		{{18, {1, 33}, {1, 34}}, {24, {2, 10}, {1, 11}}},
		{{24, {2, 44}, {0, 0}}, {22, {4, 12}, {0, 0}}},
		{{24, {2, 42}, {1, 43}}, {26, {1, 13}, {4, 14}}},
		{{22, {1, 39}, {0, 0}}, {20, {1, 10}, {1, 11}}},
		{{16, {2, 28}, {0, 0}}, {30, {2, 14}, {0, 0}}},
		{{22, {2, 39}, {0, 0}}, {28, {1, 12}, {2, 13}}},
		{{20, {2, 33}, {1, 34}}, {26, {4, 14}, {0, 0}}},
		{{20, {4, 38}, {0, 0}}, {26, {2, 12}, {4, 13}}},
	};
	// clang-format on
	std::vector<Version> v;
	v.reserve(32);
	for (int i = 0; i < 32; ++i) {
		const auto& [m, h] = TABLE[i];
		// Only M and H exist, at indexes 1 and 3. The entry at index 0 must stay empty, because
		// the constructor takes a check codeword count of 0 there as the sign of rMQR; any other
		// value would make it Model 2.
		Blocks blocks = {ECBlocks{}, ECBlocks{m.ec, {m.g1, m.g2}}, ECBlocks{}, ECBlocks{h.ec, {h.g1, h.g2}}};
		// Row i and RMQR_SIZES[i] must describe the same version, since the alignment columns come
		// from that size.
		v.emplace_back(i + 1, centers(RMQR_SIZES[i].width), blocks);
	}
	return v;
}

const Version* FromTable(const std::vector<Version>& table, int number)
{
	// Numbers start at 1 while the vector starts at 0. Zero, negative numbers and numbers past the
	// end give nullptr. The pointer refers into the vector, so the table must not be resized or
	// destroyed while it is in use.
	return number >= 1 && number <= static_cast<int>(table.size()) ? &table[number - 1] : nullptr;
}

} // namespace

// The total comes from the Medium entry because rMQR leaves Low empty. For rMQR version 1 that is
// 6 + 7 = 13, for Model 2 version 1 it is 16 + 10 = 26. The initializers read the parameter
// levelBlocks, so they do not depend on the order of the members.
Version::Version(int versionIndex, std::vector<int> alignmentCenters, const std::array<ECBlocks, 4>& levelBlocks)
	: _versionIndex(versionIndex)
	, _alignmentCenters(std::move(alignmentCenters))
	, _levelBlocks(levelBlocks)
	, _totalCodewordCount(levelBlocks[static_cast<int>(ErrorCorrectionLevel::Medium)].totalCodewords())
	, _symbolType(levelBlocks[0].ecCodewordsPerBlock != 0 ? Type::Model2 : Type::rMQR)
{
}

// Alignment centres stay empty here, so buildFunctionPattern draws no alignment patterns for these
// types. The type test works only because the first-level counts of the Micro table (2, 5, 6, 8)
// do not occur in the Model 1 table; check both tables before adding a value to either.
Version::Version(int versionIndex, const std::array<ECBlocks, 4>& levelBlocks)
	: _versionIndex(versionIndex)
	, _levelBlocks(levelBlocks)
	, _totalCodewordCount(levelBlocks[static_cast<int>(ErrorCorrectionLevel::Low)].totalCodewords())
	, _symbolType(levelBlocks[0].ecCodewordsPerBlock < 7 || levelBlocks[0].ecCodewordsPerBlock == 8 ? Type::Micro
																									: Type::Model1)
{
}

const ECBlocks& Version::ecBlocksForLevel(ErrorCorrectionLevel level) const
{
	// Static, so that the returned reference stays valid after the call.
	static const ECBlocks NO_BLOCKS = {};
	int index = static_cast<int>(level);
	// An index outside 0..3 yields the shared empty entry. A level inside the range that the
	// version lacks yields its own zeroed entry, so both cases look alike to the caller.
	return index >= 0 && index < 4 ? _levelBlocks[index] : NO_BLOCKS;
}

const Version* Version::Model1(int number)
{
	// A function-local static is initialised once, on the first call, even when several threads
	// call at the same time. Being const, the vector cannot reallocate, so the pointers handed out
	// stay valid until it is destroyed at program exit. The same holds for the other three tables.
	static const std::vector<Version> versions = BuildModel1Versions();
	return FromTable(versions, number);
}

const Version* Version::Model2(int number)
{
	static const std::vector<Version> versions = BuildModel2Versions();
	return FromTable(versions, number);
}

const Version* Version::Micro(int number)
{
	static const std::vector<Version> versions = BuildMicroVersions();
	return FromTable(versions, number);
}

const Version* Version::rMQR(int number)
{
	static const std::vector<Version> versions = BuildRMQRVersions();
	return FromTable(versions, number);
}

const Version* Version::FromNumber(int number, Type type)
{
	switch (type) {
	case Type::Model1:
		return Model1(number);
	case Type::Model2:
		return Model2(number);
	case Type::Micro:
		return Micro(number);
	case Type::rMQR:
		return rMQR(number);
	}
	// Reached only for a value that is none of the enumerators.
	return nullptr;
}

PointT<int> Version::SymbolSize(int version, Type type)
{
	auto square = [](int side) { return PointT<int>{side, side}; };
	switch (type) {
	case Type::Model1:
		// Each version adds 4 modules per side: version 1 gives 21, version 2 gives 25.
		return version >= 1 && version <= 32 ? square(17 + 4 * version) : PointT<int>{};
	case Type::Model2:
		return version >= 1 && version <= 40 ? square(17 + 4 * version) : PointT<int>{};
	case Type::Micro:
		// Micro symbols grow by 2 modules per version, from 11 for version 1 to 17 for version 4.
		return version >= 1 && version <= 4 ? square(9 + 2 * version) : PointT<int>{};
	case Type::rMQR:
		return version >= 1 && version <= 32
				   ? PointT<int>{RMQR_SIZES[version - 1].width, RMQR_SIZES[version - 1].height}
				   : PointT<int>{};
	}
	return {};
}

bool Version::IsValidSize(PointT<int> size, Type type)
{
	const bool square = size.x == size.y;
	const int side = size.x;
	switch (type) {
	case Type::Model1:
		return square && side >= 21 && side <= 145 && side % 4 == 1;
	case Type::Model2:
		return square && side >= 21 && side <= 177 && side % 4 == 1;
	case Type::Micro:
		return square && side >= 11 && side <= 17 && side % 2 == 1;
	case Type::rMQR:
		// The cheap parity and range tests reject most other sizes before the table search, which
		// has the final say: 27 x 7 passes every test before it but is not in the table.
		return !square && size.x % 2 == 1 && size.y % 2 == 1 && size.x >= 27 && size.x <= 139 && size.y >= 7 &&
			   size.y <= 17 &&
			   std::find(std::begin(RMQR_SIZES), std::end(RMQR_SIZES), Size{size.x, size.y}) != std::end(RMQR_SIZES);
	}
	return false;
}

bool Version::HasValidSize(const BitMatrix& bitMatrix, Type type)
{
	return IsValidSize({bitMatrix.width(), bitMatrix.height()}, type);
}

bool Version::HasValidSize(const BitMatrix& bitMatrix)
{
	// The order of the types does not matter, as the result does not tell which one matched.
	for (Type type : {Type::Model1, Type::Model2, Type::Micro, Type::rMQR})
		if (HasValidSize(bitMatrix, type)) return true;
	return false;
}

// Gives only the number, not the type: 21 x 21, 11 x 11 and 43 x 7 all return 1. The caller has to
// know or determine the type separately.
int Version::Number(PointT<int> size)
{
	if (size.x != size.y) {
		auto it = std::find(std::begin(RMQR_SIZES), std::end(RMQR_SIZES), Size{size.x, size.y});
		return it != std::end(RMQR_SIZES) ? static_cast<int>(it - std::begin(RMQR_SIZES)) + 1 : 0;
	}
	const int side = size.x;
	// The smallest side here is 21 and the largest Micro side is 17, so the two square ranges
	// cannot overlap. Side 45 gives (45 - 17) / 4 = 7, side 13 in the next test gives 2.
	if (side >= 21 && side <= 177 && side % 4 == 1) return (side - 17) / 4;
	if (side >= 11 && side <= 17 && side % 2 == 1) return (side - 9) / 2;
	return 0;
}

int Version::Number(const BitMatrix& bitMatrix) { return Number(PointT<int>{bitMatrix.width(), bitMatrix.height()}); }

const std::array<int, 34>& Version::VersionInformationCodewords() { return VERSION_INFO_WORDS; }

// Takes the word with the fewest differing bits to either copy. Leaving versionBitsB at 0 does no
// harm: every word has at least 8 set bits (0x07C94 has exactly 8), so 0 stays outside the limit
// of 3.
const Version* Version::DecodeVersionInformation(int versionBitsA, int versionBitsB)
{
	int bestDifference = std::numeric_limits<int>::max();
	int bestVersion = 0;
	for (int i = 0; i < static_cast<int>(VERSION_INFO_WORDS.size()); ++i) {
		const int targetVersion = VERSION_INFO_WORDS[i];
		// Either copy may be the better read; the first closest candidate wins.
		for (int bits : {versionBitsA, versionBitsB}) {
			// XOR leaves a 1 for each differing bit; the cast is required because std::popcount
			// accepts only unsigned types. Stray bits above bit 17 count as errors too.
			int difference = std::popcount(static_cast<unsigned>(bits ^ targetVersion));
			// The strict comparison keeps the earlier candidate on a tie, that is the lower
			// version and, within one version, copy A.
			if (difference < bestDifference) {
				bestVersion = i + 7;
				bestDifference = difference;
			}
		}
		// An exact match cannot be beaten, so the remaining words are skipped.
		if (bestDifference == 0) break;
	}
	// 18-bit BCH code with minimum distance 8: up to 3 wrong bits can be corrected.
	return bestDifference <= 3 ? Model2(bestVersion) : nullptr;
}

// Regions are given as left, top, width, height. They may overlap, since setting a module twice
// changes nothing; the result marks reserved modules, not their colours.
BitMatrix Version::buildFunctionPattern() const
{
	if (isRMQR()) {
		const auto [width, height] = symbolSize();
		BitMatrix bitMatrix(width, height);

		// Edge timing patterns and borders
		bitMatrix.setRegion(0, 0, width, 1);
		bitMatrix.setRegion(0, height - 1, width, 1);
		// The side columns leave out the corners, which the two rows above already cover.
		bitMatrix.setRegion(0, 1, 1, height - 2);
		bitMatrix.setRegion(width - 1, 1, 1, height - 2);

		// Alignment patterns and their vertical timing columns
		for (int x : _alignmentCenters) {
			// Two rows are enough, because the border row completes the 3 x 3 pattern; the same
			// applies at the bottom edge.
			bitMatrix.setRegion(x - 1, 1, 3, 2);
			bitMatrix.setRegion(x - 1, height - 3, 3, 2);
			// Fills the column between the two patterns, rows 3 to height - 4. In a 7-high symbol
			// that is the single row 3.
			bitMatrix.setRegion(x, 3, 1, height - 6);
		}

		// Finder pattern with its separator (the separator's bottom row is the border in 7-high symbols)
		bitMatrix.setRegion(1, 1, 7, std::min(7, height - 1));
		// Format information next to the finder pattern
		bitMatrix.setRegion(8, 1, 3, 5);
		// These 3 modules and the 15 of the region before make 18 format modules; the copy beside
		// the sub-finder pattern has the same 15 + 3 split.
		bitMatrix.setRegion(11, 1, 1, 3);

		// Sub-finder pattern
		bitMatrix.setRegion(width - 5, height - 5, 4, 4);
		// Format information next to the sub-finder pattern
		bitMatrix.setRegion(width - 8, height - 6, 3, 5);
		bitMatrix.setRegion(width - 5, height - 6, 3, 1);

		// Corner finder sub-patterns
		bitMatrix.setRegion(width - 2, 1, 1, 1);
		// At heights 7 and 9 this module already lies in the finder region. At height 11 it is row
		// 9, below the finder region that ends at row 7.
		if (height > 9) bitMatrix.setRegion(1, height - 2, 1, 1);

		return bitMatrix;
	}

	// Model 1 uses the Model 2 formula; for the versions 1 to 14 that Model1 offers, both give the
	// same side.
	const int dimension = SymbolSize(_versionIndex, isModel1() ? Type::Model2 : _symbolType).x;
	BitMatrix bitMatrix(dimension, dimension);

	// Top left finder pattern, separator and format information
	bitMatrix.setRegion(0, 0, 9, 9);

	if (isMicro()) {
		// Timing patterns along the top and left edges
		bitMatrix.setRegion(9, 0, dimension - 9, 1);
		bitMatrix.setRegion(0, 9, 1, dimension - 9);
		// Micro symbols have a single finder pattern, so nothing below applies to them.
		return bitMatrix;
	}

	// Top right and bottom left finder patterns with separators and format information
	bitMatrix.setRegion(dimension - 8, 0, 8, 9);
	bitMatrix.setRegion(0, dimension - 8, 9, 8);

	// Alignment patterns, except where they would overlap a finder pattern
	const int max = static_cast<int>(_alignmentCenters.size());
	for (int x = 0; x < max; ++x) {
		const int i = _alignmentCenters[x] - 2;
		for (int y = 0; y < max; ++y) {
			// Skips the three corners with finder patterns. With centres 6 and 18 (version 2) only
			// the pattern at (18, 18) remains, covering 16 to 20 in both directions. An empty list
			// does not enter the loop at all.
			if ((x == 0 && (y == 0 || y == max - 1)) || (x == max - 1 && y == 0)) continue;
			bitMatrix.setRegion(_alignmentCenters[y] - 2, i, 5, 5);
		}
	}

	// Timing patterns
	bitMatrix.setRegion(6, 9, 1, dimension - 17);
	bitMatrix.setRegion(9, 6, dimension - 17, 1);

	if (_versionIndex > 6) {
		// Version information
		bitMatrix.setRegion(dimension - 11, 0, 3, 6);
		bitMatrix.setRegion(0, dimension - 11, 6, 3);
	}

	return bitMatrix;
}

} // namespace Symbra::QRCode
