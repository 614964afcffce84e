#include "datamatrix/DMDecoder.h"
#include "BitMatrix.h"
#include "BitSource.h"
#include "datamatrix/DMBitLayout.h"
#include "datamatrix/DMDataBlock.h"
#include "datamatrix/DMVersion.h"

#include "DMTestSymbol.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using namespace Symbra;
using namespace Symbra::DataMatrix;
using namespace Symbra::DataMatrix::Testing;

namespace {

std::string Bytes(const DecoderResult& r) { return std::string(r.content.bytes.asString()); }

// ASCII codewords of a text.
ByteArray Ascii(std::string_view s)
{
	ByteArray res;
	for (char c : s) res.push_back(static_cast<uint8_t>(c + 1));
	return res;
}

ByteArray Cat(std::initializer_list<ByteArray> parts)
{
	ByteArray res;
	for (const auto& p : parts) res.append(p);
	return res;
}

// The codeword of a Base 256 byte at 1-based codeword position pos.
uint8_t Randomize255(int value, int pos) { return static_cast<uint8_t>((value + (149 * pos) % 255 + 1) % 256); }

BitMatrix Mirror(const BitMatrix& b)
{
	BitMatrix m(b.height(), b.width());
	for (int y = 0; y < m.height(); ++y)
		for (int x = 0; x < m.width(); ++x) m.set(x, y, b.get(b.width() - 1 - y, b.height() - 1 - x));
	return m;
}

} // namespace

TEST(DMDecoderTest, SymbolsOfOtherEncoders)
{
	for (const auto& s : WRITTEN_SYMBOLS) {
		SCOPED_TRACE(s.name);
		auto r = Decode(ToBitMatrix(s));
		EXPECT_EQ(r.error, Error());
		EXPECT_EQ(Bytes(r), s.text);
		EXPECT_FALSE(r.mirrored);
		EXPECT_EQ(r.content.identifier.code, 'd');
		const std::string name = s.name;
		const char modifier = name.starts_with("gs1") ? '2' : name.starts_with("dmre") ? '7' : '1';
		EXPECT_EQ(r.content.identifier.modifier, modifier);
		EXPECT_EQ(r.content.identifier.aiKind, modifier == '2' ? AiKind::GS1 : AiKind::None);
		EXPECT_EQ(r.symbolVersion, VersionForDimensions(s.height, s.width)->number);
	}
}

TEST(DMDecoderTest, CodewordPlacementMatchesWriter)
{
	// The codeword listing dmtxwrite prints for this symbol.
	const ByteArray expected = {230, 131, 154, 21, 73,  25,  154, 118, 106, 19,  143, 52,
								177, 69,  64,  93, 208, 187, 21,  52,  163, 230, 16,  21};
	auto bits = ToBitMatrix(WRITTEN_SYMBOLS[1]);
	EXPECT_EQ(CodewordsFromBitMatrix(bits, *VersionForDimensions(16, 16)), expected);
	// A matrix smaller than the version gives nothing.
	EXPECT_TRUE(CodewordsFromBitMatrix(BitMatrix(14, 14), *VersionForDimensions(16, 16)).empty());
}

TEST(DMDecoderTest, DataBlocks)
{
	const Version& v = *VersionForDimensions(52, 52); // two blocks of 102 + 42
	ByteArray raw(v.totalCodewords());
	for (size_t i = 0; i < raw.size(); ++i) raw[i] = static_cast<uint8_t>(i);
	auto blocks = GetDataBlocks(raw, v, false);
	ASSERT_EQ(blocks.size(), 2u);
	EXPECT_EQ(blocks[0].dataCount, 102);
	EXPECT_EQ(blocks[1].codewords.size(), 144u);
	EXPECT_EQ(blocks[1].codewords[0], 1);
	EXPECT_EQ(blocks[1].codewords[101], 203);
	EXPECT_EQ(blocks[0].codewords[102], 204);
	raw.push_back(0);
	EXPECT_TRUE(GetDataBlocks(raw, v, false).empty());
	raw.resize(10);
	EXPECT_TRUE(GetDataBlocks(raw, v, false).empty());
}

