// Decoding of sampled Aztec symbols: the layer spiral of compact and full-range symbols of every codeword
// size, the character modes with shifts, latches, binary runs and FLG(n), structured append, FNC1 handling,
// runes, and the failures (empty content, too many errors, impossible sizes, truncated streams).

#include "aztec/AZDecoder.h"

#include "AZTestSymbol.h"
#include "BitMatrix.h"
#include "Error.h"
#include "aztec/AZDetectorResult.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <string>
#include <vector>

using namespace Symbra;
using namespace Symbra::Aztec;
using namespace Symbra::Aztec::Testing;

namespace {

// UPPER codes of the control words.
constexpr int U_PS = 0, U_LL = 28, U_ML = 29, U_DL = 30, U_BS = 31;
// The prefix letter names the mode in which a code is read, so one number has several meanings: 28
// is U_LL in UPPER but L_US in LOWER. DIGIT codes are 4 bits wide, which is why D_UL and D_US must
// be written with put(..., 4) while the others take 5.
constexpr int L_US = 28, M_UL = 29, M_PL = 30, P_UL = 31, D_UL = 14, D_US = 15;

std::string Text(const DecoderResult& r) { return r.content.text(TextMode::Decoded); }

// The default symbol holds 240 bits, that is 40 words of 6 bits, shared by data and check words.
// Longer streams must pass a larger size.
DecoderResult DecodeStream(const BitStream& bits, bool compact = true, int layers = 2)
{
	return Decode(MakeSymbol(bits, compact, layers).detectorResult());
}

} // namespace

// The same short text is used throughout, so a failure points at the placement or word size of
// that one symbol and not at the character tables.
TEST(AZDecoderTest, LayersOfEverySizeAndWordLength)
{
	// compact 1-4 layers (6- and 8-bit words), full-range with 6-, 8-, 10- and 12-bit words, including sizes
	// with reference grid lines at 16 and 32 modules from the centre
	struct Case {
		bool compact;
		int layers;
	};
	// Full-range sizes sit on both sides of the word size changes: 8 and 9 layers go from 8 to 10
	// bits, 22 and 23 from 10 to 12.
	for (auto c :
		 {Case{true, 1}, Case{true, 2}, Case{true, 3}, Case{true, 4}, Case{false, 1}, Case{false, 2}, Case{false, 4},
		  Case{false, 8}, Case{false, 9}, Case{false, 16}, Case{false, 22}, Case{false, 23}, Case{false, 32}}) {
		SCOPED_TRACE(std::to_string(c.layers) + (c.compact ? " compact" : " full"));
		BitStream bits;
		bits.upper("HELLO AZTEC");
		auto sym = MakeSymbol(bits, c.compact, c.layers);
		auto r = Decode(sym.detectorResult());
		ASSERT_TRUE(r.isValid()) << ToString(r.error);
		EXPECT_EQ(Text(r), "HELLO AZTEC");
		EXPECT_EQ(r.content.identifier.toString(), "]z0");
		// An index of -1 means that the symbol belongs to no structured-append sequence.
		EXPECT_EQ(r.sequence.segmentIndex, -1);
	}
}

TEST(AZDecoderTest, OneLayerCompactUsesSixBitWords)
{
	// 104 bits: 17 words of 6 bits after 2 skipped bits
	BitStream bits;
	bits.upper("ABC");
	auto sym = MakeSymbol(bits, true, 1);
	// The side is 11 + 4 * layers for compact symbols, here 11 + 4 = 15.
	EXPECT_EQ(sym.grid.width(), 15);
	EXPECT_EQ(sym.codewords.size(), 17u);
	EXPECT_EQ(Text(Decode(sym.detectorResult())), "ABC");
}

