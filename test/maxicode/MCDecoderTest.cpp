#include "maxicode/MCDecoder.h"

#include "BitMatrix.h"
#include "Content.h"
#include "MCTestSymbol.h"
#include "StructuredAppend.h"
#include "maxicode/MCBitMatrixParser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

using namespace Symbra;
using namespace Symbra::MaxiCode;
using namespace Symbra::MaxiCode::Testing;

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

// Mode 4 with ECI 26 (UTF-8), "Grüße €".
const std::string ZINT_ECI26 =
	"CD C7 3F 7C CE EF 33 B8 34 EE 44 78 55 55 55 50 00 00 00 08 AA AA AA A8 55 55 55 5C 00 00 00 00 "
	"AA AA AA A8 55 FB 05 58 00 57 84 04 AA C0 32 A8 54 60 05 50 03 C0 34 08 A8 80 1E A0 57 00 01 50 "
	"02 80 08 00 AB 80 0A A8 55 40 19 50 01 80 20 00 AA 00 1E A0 55 C0 49 50 00 E9 E4 04 AA A7 76 A8 "
	"55 55 5C 30 00 00 06 00 AA AA AA 58 9D 2A C0 60 B4 0F D3 C0 84 FD C5 70 41 B6 35 D8 8F 44 AB 68 "
	"30 7A 16 00 ";
// Mode 4, second of three symbols in a structured-append sequence, "Part two".
const std::string ZINT_APPEND_2_OF_3 =
	"85 55 55 5C B0 00 00 08 FA AA AA A4 55 55 55 50 00 00 00 08 AA AA AA A8 55 55 55 58 00 00 00 08 "
	"AA AA AA A8 55 F2 15 50 00 B4 94 08 AA C0 06 A8 56 A0 11 54 02 80 08 08 AA 00 06 A8 57 00 0D 58 "
	"00 80 08 04 AB 00 0A A8 57 C0 19 58 00 40 30 08 AA 40 12 A0 55 C0 05 58 00 66 E8 08 AA 23 4A A8 "
	"55 55 59 B8 00 00 0B C8 AA AA AC B4 FE 8A 29 F8 8B 24 83 84 07 47 88 78 7E 04 FF 20 F5 5D 6B 90 "
	"89 6B 3F 1C ";
// Mode 6 (reader programming), "PROGRAM".
const std::string ZINT_MODE6 =
	"55 55 55 5C 00 00 00 00 AA AA AA A8 55 55 55 58 00 00 00 04 AA AA AA A0 55 55 55 58 00 00 00 08 "
	"AA AA AA A4 55 B8 2D 50 00 10 98 00 AA 20 6A A8 54 60 29 58 01 00 38 00 A8 80 12 A0 57 00 09 58 "
	"00 80 08 08 A8 80 0A A0 54 80 05 5C 02 C0 3C 08 A8 80 16 AC 55 00 01 50 00 69 58 0C AA 60 76 A8 "
	"55 55 5F 5C 00 00 0F 58 AA AA A0 08 FF 0F 05 00 5A F0 F5 50 AA 05 5F A8 F5 A0 F5 A8 5A F5 AA F0 "
	"50 05 AA 50 ";