TEST(DMDecoderTest, AsciiCodewords)
{
	struct Case {
		ByteArray data;
		std::string text;
		std::string error;
	};
	const Case cases[] = {
		{Ascii("Hi"), "Hi", ""},
		{{130 + 12, 130, 229}, "120099", ""},
		{{235, 'A' + 1, 'A' + 1},
		 "\xc1"
		 "A",
		 ""},
		{Cat({Ascii("A"), {129}, Ascii("B")}), "A", ""}, // pad ends the data
		{Cat({Ascii("A"), {254}}), "A", ""},             // a trailing unlatch is harmless
		{Cat({Ascii("A"), {254}, Ascii("B")}), "AB", "invalid code word"},
		{Cat({Ascii("A"), {250}, Ascii("B")}), "AB", "invalid code word"},
		{Cat({{0}, Ascii("A")}), "A", "invalid 0 code word"},
		{Cat({Ascii("A"), {0, 0}, Ascii("B")}), "AB", "invalid 0 code word"}, // only the first error is kept
		{Cat({Ascii("AB"), {232}, Ascii("C")}),
		 "AB\x1d"
		 "C",
		 ""}, // FNC1 inside the data is GS
		{Cat({{236}, Ascii("A")}),
		 "[)>\x1e"
		 "05\x1d"
		 "A\x1e\x04",
		 ""},
		{Cat({{237}, Ascii("B")}),
		 "[)>\x1e"
		 "06\x1d"
		 "B\x1e\x04",
		 ""},
		// C40: "ABC" is the triple (14, 15, 16), value 23017 = 89 * 256 + 233.
		{{230, 89, 233, 254, 'Z' + 1}, "ABCZ", ""},
		{{230, 89, 233, 'Z' + 1}, "ABCZ", ""}, // a single codeword after the triples is ASCII
		{{239, 89, 233}, "abc", ""},           // the same values in Text
		{Cat({Ascii("A"), {230, 250, 1}}), "A", "invalid value in C40 or Text segment"}, // value 40
		// X12: (14, 15, 16) is "ABC"; 0 is CR.
		{{238, 89, 233, 0, 1}, "ABC\r\r\r", ""},
		{{238, 250, 1}, "", "invalid value in AnsiX12 segment"},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.text);
		auto r = ParseCodewords(c.data, 1);
		EXPECT_EQ(Bytes(r), c.text);
		EXPECT_EQ(r.error.message(), c.error);
		EXPECT_EQ(r.error.kind(), c.error.empty() ? Error::None : Error::Format);
	}
}

TEST(DMDecoderTest, C40ShiftsAndUpperShift)
{
	// Text: shift 2 value 30 (upper shift) then basic 14 ('a') gives 0xE1; shift 1 value 9 is TAB; shift 3
	// value 2 is 'B'; 3 is a space.
	auto triple = [](int a, int b, int c) {
		int v = a * 1600 + b * 40 + c + 1;
		return ByteArray{static_cast<uint8_t>(v / 256), static_cast<uint8_t>(v % 256)};
	};
	auto r = ParseCodewords(Cat({{239}, triple(1, 30, 14), triple(0, 9, 2), triple(2, 3, 3)}), 1);
	EXPECT_EQ(Bytes(r), "\xe1\x09"
						"B  ");
	EXPECT_FALSE(r.error);
	// Shift 3 in C40 appends value + 96; shift 2 value 27 is GS.
	r = ParseCodewords(Cat({{230}, triple(2, 1, 1), triple(27, 3, 3)}), 1);
	EXPECT_EQ(Bytes(r), "a\x1d  ");
	// Text shift 3 beyond 31 is invalid.
	r = ParseCodewords(Cat({{239}, triple(4, 2, 32)}), 1);
	EXPECT_EQ(Bytes(r), "0");
	EXPECT_EQ(r.error.message(), "invalid value in C40 or Text segment");
	EXPECT_EQ(r.error.location(), "DMDecoder.cpp:178");
}

TEST(DMDecoderTest, NextTriple)
{
	ByteArray data = {89, 233, 254, 1};
	BitSource bits(data);
	auto t = DecodedBitStreamParser::DecodeNextTriple(bits);
	ASSERT_TRUE(t);
	EXPECT_EQ(*t, (std::array<int, 3>{14, 15, 16}));
	EXPECT_FALSE(DecodedBitStreamParser::DecodeNextTriple(bits)); // unlatch, consumed
	EXPECT_EQ(bits.available(), 8);
	EXPECT_FALSE(DecodedBitStreamParser::DecodeNextTriple(bits)); // too short
	EXPECT_EQ(bits.available(), 8);
}