TEST(AZDecoderTest, CharacterModes)
{
	struct Case {
		const char* name;
		BitStream bits;
		std::string expected;
	};
	std::vector<Case> cases;
	// A latch lasts until the next latch, a shift covers one character: after U_LL code 2 is 'a',
	// L_US makes code 3 a 'B', and code 4 is again read in LOWER as 'c'.
	cases.push_back(
		{"lower latch, upper shift", BitStream().put(U_LL, 5).put(2, 5).put(L_US, 5).put(3, 5).put(4, 5), "aBc"});
	// The expected literal is split because a hex escape takes in every hex digit that follows:
	// "\x7fA" would be one oversized character.
	cases.push_back({"mixed latch and back",
					 BitStream().put(U_ML, 5).put(20, 5).put(2, 5).put(27, 5).put(M_UL, 5).put(2, 5),
					 "@\x01\x7f"
					 "A"});
	// One PUNCT code can yield two characters: code 2 is CR LF. Both shifts end after one code, so
	// each following 3 is read in UPPER as 'B'.
	cases.push_back({"punct shift returns to upper",
					 BitStream().put(2, 5).put(U_PS, 5).put(2, 5).put(3, 5).put(U_PS, 5).put(6, 5).put(3, 5),
					 "A\r\nB!B"});
	// UPPER has no direct latch to PUNCT, hence the way through MIXED. PUNCT code 3 gives a full
	// stop and a space, code 20 the slash.
	cases.push_back({"punct latch via mixed",
					 BitStream().put(U_ML, 5).put(M_PL, 5).put(3, 5).put(20, 5).put(P_UL, 5).put(2, 5), ". /A"});
	// The code after D_US is 5 bits wide because it is read in UPPER, then the width falls back to
	// 4: 4 in 5 bits is 'C', 11 in 4 bits is '9'. Digits are coded as their value plus 2.
	cases.push_back(
		{"digit latch, upper shift, upper latch",
		 BitStream().put(U_DL, 4 + 1).put(3, 4).put(12, 4).put(D_US, 4).put(4, 5).put(11, 4).put(D_UL, 4).put(5, 5),
		 "1,C9D"});
	cases.push_back({"shift from digit returns to digit",
					 BitStream().put(U_DL, 5).put(D_US, 4).put(2, 5).put(2, 4).put(U_PS, 4).put(15, 5).put(3, 4),
					 "A0*1"});
	// After the two counted bytes the decoder is back in UPPER, so 3 is 'B'. The expected string
	// needs its explicit length 4, as the zero byte would otherwise end it.
	cases.push_back({"binary shift, short",
					 BitStream().put(2, 5).put(U_BS, 5).put(2, 5).put(0xE4, 8).put(0x00, 8).put(3, 5),
					 std::string("A\xE4\0B", 4)});
	for (auto& c : cases) {
		SCOPED_TRACE(c.name);
		auto r = DecodeStream(c.bits);
		ASSERT_TRUE(r.isValid()) << ToString(r.error);
		// Raw bytes are compared because 0xE4 would be changed by the conversion to text.
		EXPECT_EQ(std::string(r.content.bytes.begin(), r.content.bytes.end()), c.expected);
	}
}

TEST(AZDecoderTest, LongBinaryShiftUsesElevenBitLength)
{
	// length 0 in 5 bits, then 11 bits + 31
	BitStream bits;
	// The 11-bit field holds the length less 31: 40 bytes are written as 9.
	bits.put(U_BS, 5).put(0, 5).put(40 - 31, 11);
	for (int i = 0; i < 40; ++i) bits.put(0x80 + i, 8);
	bits.put(3, 5);
	// The stream takes 5 + 5 + 11 + 320 + 5 = 346 bits, more than the default symbol holds.
	auto r = DecodeStream(bits, false, 4);
	ASSERT_TRUE(r.isValid()) << ToString(r.error);
	ASSERT_EQ(r.content.bytes.size(), 41u);
	EXPECT_EQ(r.content.bytes[0], 0x80);
	EXPECT_EQ(r.content.bytes[39], 0x80 + 39);
	EXPECT_EQ(r.content.bytes[40], 'B');
}

// The run announces 20 bytes but only two follow. The two bytes that could be read must not show
// up in the result.
TEST(AZDecoderTest, TruncatedBinaryRunIsFormatError)
{
	BitStream bits;
	bits.put(U_BS, 5).put(20, 5).put(0x41, 8).put(0x42, 8);
	auto r = DecodeStream(bits);
	EXPECT_FALSE(r.isValid());
	EXPECT_EQ(r.error.kind(), Error::Format);
	// The same number is expected for impossible layer counts further down, so it does not single
	// out truncation.
	EXPECT_EQ(r.error.sourceLine(), 312);
	EXPECT_TRUE(r.content.empty());
}