// Mode 5, "Mode five".
const std::string ZINT_MODE5 =
	"15 55 55 5C 80 00 00 00 AA AA AA A8 55 55 55 58 00 00 00 08 AA AA AA A0 55 55 55 54 00 00 00 08 "
	"AA AA AA A0 55 3D 0D 50 00 3F 98 04 AA 20 96 A0 57 A0 29 50 00 80 38 00 A9 40 1E AC 55 00 09 50 "
	"00 80 08 00 A9 00 0A A8 56 40 01 58 01 80 18 00 AA 60 06 AC 07 80 04 18 7B 22 EE C8 AD 7C 5A E8 "
	"38 AB F4 50 3E B2 1A 20 99 F6 CD F4 CB 3A F3 40 BC 43 E2 9C B3 B6 FC 28 FD 5D A6 10 D2 65 BF 50 "
	"BE 54 C3 24 ";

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
		bool readerProgramming = false;
		int segmentIndex = -1;
		int segmentCount = -1;
	};
	const Case cases[] = {
		{ZINT_MODE4, "Symbra MaxiCode 4", "]U0", "4"},
		{ZINT_MODE2, "12345<GS>840<GS>001<GS>Parcel 7", "]U1", "2"},
		{ZINT_MODE3, "B1050 <GS>056<GS>999<GS>Colis 9", "]U1", "3"},
		{ZINT_MODE2_HEADER,
		 "[)><RS>01<GS>96152382802<GS>840<GS>001<GS>1Z00004951<GS>UPSN<GS>06X610<GS>159<GS>1234567<GS>1/1<GS><GS>Y<GS>"
		 "634 ALPHA DR<GS>PITTSBURGH<GS>PA<RS><EOT>",
		 "]U1", "2"},
		{ZINT_ECI26, "Grüße €", "]U2", "4"},
		{ZINT_APPEND_2_OF_3, "Part two", "]U0", "4", false, 1, 3},
		{ZINT_MODE6, "PROGRAM", "]U0", "6", true},
		{ZINT_MODE5, "Mode five", "]U0", "5"},
	};
	for (const auto& c : cases) {
		auto r = Decode(FromDump(c.dump));
		ASSERT_TRUE(r.isValid()) << c.text << ": " << ToString(r.error);
		EXPECT_EQ(Escaped(r), c.text);
		EXPECT_EQ(r.content.identifier.toString(r.content.hasECI), c.identifier);
		EXPECT_EQ(r.ecLevelName, c.ecLevel);
		EXPECT_EQ(r.readerProgramming, c.readerProgramming);
		EXPECT_EQ(r.sequence.segmentIndex, c.segmentIndex);
		EXPECT_EQ(r.sequence.segmentCount, c.segmentCount);
	}
}

namespace {

// Sets the bits of `value` at the 1-based positions of the primary data codewords, first position most significant.
void SetBits(std::vector<int>& data, std::initializer_list<int> positions, unsigned value)
{
	int shift = static_cast<int>(positions.size());
	for (int q : positions) {
		--shift;
		const int bit = 5 - (q - 1) % 6;
		data.at((q - 1) / 6) = (data.at((q - 1) / 6) & ~(1 << bit)) | (((value >> shift) & 1) << bit);
	}
}

// Data codewords of a mode 2 symbol: numeric postcode of `length` digits, country, service, then `message`.
std::vector<int> Mode2(int length, unsigned postcode, unsigned country, unsigned service, std::vector<int> message)
{
	std::vector<int> data(10, 0);
	data[0] = 2;
	SetBits(data, {33, 34, 35, 36, 25, 26, 27, 28, 29, 30, 19, 20, 21, 22, 23,
				   24, 13, 14, 15, 16, 17, 18, 7,  8,  9,  10, 11, 12, 1,  2},
			postcode);
	SetBits(data, {39, 40, 41, 42, 31, 32}, length);
	SetBits(data, {53, 54, 43, 44, 45, 46, 47, 48, 37, 38}, country);
	SetBits(data, {55, 56, 57, 58, 59, 60, 49, 50, 51, 52}, service);
	data.insert(data.end(), message.begin(), message.end());
	return data;
}

// Codewords of the nine digits of a numeric shift.
std::vector<int> NumericShift(int value)
{
	return {31, (value >> 24) & 0x3F, (value >> 18) & 0x3F, (value >> 12) & 0x3F, (value >> 6) & 0x3F, value & 0x3F};
}

std::string Characters(std::vector<int> codewords, SequenceInfo* sequence = nullptr, Content* out = nullptr)
{
	ByteArray data;
	for (int c : codewords) data.push_back(static_cast<uint8_t>(c));
	Content content;
	SequenceInfo si;
	DecodeCharacters(data, 0, static_cast<int>(data.size()), content, si);
	if (sequence) *sequence = si;
	if (out) *out = content;
	return std::string(content.bytes.begin(), content.bytes.end());
}

std::vector<int> operator+(std::vector<int> a, const std::vector<int>& b)
{
	a.insert(a.end(), b.begin(), b.end());
	return a;
}

} // namespace