TEST(DMDecoderTest, Edifact)
{
	// "AB" then unlatch: 6-bit values 1, 2, 31, padding.
	ByteArray data = {240, 0b00000100, 0b00100111, 0b11000000, 'C' + 1};
	auto r = ParseCodewords(data, 1);
	EXPECT_EQ(Bytes(r), "ABC");
	// Fewer than three codewords left: back to ASCII at once.
	r = ParseCodewords({240, 'C' + 1, 'D' + 1}, 1);
	EXPECT_EQ(Bytes(r), "CD");
}

TEST(DMDecoderTest, Base256)
{
	// Explicit length 3 at position 2, data at positions 3-5.
	ByteArray data = {231,    Randomize255(3, 2), Randomize255(0xE9, 3), Randomize255(0, 4), Randomize255(0xFF, 5),
					  'A' + 1};
	auto r = ParseCodewords(data, 1);
	EXPECT_EQ(Bytes(r), std::string("\xe9\x00\xff"
									"A",
									4));
	EXPECT_FALSE(r.error);

	// Length 0: the rest of the symbol.
	data = {'X' + 1, 231, Randomize255(0, 3), Randomize255('a', 4), Randomize255('b', 5)};
	EXPECT_EQ(Bytes(ParseCodewords(data, 1)), "Xab");

	// Two-codeword length: 250 * (d1 - 249) + d2 = 300 bytes.
	data = {231, Randomize255(250, 2), Randomize255(50, 3)};
	for (int k = 0; k < 300; ++k) data.push_back(Randomize255(k & 0xFF, 4 + k));
	r = ParseCodewords(data, 1);
	ASSERT_EQ(r.content.bytes.size(), 300u);
	EXPECT_EQ(r.content.bytes[299], 299 & 0xFF);

	// A length beyond the end keeps what was read and reports a format error.
	data = {'X' + 1, 231, Randomize255(10, 3), Randomize255('a', 4)};
	r = ParseCodewords(data, 1);
	EXPECT_EQ(Bytes(r), "Xa");
	EXPECT_EQ(r.error.kind(), Error::Format);
	EXPECT_EQ(r.error.message(), "");
}

TEST(DMDecoderTest, Fnc1AndSymbologyIdentifier)
{
	auto r = ParseCodewords(Cat({{232}, {130 + 1, 130 + 12}}), 1);
	EXPECT_EQ(r.content.identifier.modifier, '2');
	EXPECT_EQ(r.content.identifier.aiKind, AiKind::GS1);
	EXPECT_EQ(Bytes(r), "0112");

	r = ParseCodewords(Cat({Ascii("A"), {232}, Ascii("B")}), 1);
	EXPECT_EQ(r.content.identifier.modifier, '3');
	EXPECT_EQ(Bytes(r), "AB");

	// DMRE sizes raise the modifier by 6.
	EXPECT_EQ(ParseCodewords(Ascii("A"), 31).content.identifier.modifier, '7');
	EXPECT_EQ(ParseCodewords(Cat({{232}, Ascii("1")}), 48).content.identifier.modifier, '8');
	EXPECT_EQ(ParseCodewords(Ascii("A"), 30).content.identifier.modifier, '1');
	EXPECT_EQ(r.content.identifier.eciOffset, 3);
}

TEST(DMDecoderTest, StructuredAppendAndReaderProgramming)
{
	auto r = ParseCodewords(Cat({{233, 0x21, 1, 2, 232}, Ascii("9")}), 1);
	EXPECT_EQ(r.sequence.segmentIndex, 2);
	EXPECT_EQ(r.sequence.segmentCount, 16);
	EXPECT_EQ(r.sequence.groupId, "258");
	EXPECT_EQ(r.content.identifier.modifier, '2'); // FNC1 right after the header
	EXPECT_FALSE(r.error);

	r = ParseCodewords(Cat({{233, 0x20, 0, 7}, Ascii("9")}), 1);
	EXPECT_EQ(r.sequence.segmentIndex, 2);
	EXPECT_EQ(r.sequence.segmentCount, 0);

	r = ParseCodewords(Cat({Ascii("9"), {233, 0x12, 0, 7}}), 1);
	EXPECT_EQ(r.error.message(), "structured append tag must be first code word");
	EXPECT_EQ(Bytes(r), "9");

	r = ParseCodewords(Cat({{233, 0x12}}), 1); // truncated header
	EXPECT_EQ(r.error.kind(), Error::Format);

	r = ParseCodewords(Cat({{234}, Ascii("P")}), 1);
	EXPECT_TRUE(r.readerProgramming);
	EXPECT_FALSE(r.error);
	r = ParseCodewords(Cat({Ascii("P"), {234}}), 1);
	EXPECT_TRUE(r.readerProgramming);
	EXPECT_EQ(r.error.message(), "reader programming tag must be first code word");
}