TEST(AZDecoderTest, FlgSwitchesEciAndMarksFnc1)
{
	// FLG(2) with the digits 2 and 8 switches to ECI 28 (Big5)
	BitStream eci;
	// PUNCT code 0 is FLG, followed by n in 3 bits and then n digits in 4 bits each: 4 and 10
	// stand for 2 and 8. The stream then continues in UPPER, where U_BS starts the two Big5 bytes.
	eci.put(U_PS, 5).put(0, 5).put(2, 3).put(4, 4).put(10, 4).put(U_BS, 5).put(2, 5).put(0xA4, 8).put(0x40, 8);
	auto r = DecodeStream(eci);
	ASSERT_TRUE(r.isValid()) << ToString(r.error);
	ASSERT_TRUE(r.content.hasECI);
	ASSERT_EQ(r.content.encodingMarks.size(), 1u);
	EXPECT_EQ(r.content.encodingMarks[0].eci, ECI::Big5);
	EXPECT_EQ(r.content.text(TextMode::Decoded), "\xE4\xB8\x80"); // U+4E00
	EXPECT_EQ(r.content.identifier.toString(), "]z0");
	// The stored identifier keeps modifier 0; the ECI form adds 3 to it only when this text is
	// produced.
	EXPECT_EQ(r.content.text(TextMode::WithEci).substr(0, 3), "]z3");

	// FLG(0) first: GS1 with the leading FNC1 removed
	BitStream gs1;
	// FLG(0) has no digits after it, so U_DL follows at once. Codes 2 to 5 are the digits 0 to 3.
	gs1.put(U_PS, 5).put(0, 5).put(0, 3).put(U_DL, 5).put(2, 4).put(3, 4).put(4, 4).put(5, 4);
	r = DecodeStream(gs1);
	ASSERT_TRUE(r.isValid()) << ToString(r.error);
	EXPECT_EQ(Text(r), "0123");
	EXPECT_EQ(r.content.identifier.modifier, '1');
	EXPECT_EQ(r.content.identifier.aiKind, AiKind::GS1);

	// an application indicator: a letter or two digits, then FNC1
	BitStream letter;
	letter.upper("A").put(U_PS, 5).put(0, 5).put(0, 3).upper("BC");
	r = DecodeStream(letter);
	EXPECT_EQ(Text(r), "ABC");
	EXPECT_EQ(r.content.identifier.modifier, '2');
	EXPECT_EQ(r.content.identifier.aiKind, AiKind::AppIndicator);
	BitStream digits;
	// The shift out of DIGIT is 4 bits wide, but the FLG code after it is 5. DIGIT resumes
	// afterwards, so the final 4 is read in 4 bits as '2'.
	digits.put(U_DL, 5).put(11, 4).put(11, 4).put(U_PS, 4).put(0, 5).put(0, 3).put(4, 4);
	r = DecodeStream(digits);
	EXPECT_EQ(Text(r), "992");
	EXPECT_EQ(r.content.identifier.modifier, '2');

	// A GS written as a character (MIXED code 17, or inside a binary-shift run) is data wherever it stands,
	// also first, after a letter or after two digits: only FLG(0) marks an FNC1.
	constexpr int M_GS = 17;
	// Kept as a separate string so that the letters appended to it cannot become part of the hex
	// escape.
	const std::string GS = "\x1D";
	struct Literal {
		const char* what;
		BitStream bits;
		std::string bytes;
	};
	const Literal literals[] = {
		{"first", BitStream().put(U_ML, 5).put(M_GS, 5).put(M_UL, 5).upper("ABC"), GS + "ABC"},
		{"after a letter", BitStream().upper("A").put(U_ML, 5).put(M_GS, 5).put(M_UL, 5).upper("BC"), "A" + GS + "BC"},
		{"after two digits",
		 BitStream().put(U_DL, 5).put(3, 4).put(4, 4).put(D_UL, 4).put(U_ML, 5).put(M_GS, 5).put(M_UL, 5).upper("AB"),
		 "12" + GS + "AB"},
		{"binary shift, first", BitStream().put(U_BS, 5).put(1, 5).put(0x1D, 8).upper("AB"), GS + "AB"},
		{"after a structured-append header",
		 BitStream().put(U_ML, 5).put(M_UL, 5).upper("AB").put(U_ML, 5).put(M_GS, 5).put(M_UL, 5).upper("CD"),
		 GS + "CD"},
	};
	for (const auto& l : literals) {
		SCOPED_TRACE(l.what);
		r = DecodeStream(l.bits);
		ASSERT_TRUE(r.isValid()) << ToString(r.error);
		EXPECT_EQ(std::string(r.content.bytes.begin(), r.content.bytes.end()), l.bytes);
		EXPECT_EQ(r.content.identifier.aiKind, AiKind::None);
		// Only the last case has a sequence, whose header raises the modifier to 6; the GS itself
		// changes nothing.
		EXPECT_EQ(r.content.identifier.modifier, r.sequence.segmentIndex >= 0 ? '6' : '0');
	}

	// FLG(0) after a structured-append header is an FNC1 in first position: GS1, modifier 1 + 6
	BitStream appended;
	// The header letters A and B are consumed as index 0 and count 2, so the FNC1 counts as first
	// although two letters precede it in the stream.
	appended.put(U_ML, 5).put(M_UL, 5).upper("AB").put(U_PS, 5).put(0, 5).put(0, 3).put(U_DL, 5).put(3, 4).put(4, 4);
	r = DecodeStream(appended);
	ASSERT_TRUE(r.isValid()) << ToString(r.error);
	EXPECT_EQ(Text(r), "12");
	EXPECT_EQ(r.sequence.segmentCount, 2);
	EXPECT_EQ(r.content.identifier.toString(), "]z7");
	EXPECT_EQ(r.content.identifier.aiKind, AiKind::GS1);

	// FLG(7) is ignored
	BitStream seven;
	// The flag adds no character and still ends the shift, so 'B' is read in UPPER.
	seven.upper("A").put(U_PS, 5).put(0, 5).put(7, 3).upper("B");
	EXPECT_EQ(Text(DecodeStream(seven)), "AB");
}