TEST(MCDecoderTest, CodeSetsShiftsAndLatches)
{
	struct Case {
		std::vector<int> codewords;
		std::string bytes;
	};
	const Case cases[] = {
		{{1, 2, 32, 48, 57, 0, 28, 29, 30}, "AB 09\r\x1C\x1D\x1E"},
		{{59, 1, 1}, "aA"},             // SHIFT B applies to one character
		{{63, 1, 63, 1}, "aA"},         // LATCH B, then LATCH A
		{{63, 1, 56, 1, 2, 3}, "aABc"}, // two SHIFT A
		{{63, 57, 1, 2, 3, 4}, "ABCd"}, // three SHIFT A
		{{60, 0, 1},
		 "\xC0"
		 "A"},                       // SHIFT C
		{{61, 36, 47, 1}, "\xFF/A"}, // SHIFT D, then back in set A
		{{63, 62, 30, 1},
		 "\x1B"
		 "a"}, // SHIFT E from set B
		{{60, 60, 0, 0, 58, 1},
		 "\xC0\xC0"
		 "A"}, // SHIFT C, LOCK-IN, LATCH A
		{{62, 62, 0, 28, 29, 37, 63, 1},
		 std::string("\0\xA0"
					 "a",
					 3)},   // LOCK-IN in set E, PAD, LATCH B
		{{1, 33, 2}, "AB"}, // PAD after the first codeword adds nothing
		{NumericShift(123456789) + std::vector<int>{1}, "123456789A"},
		{NumericShift(42), "000000042"},
		{std::vector<int>{59} + NumericShift(7) + std::vector<int>{1}, "000000007A"}, // a shifted NS ends the shift
	};
	for (const auto& c : cases) EXPECT_EQ(Characters(c.codewords), c.bytes);
}

TEST(MCDecoderTest, NumericShiftBeyondNineDigits)
{
	try {
		Characters(NumericShift(1000000000));
		FAIL() << "no error";
	} catch (const Error& e) {
		EXPECT_EQ(e.kind(), Error::Format);
		EXPECT_EQ(e.message(), "Invalid value");
	}
	// In a symbol the error is reported, not thrown.
	auto r = Decode(Symbol(std::vector<int>{4, 1} + NumericShift(0x3FFFFFFF)));
	EXPECT_EQ(r.error.kind(), Error::Format);
	EXPECT_EQ(r.error.message(), "Invalid value");
}

TEST(MCDecoderTest, ECIDesignators)
{
	struct Case {
		std::vector<int> codewords;
		int eci;
	};
	const Case cases[] = {
		{{27, 26, 1}, 26},
		{{27, 0x20 | 0x0F, 0x3F, 1}, 1023},
		{{27, 0x30 | 0x07, 0x3F, 0x3F, 1}, 32767},
		{{27, 0x38 | 0x03, 0x3F, 0x3F, 0x3F, 1}, 0xFFFFF},
		{{27, 0x3C, 0, 0, 3, 1}, 3}, // a stray bit in the 4-codeword prefix is not part of the number
	};
	for (const auto& c : cases) {
		Content content;
		EXPECT_EQ(Characters(c.codewords, nullptr, &content), "A");
		ASSERT_EQ(content.encodingMarks.size(), 1u);
		EXPECT_EQ(ToInt(content.encodingMarks[0].eci), c.eci);
		EXPECT_EQ(content.encodingMarks[0].byteOffset, 0);
		EXPECT_TRUE(content.hasECI);
	}
	// ECI 3 in the middle: the bytes after it are Latin-1.
	auto r = Decode(Symbol(std::vector<int>{4, 1, 27, 3, 60, 33}));
	ASSERT_TRUE(r.isValid());
	EXPECT_EQ(r.content.text(TextMode::Decoded), "A\u00DC");
	EXPECT_EQ(r.content.identifier.toString(r.content.hasECI), "]U2");
	ASSERT_EQ(r.content.encodingMarks.size(), 1u);
	EXPECT_EQ(r.content.encodingMarks[0].byteOffset, 1);
}