TEST(DMDecoderTest, Eci)
{
	struct Case {
		ByteArray data;
		int eci;
	};
	for (const auto& c : {Case{{241, 27}, 26}, Case{{241, 128, 1}, 127}, Case{{241, 130, 5}, 639},
						  Case{{241, 192, 1, 1}, 16383}, Case{{241, 193, 2, 3}, 81155}}) {
		auto r = ParseCodewords(Cat({c.data, Ascii("A")}), 1);
		EXPECT_TRUE(r.content.hasECI);
		ASSERT_FALSE(r.content.encodingMarks.empty());
		EXPECT_EQ(ToInt(r.content.encodingMarks.back().eci), c.eci);
		EXPECT_EQ(Bytes(r), "A");
	}
}

TEST(DMDecoderTest, ErrorCorrectionAndFailures)
{
	const Version& v = *VersionForDimensions(22, 22); // 30 data, 20 ec codewords
	auto clean = EncodeSymbol(v, Ascii("error correction test"));
	auto r = Decode(clean);
	EXPECT_EQ(Bytes(r), "error correction test");

	// 9 damaged codewords are corrected (each flipped module hits at most one codeword).
	auto damaged = clean.copy();
	for (int i = 0; i < 9; ++i) damaged.flip(1 + 2 * i, 5);
	r = Decode(damaged);
	EXPECT_EQ(Bytes(r), "error correction test");
	EXPECT_FALSE(r.error);

	// Too many errors: a checksum error without content.
	for (int y = 1; y < 21; ++y) damaged.flip(10, y);
	for (int y = 1; y < 21; ++y) damaged.flip(11, y);
	r = Decode(damaged);
	EXPECT_EQ(r.error.kind(), Error::Checksum);
	EXPECT_EQ(r.error.location(), "DMDecoder.cpp:425");
	EXPECT_TRUE(r.content.empty());

	r = Decode(BitMatrix(11, 10));
	EXPECT_EQ(r.error.message(), "Invalid matrix dimension");
	r = Decode(BitMatrix());
	EXPECT_EQ(r.error.message(), "Invalid matrix dimension");
}

// Damages the first `count` codewords (their most significant module flipped) and marks those modules
// unreliable in `unreliable`.
static void DamageCodewords(BitMatrix& bits, BitMatrix& unreliable, const Version& v, int count)
{
	const auto map = PlacementMap(v);
	const int w = v.dataAreaWidth();
	for (int k = 0; k < static_cast<int>(map.size()); ++k) {
		if (map[k].codeword < 0 || map[k].codeword >= count || map[k].bit != 7) continue;
		const int x = k % w + 2 * (k % w / v.regionColumns) + 1, y = k / w + 2 * (k / w / v.regionRows) + 1;
		bits.flip(x, y);
		unreliable.set(x, y);
	}
}

