#include "maxicode/MCDecoder.h"

#include "BitMatrix.h"
#include "Content.h"
#include "StructuredAppend.h"
#include "maxicode/MCBitMatrixParser.h"
#include "MCTestSymbol.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

using namespace Symbra;
using namespace Symbra::MaxiCode;
using namespace Symbra::MaxiCode::Test;

namespace {

// Module grids written by zint (hex dump: four bytes per row, 30 modules used).
// Mode 4, "Symbra MaxiCode 4".
const std::string ZINT_MODE4 =
	"08 C0 37 5C C5 4E B2 00 A2 FC B0 AC 55 55 55 50 00 00 00 08 AA AA AA A0 55 55 55 50 00 00 00 08 "
	"AA AA AA A4 55 7E 09 50 00 3C 84 08 AA 40 22 A0 55 60 35 58 01 00 08 08 AB 00 1A A0 57 00 01 58 "
	"02 80 08 04 A9 00 0A A8 57 80 19 5C 02 40 10 08 A9 E0 16 A8 55 40 49 58 00 69 F4 0C AA 20 72 A0 "
	"55 55 51 1C 00 00 01 78 AA AA A9 78 ED 49 A6 40 86 FD 8E 68 46 02 2B 90 CE FF FE A8 CF 22 A4 80 "
	"F5 55 E1 D0 ";
// Mode 2, postcode 12345, country 840, service 001, "Parcel 7".
const std::string ZINT_MODE2 =
	"B2 03 75 5C 30 2F 20 08 39 E3 3A A4 55 55 55 50 00 00 00 00 AA AA AA A8 55 55 55 58 00 00 00 00 "
	"AA AA AA A0 55 3C 1D 58 00 50 00 08 AA 20 56 A0 55 00 05 5C 03 00 00 08 A9 00 02 AC 55 00 0D 58 "
	"00 80 08 00 AA 80 1A A0 55 00 01 54 01 80 04 08 A8 C0 06 A8 55 80 65 50 00 A0 6C 0C AA 2C 4E A8 "
	"55 55 55 EC 00 00 0B E0 AA AA A5 20 B2 32 1C E0 A2 35 57 54 02 36 BF D0 DC 90 C1 98 73 A9 37 68 "
	"B9 AF 81 E8 ";
// Mode 3, postcode "B1050", country 056, service 999, "Colis 9".
const std::string ZINT_MODE3 =
	"30 2D D5 5C 3F 4C 40 00 FC BC AA A0 55 55 55 58 00 00 00 00 AA AA AA A8 55 55 55 54 00 00 00 08 "
	"AA AA AA A0 55 78 25 58 00 1C 14 0C AA 80 D2 A0 57 C0 21 54 00 C0 18 00 AA 40 1E A4 55 80 01 50 "
	"02 80 08 04 AB 00 0A A8 55 00 1D 54 02 80 1C 08 AB C0 0A A8 55 E0 1D 58 00 E0 78 04 AA B6 46 A0 "
	"55 55 5C F4 00 00 03 E8 AA AA A5 1C 30 91 ED F0 DE 27 85 74 F9 2D 0E 48 95 B2 B8 3C 71 68 ED 90 "
	"8D 4F A4 A4 ";
// Mode 2 with the "[)>" RS "01" GS "96" message header, postcode 152382802, country 840, service 001.
const std::string ZINT_MODE2_HEADER =
	"D7 6F BF BC 55 70 D8 48 DB 12 A6 44 E2 AB FF F8 3C 2C 98 0C 27 2A A0 00 EF EF EF F8 98 32 70 28 "
	"46 2A A9 C4 DE 34 1B F0 33 3C 0E A4 BA 80 5F 68 A8 00 16 FC F6 00 1B 88 A9 00 06 74 21 00 1C 78 "
	"4C 80 08 28 02 80 0A 08 13 C0 0E A8 0A C0 08 C0 83 A0 1D 80 A2 00 36 80 20 E9 66 94 67 2A 60 20 "
	"0A 2C 55 E8 9C 3E 0D A8 C8 94 A0 34 04 6D 3A F0 5D 29 0F 68 DC EA AD D0 6F 15 17 4C 1E 98 78 58 "
	"12 8C 07 CC ";

std::string Escaped(const DecoderResult& r) { return r.content.text(TextMode::EscapedControls); }

} // namespace