TEST(MCDecoderTest, FunctionCharacterPastTheData)
{
	for (const auto& codewords :
		 {std::vector<int>{1, 27}, std::vector<int>{1, 27, 0x3C, 0}, std::vector<int>{31, 1, 2}})
		EXPECT_THROW(Characters(codewords), std::out_of_range);
	// At the end of a symbol's message the error is reported.
	std::vector<int> data = Message(4, "");
	data.resize(93, 33);
	data.push_back(27);
	auto r = Decode(Symbol(data));
	EXPECT_EQ(r.error.kind(), Error::Format);
}

TEST(MCDecoderTest, StructuredAppendHeader)
{
	struct Case {
		int codeword;
		int index;
		int count;
	};
	const Case cases[] = {
		{(1 << 3) | 2, 1, 3}, {(0 << 3) | 7, 0, 8}, {(7 << 3) | 7, 7, 8}, {(3 << 3) | 1, 3, 0}, {(0 << 3) | 0, 0, 0},
	};
	for (const auto& c : cases) {
		SequenceInfo si;
		EXPECT_EQ(Characters({33, c.codeword, 1, 33}, &si), "A");
		EXPECT_EQ(si.segmentIndex, c.index);
		EXPECT_EQ(si.segmentCount, c.count);
	}
	// Only a PAD as the first character starts the header.
	SequenceInfo si;
	EXPECT_EQ(Characters({1, 33, 10}, &si), "AJ");
	EXPECT_EQ(si.segmentIndex, -1);
}

TEST(MCDecoderTest, NumericPostcodeLength)
{
	struct Case {
		int length;
		unsigned value;
		std::string postcode;
	};
	const Case cases[] = {
		{5, 123, "00123"},
		{3, 12345, "123"},
		{0, 12345, ""},
		{9, 123456789, "123456789"},
		{15, 987654321, "987654321"},
		{9, 0x3FFFFFFF, "107374182"},
	};
	for (const auto& c : cases) {
		auto r = Decode(Symbol(Mode2(c.length, c.value, 250, 1, {1})));
		ASSERT_TRUE(r.isValid()) << ToString(r.error);
		EXPECT_EQ(Escaped(r), c.postcode + "<GS>250<GS>001<GS>A");
	}
	// Country and service above 999 are capped.
	auto r = Decode(Symbol(Mode2(2, 12, 1023, 1000, {1})));
	EXPECT_EQ(Escaped(r), "12<GS>999<GS>999<GS>A");
}

TEST(MCDecoderTest, CarrierMessageAfterISO15434Header)
{
	// "[)>" RS "01" GS "96" starts the message: the carrier message follows the 9 header bytes.
	const std::vector<int> header = {63, 42, 59, 41, 40, 63, 30, 48, 49, 29, 57, 54};
	auto r = Decode(Symbol(Mode2(5, 12345, 840, 1, header + std::vector<int>{1, 2})));
	ASSERT_TRUE(r.isValid());
	EXPECT_EQ(Escaped(r), "[)><RS>01<GS>9612345<GS>840<GS>001<GS>AB");
	EXPECT_EQ(r.content.type(), ContentType::ISO15434);

	// Without the year the header is still recognised; the carrier message goes to the end.
	r = Decode(
		Symbol(Mode2(5, 12345, 840, 1, std::vector<int>(header.begin(), header.end() - 2) + std::vector<int>{33})));
	EXPECT_EQ(Escaped(r), "[)><RS>01<GS>12345<GS>840<GS>001<GS>");

	// A different start is not the header.
	r = Decode(Symbol(Mode2(5, 12345, 840, 1, {63, 42, 59, 41, 40, 63, 30, 48, 50, 29})));
	EXPECT_EQ(Escaped(r), "12345<GS>840<GS>001<GS>[)><RS>02<GS>");
}