TEST(DMDecoderTest, ErasuresOfUnreliableModules)
{
	const Version& v = *VersionForDimensions(22, 22); // one block: 30 data, 20 ec codewords
	const std::string text = "erasures of unreliable modules";
	const auto clean = EncodeSymbol(v, Ascii(text));

	struct Case {
		int damaged;
		bool decodes; // with the damaged modules marked unreliable
	};
	// Plain correction repairs 10 codewords; erasing the marked ones, up to 17 (three check codewords stay in
	// reserve). 19 marked codewords would fit 19 erasures in 20 check codewords, but only 17 are erased, and the
	// two others are errors too many.
	for (const auto [damaged, decodes] : {Case{10, true}, Case{11, true}, Case{17, true}, Case{19, false}}) {
		SCOPED_TRACE(damaged);
		auto bits = clean.copy();
		BitMatrix unreliable(bits.width(), bits.height());
		DamageCodewords(bits, unreliable, v, damaged);

		EXPECT_EQ(Decode(bits).error.kind(), damaged <= 10 ? Error::None : Error::Checksum);
		auto r = Decode(bits, &unreliable);
		EXPECT_EQ(Bytes(r), decodes ? text : "");
		EXPECT_EQ(r.error.kind(), decodes ? Error::None : Error::Checksum);

		// The same symbol mirrored, with its unreliable modules mirrored too.
		BitMatrix mb(bits.height(), bits.width()), mu(bits.height(), bits.width());
		for (int y = 0; y < mb.height(); ++y)
			for (int x = 0; x < mb.width(); ++x) {
				mb.set(x, y, bits.get(bits.width() - 1 - y, bits.height() - 1 - x));
				mu.set(x, y, unreliable.get(bits.width() - 1 - y, bits.height() - 1 - x));
			}
		r = Decode(mb, &mu);
		EXPECT_EQ(Bytes(r), decodes ? text : "");
		EXPECT_EQ(r.mirrored, decodes);
	}

	// Unreliable modules of another size, or none marked, change nothing.
	auto bits = clean.copy();
	BitMatrix unreliable(bits.width(), bits.height());
	DamageCodewords(bits, unreliable, v, 12);
	BitMatrix other(10, 10);
	other.flipAll();
	EXPECT_EQ(Decode(bits, &other).error.kind(), Error::Checksum);
	EXPECT_EQ(Decode(bits, nullptr).error.kind(), Error::Checksum);
	const BitMatrix none(bits.width(), bits.height());
	EXPECT_EQ(Decode(bits, &none).error.kind(), Error::Checksum);
}

TEST(DMDecoderTest, StrayZeroCodewordKeepsText)
{
	auto r = Decode(EncodeSymbol(*VersionForDimensions(12, 12), Cat({{0}, Ascii("AB")})));
	EXPECT_EQ(Bytes(r), "AB");
	EXPECT_EQ(r.error.message(), "invalid 0 code word");
	EXPECT_FALSE(r.mirrored);
}

TEST(DMDecoderTest, MirroredSymbols)
{
	for (int i : {0, 10, 11}) { // squares only: a mirrored rectangle has swapped dimensions
		const auto& s = WRITTEN_SYMBOLS[i];
		SCOPED_TRACE(s.name);
		auto r = Decode(Mirror(ToBitMatrix(s)));
		EXPECT_EQ(Bytes(r), s.text);
		EXPECT_TRUE(r.mirrored);
		EXPECT_FALSE(r.error);
	}
}

TEST(DMDecoderTest, LargestSymbolWithShiftedErrorCorrectionOrder)
{
	const Version& v = *VersionForDimensions(144, 144);
	std::string text;
	for (int i = 0; i < 1500; ++i) text += static_cast<char>('A' + i % 26);
	for (bool shifted : {false, true}) {
		auto r = Decode(EncodeSymbol(v, Ascii(text), shifted));
		EXPECT_EQ(Bytes(r), text) << shifted;
		EXPECT_FALSE(r.error);
		EXPECT_EQ(r.symbolVersion, 24);
	}
}

TEST(DMDecoderTest, NoiseNeverThrows)
{
	std::mt19937 rng(7);
	for (const auto& v : VERSION_TABLE) {
		for (int n = 0; n < 3; ++n) {
			BitMatrix m(v.symbolColumns, v.symbolRows);
			for (int y = 0; y < m.height(); ++y)
				for (int x = 0; x < m.width(); ++x) m.set(x, y, rng() & 1);
			EXPECT_NO_THROW(Decode(m));
		}
	}
	// Random data codewords with valid error correction reach every parser branch.
	const Version& v = *VersionForDimensions(26, 26);
	for (int n = 0; n < 300; ++n) {
		ByteArray data(v.dataCodewords());
		for (auto& b : data) b = static_cast<uint8_t>(rng());
		DecoderResult r;
		EXPECT_NO_THROW(r = Decode(EncodeSymbol(v, data)));
		EXPECT_EQ(r.symbolVersion, r.error.kind() == Error::Checksum ? 0 : 9);
	}
}