TEST(MCBitMatrixParserTest, ModuleTableCoversEveryBitOnce)
{
	std::vector<int> seen(864, 0);
	int light = 0, dark = 0;
	for (const auto& row : MODULE_BIT_INDEX)
		for (int v : row) {
			ASSERT_GE(v, -3);
			ASSERT_LT(v, 864);
			if (v >= 0) ++seen[v];
			light += v == -1;
			dark += v == -2;
		}
	EXPECT_TRUE(std::all_of(seen.begin(), seen.end(), [](int n) { return n == 1; }));
	EXPECT_EQ(light + dark, 18 + 2); // orientation modules and the two dark corner modules of the first row
	for (int y = 1; y < MATRIX_HEIGHT; y += 2) EXPECT_EQ(MODULE_BIT_INDEX[y][29], -3) << y;
}

TEST(MCBitMatrixParserTest, ReadCodewordsPlacesEachBit)
{
	// One dark module per codeword bit, one at a time: it must land in the right bit of the right codeword.
	for (int b : {0, 5, 6, 119, 120, 401, 816, 863}) {
		BitMatrix grid(MATRIX_WIDTH, MATRIX_HEIGHT);
		for (int y = 0; y < MATRIX_HEIGHT; ++y)
			for (int x = 0; x < MATRIX_WIDTH; ++x)
				if (MODULE_BIT_INDEX[y][x] == b) grid.set(x, y);
		const auto cw = BitMatrixParser::ReadCodewords(grid);
		ASSERT_EQ(cw.size(), 144u);
		for (int i = 0; i < 144; ++i) EXPECT_EQ(cw[i], i == b / 6 ? 1 << (5 - b % 6) : 0) << b;
	}
	// Modules that carry no data are ignored; a smaller grid reads as light where it has no modules.
	BitMatrix full(MATRIX_WIDTH, MATRIX_HEIGHT);
	full.setRegion(0, 0, MATRIX_WIDTH, MATRIX_HEIGHT);
	auto cw = BitMatrixParser::ReadCodewords(full);
	EXPECT_TRUE(std::all_of(cw.begin(), cw.end(), [](uint8_t c) { return c == 0x3F; }));
	cw = BitMatrixParser::ReadCodewords(BitMatrix(3, 2));
	EXPECT_TRUE(std::all_of(cw.begin(), cw.end(), [](uint8_t c) { return c == 0; }));
}

TEST(MCDecoderTest, ZintSymbols)
{
	struct Case {
		const std::string& dump;
		std::string text;
		const char* identifier;
		const char* ecLevel;
	};
	const Case cases[] = {
		{ZINT_MODE4, "Symbra MaxiCode 4", "]U0", "4"},
		{ZINT_MODE2, "12345<GS>840<GS>001<GS>Parcel 7", "]U1", "2"},
		{ZINT_MODE3, "B1050 <GS>056<GS>999<GS>Colis 9", "]U1", "3"},
		{ZINT_MODE2_HEADER,
		 "[)><RS>01<GS>96152382802<GS>840<GS>001<GS>1Z00004951<GS>UPSN<GS>06X610<GS>159<GS>1234567<GS>1/1<GS><GS>Y<GS>"
		 "634 ALPHA DR<GS>PITTSBURGH<GS>PA<RS><EOT>",
		 "]U1", "2"},
	};
	for (const auto& c : cases) {
		auto r = Decode(FromDump(c.dump));
		ASSERT_TRUE(r.isValid()) << c.text << ": " << ToString(r.error);
		EXPECT_EQ(Escaped(r), c.text);
		EXPECT_EQ(r.content.identifier.toString(), c.identifier);
		EXPECT_EQ(r.ecLevelName, c.ecLevel);
		EXPECT_FALSE(r.readerProgramming);
		EXPECT_EQ(r.sequence.segmentIndex, -1);
	}
}