TEST(MCDecoderTest, CarrierMessageKeepsECIWithTheMessage)
{
	// ECI 3 before the message: after the carrier message is inserted, the switch still starts at the message.
	auto r = Decode(Symbol(Mode2(5, 12345, 840, 1, {27, 3, 60, 33})));
	ASSERT_TRUE(r.isValid());
	ASSERT_EQ(r.content.encodingMarks.size(), 1u);
	EXPECT_EQ(r.content.encodingMarks[0].byteOffset, 14);
	EXPECT_EQ(r.content.text(TextMode::Decoded), "12345\x1D"
												 "840\x1D"
												 "001\x1D\u00DC");
	EXPECT_EQ(r.content.identifier.toString(r.content.hasECI), "]U3");
}

TEST(MCDecoderTest, AlphanumericPostcode)
{
	// Mode 3: six code set A characters; function characters are left out.
	std::vector<int> data(10, 0);
	data[0] = 3;
	const int chars[6] = {2, 49, 33, 53, 32, 63}; // B 1 PAD 5 space LATCH-B
	const std::initializer_list<int> positions[6] = {{39, 40, 41, 42, 31, 32}, {33, 34, 35, 36, 25, 26},
													 {27, 28, 29, 30, 19, 20}, {21, 22, 23, 24, 13, 14},
													 {15, 16, 17, 18, 7, 8},   {9, 10, 11, 12, 1, 2}};
	for (int i = 0; i < 6; ++i) SetBits(data, positions[i], chars[i]);
	SetBits(data, {53, 54, 43, 44, 45, 46, 47, 48, 37, 38}, 56);
	SetBits(data, {55, 56, 57, 58, 59, 60, 49, 50, 51, 52}, 999);
	data.push_back(1);
	auto r = Decode(Symbol(data));
	ASSERT_TRUE(r.isValid());
	EXPECT_EQ(Escaped(r), "B15 <GS>056<GS>999<GS>A");
	EXPECT_EQ(r.ecLevelName, "3");
}

TEST(MCDecoderTest, ErrorCorrection)
{
	const auto clean = WithErrorCorrection(Message(4, "ERROR CORRECTION TEST"));
	auto decode = [](ByteArray cw, std::initializer_list<int> corrupt) {
		for (int i : corrupt) cw[i] ^= 0x2A;
		return Decode(ToGrid(cw));
	};

	// Primary: 10 check codewords correct 5 errors.
	auto r = decode(clean, {0, 3, 9, 12, 19});
	ASSERT_TRUE(r.isValid());
	EXPECT_EQ(Escaped(r), "ERROR CORRECTION TEST");
	r = decode(clean, {0, 1, 2, 3, 4, 5});
	EXPECT_EQ(r.error.kind(), Error::Checksum);
	EXPECT_TRUE(r.content.empty());

	// Secondary: 20 check codewords per interleaved half correct 10 errors in each half.
	r = decode(clean, {20, 22, 24, 26, 28, 30, 32, 34, 36, 142, 21, 23, 25, 27, 29, 31, 33, 35, 37, 143});
	ASSERT_TRUE(r.isValid());
	EXPECT_EQ(Escaped(r), "ERROR CORRECTION TEST");
	r = decode(clean, {20, 22, 24, 26, 28, 30, 32, 34, 36, 38, 40});
	EXPECT_EQ(r.error.kind(), Error::Checksum);
	r = decode(clean, {21, 23, 25, 27, 29, 31, 33, 35, 37, 39, 41});
	EXPECT_EQ(r.error.kind(), Error::Checksum);

	// Mode 5: 28 check codewords per half.
	const auto mode5 = WithErrorCorrection(Message(5, "ENHANCED"));
	r = decode(mode5, {20, 22, 24, 26, 28, 30, 32, 34, 36, 38, 40, 42, 44, 46});
	ASSERT_TRUE(r.isValid());
	EXPECT_EQ(Escaped(r), "ENHANCED");
	EXPECT_EQ(r.ecLevelName, "5");
}