TEST(AZDecoderTest, EciDigitOutsideDigitCodesIsFormatError)
{
	BitStream bits;
	// Digits have the codes 2 to 11; 14 is the latch to UPPER in DIGIT. The valid letters after it
	// do not rescue the symbol.
	bits.put(U_PS, 5).put(0, 5).put(1, 3).put(14, 4).upper("AB");
	auto r = DecodeStream(bits);
	EXPECT_EQ(r.error.kind(), Error::Format);
	EXPECT_TRUE(r.content.empty());
}

TEST(AZDecoderTest, StructuredAppend)
{
	// Latching to MIXED and straight back yields no character, which is what makes the pair usable
	// as a header mark.
	auto header = [](const std::string& text) {
		BitStream b;
		b.put(U_ML, 5).put(M_UL, 5).upper(text);
		return b;
	};
	struct Case {
		std::string text;
		int index, count;
		const char* id;
		std::string rest;
	};
	// An optional id stands between two spaces, then come two letters for index and count: "CE" is
	// index 2 (A = 0) of 5 (A = 1). The count is reported as 0 when it is 1, as in "AA", or not
	// above the index, as in "DB" with index 3 and count 2.
	for (const auto& c : {Case{" ID ABDATA", 0, 2, "ID", "DATA"}, Case{"CEXYZ", 2, 5, "", "XYZ"},
						  Case{" ID AADATA", 0, 0, "ID", "DATA"}, Case{"DBTAIL", 3, 0, "", "TAIL"}}) {
		SCOPED_TRACE(c.text);
		auto r = DecodeStream(header(c.text));
		ASSERT_TRUE(r.isValid()) << ToString(r.error);
		EXPECT_EQ(r.sequence.segmentIndex, c.index);
		EXPECT_EQ(r.sequence.segmentCount, c.count);
		EXPECT_EQ(r.sequence.groupId, c.id);
		EXPECT_EQ(Text(r), c.rest);
		EXPECT_EQ(r.content.identifier.toString(), "]z6");
	}

	// no closing space after the id, or no capitals: the text stays and there is no sequence
	for (const std::string text : {" IDAB", "A1B", " ID A"}) {
		SCOPED_TRACE(text);
		BitStream b;
		b.put(U_ML, 5).put(M_UL, 5);
		// UPPER has no digits, so '1' is sent as code 0, the shift to PUNCT, and the 'B' after it
		// is read there as punctuation.
		for (char ch : text) b.put(ch == ' ' ? 1 : ch == '1' ? 0 : ch - 'A' + 2, 5);
		auto r = DecodeStream(b);
		EXPECT_EQ(r.sequence.segmentIndex, -1);
		EXPECT_EQ(r.content.identifier.toString(), "]z0");
	}

	// a header later in the stream is plain text
	BitStream later;
	later.upper("X").put(U_ML, 5).put(M_UL, 5).upper("AB");
	auto r = DecodeStream(later);
	EXPECT_EQ(r.sequence.segmentIndex, -1);
	EXPECT_EQ(Text(r), "XAB");
}

TEST(AZDecoderTest, InvalidDataWordGivesEmptyContent)
{
	// A stuffed data word is never all zeros or all ones: either makes the whole bit stream empty.
	for (int bad : {0, 63}) {
		// The bad word is put between valid ones, so it is met in the middle of the data and not
		// at its end.
		auto words = Stuff(BitStream().upper("AB").bits, 6);
		words.push_back(bad);
		words.push_back(Stuff(BitStream().upper("C").bits, 6)[0]);
		// Building from words skips the stuffing, which would have broken up a run of six equal
		// bits. The check words are computed over the bad word too, so error correction passes and
		// the failure comes from reading the data.
		auto r = Decode(MakeSymbolFromWords(words, true, 1).detectorResult());
		EXPECT_EQ(r.error.kind(), Error::Format);
		EXPECT_EQ(r.error.message(), "Empty symbol content");
		EXPECT_EQ(r.error.sourceLine(), 316);
	}

	// The words 1 and 62 stand for five zeros and five ones.
	auto r = Decode(MakeSymbolFromWords({0b000101, 1, 62, 0b011111}, true, 1).detectorResult());
	// 000101 00000 11111 011111 read as 00010 10000 01111 10111 (and 2 bits left over)
	ASSERT_TRUE(r.isValid()) << ToString(r.error);
	// The last bit of the words 1 (000001) and 62 (111110) is stuffing and is dropped. The
	// resulting codes 2, 16, 15 and 23 are A, O, N and V.
	EXPECT_EQ(Text(r), "AONV");
}

TEST(AZDecoderTest, Rune)
{
	// A rune has no data layers: its value is handed over in the detector result and printed with
	// three digits.
	auto r = Decode(MakeRune(7).detectorResult(7));
	ASSERT_TRUE(r.isValid());
	EXPECT_EQ(Text(r), "007");
	EXPECT_EQ(r.content.identifier.toString(), "]zC");
	EXPECT_EQ(Text(DecodeRune(MakeRune(255).detectorResult(255))), "255");
}

TEST(AZDecoderTest, CorrectsErrorsUpToHalfTheCheckWords)
{
	// The sizes cover words of 6, 8, 10 and 12 bits, hence a different Galois field for error
	// correction with each width.
	for (auto [compact, layers] : {std::pair{true, 1}, {false, 2}, {false, 6}, {false, 12}, {false, 24}}) {
		SCOPED_TRACE(std::to_string(layers) + (compact ? " compact" : " full"));
		BitStream bits;
		bits.upper("ECC TEST");
		auto sym = MakeSymbol(bits, compact, layers);
		const int n = static_cast<int>(sym.codewords.size());
		const int checkWords = n - sym.dataWords;
		const int mask = (1 << WordSize(layers)) - 1;
		// Damages exactly k different words. The captures are spelled out because structured
		// bindings cannot be captured implicitly before C++20. Seeding with k makes a run
		// repeatable, though std::shuffle may pick other positions with another standard library.
		auto damaged = [&, compact = compact, layers = layers](int k) {
			auto words = sym.codewords;
			std::vector<int> positions(n);
			std::iota(positions.begin(), positions.end(), 0);
			std::mt19937 rng(k);
			std::shuffle(positions.begin(), positions.end(), rng);
			// The XOR value lies between 1 and mask, for example 1 to 63 with 6-bit words, so the
			// word is sure to change and still fits its width.
			for (int i = 0; i < k; ++i) words[positions[i]] ^= 1 + static_cast<int>(rng() % mask);
			return Place(words, sym.dataWords, compact, layers);
		};
		auto ok = Decode(damaged(checkWords / 2).detectorResult());
		ASSERT_TRUE(ok.isValid()) << ToString(ok.error);
		EXPECT_EQ(Text(ok), "ECC TEST");

		// Correcting an unknown error costs two check words, so this count is out of reach whether
		// checkWords is even or odd.
		auto bad = Decode(damaged(checkWords / 2 + 2).detectorResult());
		EXPECT_FALSE(bad.isValid());
		EXPECT_EQ(bad.error.kind(), Error::Checksum);
		EXPECT_EQ(bad.error.sourceLine(), 151);
		EXPECT_TRUE(bad.content.empty());
	}
}