TEST(MCDecoderTest, DoubtfulModulesAreErased)
{
	// Codewords read wrong (three bits flipped) and the bits marked doubtful: codeword -> doubtful bits.
	struct Case {
		const char* what;
		std::vector<int> corrupt;
		std::vector<std::pair<int, int>> doubtful;
		bool valid;
	};
	auto all = [](std::vector<int> cws, int bits) {
		std::vector<std::pair<int, int>> res;
		for (int c : cws) res.emplace_back(c, bits);
		return res;
	};
	auto range = [](int from, int count, int step) {
		std::vector<int> res;
		for (int i = 0; i < count; ++i) res.push_back(from + i * step);
		return res;
	};
	std::vector<Case> cases = {
		{"7 primary errors, marked: erased", range(0, 7, 1), all(range(0, 7, 1), 0x2A), true},
		{"7 primary errors, unmarked", range(0, 7, 1), {}, false},
		{"7 primary errors, others marked", range(0, 7, 1), all(range(10, 7, 1), 0x2A), false},
		// Three of the 10 check codewords stay in reserve: at most 7 erasures, and 2 errors beyond them are too many.
		{"9 primary errors, marked", range(0, 9, 1), all(range(0, 9, 1), 0x2A), false},
		// An error outside the erasures counts as two: 2 e + f <= 10 - 3.
		{"8 primary errors, marked (7 erased, 1 more)", range(0, 8, 1), all(range(0, 8, 1), 0x2A), false},
		{"6 primary errors, 5 marked", range(0, 6, 1), all(range(0, 5, 1), 0x2A), true},
		{"16 errors in the even half, 15 marked", range(20, 16, 2), all(range(20, 15, 2), 0x2A), true},
		{"16 errors in the even half, 14 marked", range(20, 16, 2), all(range(20, 14, 2), 0x2A), false},
		{"15 errors in the even half, marked", range(20, 15, 2), all(range(20, 15, 2), 0x2A), true},
		{"19 errors in the even half, marked", range(20, 19, 2), all(range(20, 19, 2), 0x2A), false},
		{"15 errors in each half, marked", range(20, 30, 1), all(range(20, 30, 1), 0x2A), true},
	};
	// The codewords with the most doubtful bits are erased first: the 7 corrupted ones hold two each, 5 others one.
	auto mixed = all(range(0, 7, 1), 0x0A);
	for (int c : range(10, 5, 1)) mixed.emplace_back(c, 0x01);
	cases.push_back({"erased by the number of doubtful bits", range(0, 7, 1), mixed, true});
	auto evenMixed = all(range(20, 15, 2), 0x2A);
	for (int c : range(50, 8, 2)) evenMixed.emplace_back(c, 0x01);
	cases.push_back({"more doubtful codewords than erasures", range(20, 15, 2), evenMixed, true});

	const auto clean = WithErrorCorrection(Message(4, "DOUBTFUL MODULES"));
	for (const auto& c : cases) {
		SCOPED_TRACE(c.what);
		ByteArray cw = clean;
		for (int i : c.corrupt) cw[i] ^= 0x2A;
		ByteArray marks(CODEWORD_COUNT);
		for (auto [i, bits] : c.doubtful) marks[i] = static_cast<uint8_t>(bits);
		const BitMatrix doubtful = ToGrid(marks);
		auto r = Decode(ToGrid(cw), &doubtful);
		EXPECT_EQ(r.isValid(), c.valid);
		if (c.valid) {
			EXPECT_EQ(Escaped(r), "DOUBTFUL MODULES");
		} else {
			EXPECT_EQ(r.error.kind(), Error::Checksum);
		}
		// Every case has more errors than correction without erasures repairs.
		EXPECT_FALSE(Decode(ToGrid(cw)).isValid());
	}
}