TEST(AZDecoderTest, ImpossibleSizesFailWithoutThrowing)
{
	auto sym = MakeSymbol(BitStream().upper("SIZE"), true, 2);

	auto tooMany = sym.detectorResult();
	// The symbol has just 40 words in all, so 1000 data words would leave a negative number of
	// check words.
	tooMany.dataBlockCount = 1000;
	auto r = Decode(tooMany);
	EXPECT_EQ(r.error.kind(), Error::Format);
	EXPECT_EQ(r.error.message(), "Invalid number of code words");
	EXPECT_EQ(r.error.sourceLine(), 146);

	auto negative = sym.detectorResult();
	negative.dataBlockCount = -3;
	EXPECT_EQ(Decode(negative).error.kind(), Error::Format);

	// Three compact layers need a side of 23 modules where the grid has 19; -1 tests the lower
	// end.
	for (int layers : {3, 32, 1000, -1}) {
		auto wrong = sym.detectorResult();
		wrong.layerCount = layers; // larger than the grid
		r = Decode(wrong);
		EXPECT_EQ(r.error.kind(), Error::Format) << layers;
		EXPECT_EQ(r.error.sourceLine(), 312) << layers;
	}

	// The layer count is plausible here, but there is no module to read.
	auto emptyGrid = Aztec::DetectorResult(Symbra::DetectorResult(BitMatrix(), {}), false, 5, 4, false, false, -1);
	EXPECT_EQ(Decode(emptyGrid).error.kind(), Error::Format);
}

TEST(AZDecoderTest, RandomGridsNeverThrow)
{
	// Arbitrary modules with arbitrary mode message values: every outcome is a result, never an exception.
	std::mt19937 rng(3);
	// The fixed seed repeats the same 120 grids on every run, so a failure can be reproduced.
	for (int round = 0; round < 120; ++round) {
		const bool compact = rng() & 1;
		const int layers = static_cast<int>(rng() % (compact ? 5 : 33));
		// The grid fits the layer count, so decoding gets past the size checks. Full-range symbols
		// gain two modules for each further pair of reference grid lines: 4 layers give 31, 5
		// layers give 35 + 2 = 37.
		const int size = compact ? 11 + 4 * layers : 15 + 4 * layers + 2 * ((2 * layers + 6) / 15);
		BitMatrix grid(size);
		for (int y = 0; y < size; ++y)
			for (int x = 0; x < size; ++x) grid.set(x, y, rng() & 1);
		// The ranges are those of the mode message, 1 to 64 for compact and 1 to 2048 for
		// full-range, and often exceed what the symbol can hold.
		const int dataBlocks = static_cast<int>(rng() % (compact ? 64 : 2048)) + 1;
		Aztec::DetectorResult d(Symbra::DetectorResult(std::move(grid), {}), compact, dataBlocks, layers, false, false,
								layers ? -1 : static_cast<int>(rng() % 256));
		DecoderResult r;
		EXPECT_NO_THROW(r = Decode(d));
		// Random data can contain odd ECI switches and byte sequences, so the text conversions
		// have to cope with them as well.
		if (r.isValid()) {
			EXPECT_NO_THROW(r.content.text(TextMode::HumanReadable));
			EXPECT_NO_THROW(r.content.text(TextMode::WithEci));
		}
	}
}