TEST(MCDecoderTest, GradedDoubtErasesTheLeastSure)
{
	// Seven primary codewords read wrong (beyond plain correction), and seven others: the doubt of each module of
	// the two groups decides which are erased.
	const auto clean = WithErrorCorrection(Message(4, "GRADED DOUBT"));
	ByteArray cw = clean;
	for (int i = 0; i < 7; ++i) cw[i] ^= 0x2A;
	const BitMatrix grid = ToGrid(cw);
	auto decode = [&](uint8_t wrongDoubt, uint8_t otherDoubt) {
		std::vector<uint8_t> doubt(MATRIX_WIDTH * MATRIX_HEIGHT, 0);
		for (int y = 0; y < MATRIX_HEIGHT; ++y)
			for (int x = 0; x < MATRIX_WIDTH; ++x)
				if (const int bit = MODULE_BIT_INDEX[y][x]; bit >= 0 && bit / 6 < 14)
					doubt[y * MATRIX_WIDTH + x] = bit / 6 < 7 ? wrongDoubt : otherDoubt;
		return Decode(grid, doubt);
	};
	const auto r = decode(120, 60);
	ASSERT_TRUE(r.isValid());
	EXPECT_EQ(Escaped(r), "GRADED DOUBT");
	EXPECT_EQ(decode(60, 120).error.kind(), Error::Checksum);
	EXPECT_EQ(decode(0, 0).error.kind(), Error::Checksum);
	// A doubt list of the wrong size is no doubt at all.
	EXPECT_FALSE(Decode(grid, std::vector<uint8_t>(10, 255)).isValid());
}

TEST(MCDecoderTest, ApplyErrorCorrectionBounds)
{
	ByteArray cw(144);
	EXPECT_TRUE(ApplyErrorCorrection(cw, 20, 84, 40, ECBlock::Even));
	EXPECT_FALSE(ApplyErrorCorrection(cw, 21, 84, 40, ECBlock::Odd));
	EXPECT_FALSE(ApplyErrorCorrection(cw, -1, 10, 10, ECBlock::All));
	EXPECT_FALSE(ApplyErrorCorrection(cw, 0, 100, 100, ECBlock::All));
}

TEST(MCDecoderTest, InvalidModes)
{
	for (int mode : {0, 1, 7, 8, 15}) {
		std::vector<int> data = {mode, 1, 2, 3};
		auto r = Decode(Symbol(data));
		EXPECT_EQ(r.error.kind(), Error::Format) << mode;
		EXPECT_EQ(r.error.message(), "Invalid mode");
	}
}

TEST(MCDecoderTest, MatrixOfWrongSize)
{
	for (auto [w, h] : {std::pair{0, 0}, {29, 33}, {30, 32}, {33, 30}, {31, 34}}) {
		auto r = Decode(BitMatrix(w, h));
		EXPECT_EQ(r.error.kind(), Error::Format) << w << "x" << h;
	}
}

TEST(MCDecoderTest, HostileSymbolsNeverThrow)
{
	// Random grids (mostly uncorrectable) and random codewords with valid error correction in every mode:
	// decoding reports errors, never throws, and every valid result has content.
	uint32_t seed = 12345;
	auto rnd = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
	for (int i = 0; i < 100; ++i) {
		BitMatrix grid(MATRIX_WIDTH, MATRIX_HEIGHT);
		for (int y = 0; y < MATRIX_HEIGHT; ++y)
			for (int x = 0; x < MATRIX_WIDTH; ++x)
				if (rnd() & 1) grid.set(x, y);
		EXPECT_NO_THROW(Decode(grid));
	}
	for (int i = 0; i < 500; ++i) {
		std::vector<int> data = {static_cast<int>(2 + i % 5 + ((rnd() & 3) << 4))};
		for (int j = 1; j < 94; ++j) data.push_back(static_cast<int>(rnd() & 0x3F));
		if (i % 5 + 2 == 5) data.resize(78);
		DecoderResult r;
		ASSERT_NO_THROW(r = Decode(Symbol(data)));
		if (r.error.kind() == Error::None) {
			EXPECT_EQ(r.ecLevelName, std::to_string(i % 5 + 2));
		} else {
			EXPECT_EQ(r.error.kind(), Error::Format);
		}
	}
}
