/*
 * Encodes texts and reads the finished symbols back to check the mode, version, codewords, format
 * and version information the encoder produced. ReadCodewords undoes module placement and masking
 * with the library's own function-pattern map and mask formula, so the codeword checks hold only
 * while encoder and reader agree on both. ExpectEncodeThrows compares whole exception messages, so
 * rewording one breaks these tests. The last tests call BuildMatrix, CalculateMaskPenalty and
 * ToBitMatrix directly on hand-made input. No state is shared between tests, so their order does
 * not matter.
 */
#include "qrcode/QREncoder.h"

#include "BitArray.h"
#include "BitMatrixIO.h"
#include "Utf.h"
#include "qrcode/QRDataMask.h"
#include "qrcode/QRFormatInformation.h"
#include "qrcode/QRMaskUtil.h"
#include "qrcode/QRMatrixUtil.h"
#include "qrcode/QRVersion.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace Symbra;
using namespace Symbra::QRCode;

namespace {

constexpr ErrorCorrectionLevel LEVELS[] = {ErrorCorrectionLevel::Low, ErrorCorrectionLevel::Medium,
										   ErrorCorrectionLevel::Quartile, ErrorCorrectionLevel::High};

// Expects Encode to throw std::invalid_argument with exactly this message.
void ExpectEncodeThrows(const std::wstring& text, ErrorCorrectionLevel level, CharacterSet cs, int version, int mask,
						const std::string& message)
{
	try {
		Encode(text, level, cs, version, false, mask);
		// ADD_FAILURE records the failure without leaving the function, so later checks in the
		// calling test still run. An exception of another type is not caught here.
		ADD_FAILURE() << "no exception, expected: " << message;
	} catch (const std::invalid_argument& e) {
		EXPECT_EQ(e.what(), message);
	}
}

// Reads the data modules of a symbol in placement order, unmasked, using the reader's function-pattern map.
std::vector<int> ReadCodewords(const EncodedSymbol& symbol)
{
	const BitMatrix fn = symbol.version->buildFunctionPattern();
	const int dim = symbol.modules.width();
	std::vector<int> bytes;
	int current = 0, count = 0;
	bool upwards = true;
	// Codewords run in column pairs from the right edge. Column 6 is the vertical timing pattern
	// and belongs to no pair, so for width 21 the right-hand columns are 20, 18 and so on to 8,
	// then 5, 3 and 1.
	for (int x = dim - 1; x > 0; x -= 2) {
		if (x == 6) x = 5;
		for (int i = 0; i < dim; ++i) {
			int y = upwards ? dim - 1 - i : i;
			for (int xx : {x, x - 1}) {
				if (fn.get(xx, y)) continue;
				current = (current << 1) | (symbol.modules.get(xx, y) ^ GetDataMaskBit(symbol.maskIndex, xx, y));
				// The count carries on across column pairs, because a codeword may start in one
				// and end in the next. Leftover bits short of a full byte are dropped.
				if (++count % 8 == 0) {
					bytes.push_back(current);
					current = 0;
				}
			}
		}
		upwards = !upwards;
	}
	return bytes;
}

TritMatrix TritsFromText(const std::string& rows)
{
	BitMatrix bits = ParseBitMatrix(rows, 'X', false);
	TritMatrix res(bits.width(), bits.height());
	for (int y = 0; y < bits.height(); ++y)
		for (int x = 0; x < bits.width(); ++x) res.set(x, y, bits.get(x, y) ? Trit::On : Trit::Off);
	return res;
}

// Appends whole copies of the pattern and cuts the excess: ten digits and a count of 41 grow to 50
// characters, then shrink to 41. The pattern must not be empty for a positive count, or the loop
// never ends.
std::wstring Repeat(const std::wstring& pattern, int count)
{
	std::wstring res;
	while (static_cast<int>(res.size()) < count) res += pattern;
	res.resize(count);
	return res;
}

} // namespace

TEST(QREncoderTest, ChoosesOneModeForTheWholeText)
{
	struct Case {
		std::wstring text;
		CharacterSet cs;
		CodecMode mode;
	};
	const Case cases[] = {
		{L"0123456789", CharacterSet::Unknown, CodecMode::Numeric},
		{L"HELLO WORLD", CharacterSet::Unknown, CodecMode::Alphanumeric},
		{L"12345A", CharacterSet::Unknown, CodecMode::Alphanumeric},
		{L"hello world", CharacterSet::Unknown, CodecMode::Byte},
		{L"HELLO\nWORLD", CharacterSet::Unknown, CodecMode::Byte},
		{L"caf\u00e9", CharacterSet::Unknown, CodecMode::Byte},
		{L"\u65e5\u672c", CharacterSet::Shift_JIS, CodecMode::Kanji},
		{L"\u65e5\u672c", CharacterSet::UTF8, CodecMode::Byte},
		{L"\u65e5\u672ca", CharacterSet::Shift_JIS, CodecMode::Byte},
		{L"0123", CharacterSet::Shift_JIS, CodecMode::Numeric},
	};
	for (const auto& c : cases) {
		// Version 0 leaves the size to the encoder. With no mask argument it picks the mask too,
		// which is why only the range 0 to 7 is checked below.
		auto symbol = Encode(c.text, ErrorCorrectionLevel::Low, c.cs, 0, false);
		EXPECT_EQ(symbol.mode, c.mode) << ToUtf8(c.text);
	}

	auto digits = Encode(L"0123456789", ErrorCorrectionLevel::Low, CharacterSet::Unknown, 0, false);
	EXPECT_EQ(digits.version->versionNumber(), 1);
	EXPECT_EQ(digits.level, ErrorCorrectionLevel::Low);
	EXPECT_EQ(digits.modules.width(), 21);
	EXPECT_EQ(digits.modules.height(), 21);
	EXPECT_GE(digits.maskIndex, 0);
	EXPECT_LE(digits.maskIndex, 7);
}

TEST(QREncoderTest, DataStreamHeaderAndPadding)
{
	// Version 1 symbols have a single block, so the data codewords are read in order.
	auto utf8 = Encode(L"\u00e9", ErrorCorrectionLevel::Low, CharacterSet::UTF8, 0, false, 3);
	auto cw = ReadCodewords(utf8);
	ASSERT_EQ(cw.size(), 26u);
	// ECI 0111, designator 26, byte mode 0100, count 2, C3 A9, terminator, pad 0xEC 0x11 ...
	EXPECT_EQ(cw[0], 0x71);
	// Designator 26 is 00011010: its high half completes the first byte, and its low half 1010
	// shares this byte with the mode 0100.
	EXPECT_EQ(cw[1], 0xA4);
	EXPECT_EQ(cw[2], 0x02);
	EXPECT_EQ(cw[3], 0xC3);
	EXPECT_EQ(cw[4], 0xA9);
	EXPECT_EQ(cw[5], 0x00);
	EXPECT_EQ(cw[6], 0xEC);
	EXPECT_EQ(cw[7], 0x11);

	// No ECI without an encoding; GS1 adds FNC1 in first position before the mode.
	auto gs1 = Encode(L"01", ErrorCorrectionLevel::Medium, CharacterSet::Unknown, 0, true, 0);
	cw = ReadCodewords(gs1);
	// 0101 0001 0000000010 0000001 0000 000 -> 51 00 80 80 then 0xEC
	EXPECT_EQ(cw[0], 0x51);
	EXPECT_EQ(cw[1], 0x00);
	// This byte joins the last two count bits, 10, to six leading zeros of the 7-bit value 1. The
	// next holds the final 1, the terminator and three fill bits.
	EXPECT_EQ(cw[2], 0x80);
	EXPECT_EQ(cw[3], 0x80);
	EXPECT_EQ(cw[4], 0xEC);

	// "01234567" numeric at level M: the example of ISO/IEC 18004 (10 0x10 0x20 0x0C 0x56 0x61 0x80 0xEC ...)
	auto numeric = Encode(L"01234567", ErrorCorrectionLevel::Medium, CharacterSet::Unknown, 1, false, 2);
	cw = ReadCodewords(numeric);
	// The digits are packed as 012, 345 and 67 in 10, 10 and 7 bits. The first 16 values are data
	// and padding, the last ten error correction, so Reed-Solomon encoding is checked here as
	// well.
	const std::vector<int> expected = {0x10, 0x20, 0x0C, 0x56, 0x61, 0x80, 0xEC, 0x11, 0xEC, 0x11, 0xEC, 0x11, 0xEC,
									   0x11, 0xEC, 0x11, 0xA5, 0x24, 0xD4, 0xC1, 0xED, 0x36, 0xC7, 0x87, 0x2C, 0x55};
	EXPECT_EQ(cw, expected);

	// Kanji: 0x935F and 0xE4AA become 0x0D9F and 0x1AAA (13 bits each).
	auto kanji = Encode(L"\u70b9\u8317", ErrorCorrectionLevel::Low, CharacterSet::Shift_JIS, 0, false, 0);
	// The 13-bit value comes from an offset and a base-0xC0 packing: 0x935F - 0x8140 = 0x121F,
	// then 0x12 * 0xC0 + 0x1F = 0x0D9F. The upper range subtracts 0xC140 instead.
	ASSERT_EQ(kanji.mode, CodecMode::Kanji);
	cw = ReadCodewords(kanji);
	// 1000 00000010 0110110011111 1101010101010 0000 000000 -> 80 26 CF EA A8 00 then 0xEC
	const std::vector<int> kanjiStart = {0x80, 0x26, 0xCF, 0xEA, 0xA8, 0x00, 0xEC, 0x11};
	EXPECT_EQ(std::vector<int>(cw.begin(), cw.begin() + 8), kanjiStart);
}

TEST(QREncoderTest, FormatAndVersionInformationReadBack)
{
	for (int versionNumber : {1, 7, 21, 40})
		for (auto level : LEVELS)
			for (int mask = 0; mask < 8; mask += 3) {
				auto symbol = Encode(L"A", level, CharacterSet::Unknown, versionNumber, false, mask);
				const BitMatrix& m = symbol.modules;
				const int dim = m.width();
				ASSERT_EQ(dim, 17 + 4 * versionNumber);

				uint32_t bits1 = 0, bits2 = 0;
				auto add = [&m](uint32_t& bits, int x, int y) { bits = (bits << 1) | m.get(x, y); };
				// The first copy has 15 bits, read from the most significant down. Row 8 and
				// column 8 both skip index 6, where the timing patterns run, and the shared corner
				// (8, 8) is read only once.
				for (int x : {0, 1, 2, 3, 4, 5, 7, 8}) add(bits1, x, 8);
				for (int y : {7, 5, 4, 3, 2, 1, 0}) add(bits1, 8, y);
				// This copy yields 16 bits: the dark module at (8, dim - 8) is read eighth and so
				// ends up as bit 8, as DecodeQR expects.
				for (int y = dim - 1; y >= dim - 8; --y) add(bits2, 8, y);
				for (int x = dim - 8; x < dim; ++x) add(bits2, x, 8);
				auto fi = FormatInformation::DecodeQR(bits1, bits2);
				EXPECT_EQ(fi.distance, 0);
				EXPECT_EQ(fi.level, level);
				EXPECT_EQ(fi.dataMaskIndex, mask);
				EXPECT_TRUE(m.get(8, dim - 8)); // the dark module

				if (versionNumber >= 7) {
					int v1 = 0, v2 = 0;
					// The two 18-bit copies are transposes of each other, so swapping x and y must
					// give the same number.
					for (int i = 5; i >= 0; --i)
						for (int j = 2; j >= 0; --j) {
							v1 = (v1 << 1) | m.get(i, dim - 11 + j);
							v2 = (v2 << 1) | m.get(dim - 11 + j, i);
						}
					EXPECT_EQ(v1, v2);
					const Version* decoded = Version::DecodeVersionInformation(v1, v2);
					ASSERT_NE(decoded, nullptr);
					EXPECT_EQ(decoded->versionNumber(), versionNumber);
				}
			}
}

TEST(QREncoderTest, ChoosesTheSmallestVersionThatHoldsTheText)
{
	// Capacities of ISO/IEC 18004 (numeric, alphanumeric, byte, Kanji) for a few versions.
	struct Anchor {
		int version;
		ErrorCorrectionLevel level;
		int numeric, alphanumeric, byte, kanji;
	};
	// Versions 9 and 10 lie on either side of a change in count field width. In byte mode 9-L has
	// 1856 data bits; less 4 mode and 8 count bits, 230 bytes fit, but a 16-bit count would leave
	// only 229.
	const Anchor anchors[] = {
		{1, ErrorCorrectionLevel::Low, 41, 25, 17, 10},
		{1, ErrorCorrectionLevel::Medium, 34, 20, 14, 8},
		{1, ErrorCorrectionLevel::Quartile, 27, 16, 11, 7},
		{1, ErrorCorrectionLevel::High, 17, 10, 7, 4},
		{2, ErrorCorrectionLevel::Low, 77, 47, 32, 20},
		{9, ErrorCorrectionLevel::Low, 552, 335, 230, 141},
		{10, ErrorCorrectionLevel::Low, 652, 395, 271, 167},
		{10, ErrorCorrectionLevel::High, 288, 174, 119, 74},
		{40, ErrorCorrectionLevel::Low, 7089, 4296, 2953, 1817},
		{40, ErrorCorrectionLevel::Medium, 5596, 3391, 2331, 1435},
		{40, ErrorCorrectionLevel::Quartile, 3993, 2420, 1663, 1024},
		{40, ErrorCorrectionLevel::High, 3057, 1852, 1273, 784},
	};
	struct Alphabet {
		std::wstring pattern;
		CharacterSet cs;
		int Anchor::*capacity;
	};
	const Alphabet alphabets[] = {
		{L"0123456789", CharacterSet::Unknown, &Anchor::numeric},
		{L"ABCDEFGHIJKLMNOPQRSTUVWXYZ $%*+-./:", CharacterSet::Unknown, &Anchor::alphanumeric},
		{L"abcdefghijklmnopqrstuvwxyz", CharacterSet::Unknown, &Anchor::byte},
		{L"\u6f22\u5b57\u70b9\u8317", CharacterSet::Shift_JIS, &Anchor::kanji},
	};
	for (const auto& a : anchors)
		for (const auto& alphabet : alphabets) {
			const int capacity = a.*alphabet.capacity;
			auto full = Encode(Repeat(alphabet.pattern, capacity), a.level, alphabet.cs, 0, false, 0);
			EXPECT_EQ(full.version->versionNumber(), a.version) << capacity;
			// One character more must move up exactly one version: 41 digits fit 1-L, while 42
			// need version 2. Version 40 has no successor, so there it must throw.
			if (a.version < 40) {
				auto more = Encode(Repeat(alphabet.pattern, capacity + 1), a.level, alphabet.cs, 0, false, 0);
				EXPECT_EQ(more.version->versionNumber(), a.version + 1) << capacity;
			} else {
				ExpectEncodeThrows(Repeat(alphabet.pattern, capacity + 1), a.level, alphabet.cs, 0, 0, "Data too big");
			}
		}
}

TEST(QREncoderTest, RejectsWhatItCannotEncode)
{
	ExpectEncodeThrows(std::wstring(30, L'7'), ErrorCorrectionLevel::High, CharacterSet::Unknown, 1, -1,
					   "Data too big for requested version");
	// 8 and -2 are the nearest values outside what is accepted: masks 0 to 7, and -1 for automatic
	// choice.
	ExpectEncodeThrows(L"A", ErrorCorrectionLevel::Low, CharacterSet::Unknown, 0, 8, "Invalid mask pattern");
	ExpectEncodeThrows(L"A", ErrorCorrectionLevel::Low, CharacterSet::Unknown, 0, -2, "Invalid mask pattern");
	ExpectEncodeThrows(std::wstring(2954, L'a'), ErrorCorrectionLevel::Low, CharacterSet::Unknown, 0, -1,
					   "Data too big");
	// characters outside the chosen character set
	ExpectEncodeThrows(L"\u65e5", ErrorCorrectionLevel::Low, CharacterSet::Unknown, 0, -1, "Unexpected charcode");
	// The same text encodes without error under CharacterSet::Unknown in the mode test above, so
	// the rejection comes from the requested character set.
	ExpectEncodeThrows(L"caf\u00e9", ErrorCorrectionLevel::Low, CharacterSet::ASCII, 0, -1, "Unexpected charcode");
	ExpectEncodeThrows(L"\u00e9", ErrorCorrectionLevel::Low, CharacterSet::Shift_JIS, 0, -1, "Unexpected charcode");
	ExpectEncodeThrows(L"A", ErrorCorrectionLevel::NoLevel, CharacterSet::Unknown, 0, -1,
					   "Invalid error correction level");

	// A requested version that is too large is honoured; an invalid one means automatic.
	EXPECT_EQ(Encode(L"1", ErrorCorrectionLevel::Low, CharacterSet::Unknown, 5, false).version->versionNumber(), 5);
	EXPECT_EQ(Encode(L"1", ErrorCorrectionLevel::Low, CharacterSet::Unknown, 41, false).version->versionNumber(), 1);
}

TEST(QREncoderTest, BuildMatrixFillsEveryModule)
{
	const Version& version = *Version::Model2(7);
	const int dataBits = 8 * version.totalCodewordCount();
	BitArray bits;
	// The bit values are arbitrary, since the checks look only at whether each module gets filled
	// and how many bits are used.
	for (int i = 0; i < dataBits; ++i) bits.appendBit(i % 3 == 0);

	TritMatrix matrix;
	BuildMatrix(bits, ErrorCorrectionLevel::Quartile, version, 5, matrix);
	ASSERT_EQ(matrix.width(), 45);
	for (Trit t : matrix) EXPECT_NE(t, Trit::Unset);

	// The data area is exactly what the reader's function-pattern map leaves.
	const BitMatrix fn = version.buildFunctionPattern();
	int dataModules = 0;
	for (int y = 0; y < 45; ++y)
		for (int x = 0; x < 45; ++x) dataModules += !fn.get(x, y);
	EXPECT_EQ(dataModules, dataBits); // version 7 has no remainder bits

	// One bit beyond the data area must be reported, not silently dropped.
	bits.appendBit(true);
	try {
		BuildMatrix(bits, ErrorCorrectionLevel::Quartile, version, 5, matrix);
		ADD_FAILURE() << "no exception";
	} catch (const std::invalid_argument& e) {
		EXPECT_EQ(std::string(e.what()),
				  "Not all bits consumed: " + std::to_string(dataBits) + "/" + std::to_string(dataBits + 1));
	}
}

TEST(QREncoderTest, MaskPenalty)
{
	struct Case {
		const char* name;
		std::string rows;
		int penalty;
	};
	// The balance term uses integer division, so small imbalances vanish. Five dark modules of 11
	// give |10 - 11| * 10 / 11 = 0, while five of six give 40 / 6 = 6 and thus 60.
	const Case cases[] = {
		// no runs, no blocks, no finder-like pattern, balanced
		{"checkerboard", "X X X \n X X X\nX X X \n X X X\nX X X \n X X X\n", 0},
		// run of five: 3; imbalance 10 * (|10 - 6| * 10 / 6) = 60
		{"run", "XXXXX \n", 63},
		// one 2 x 2 block: 3; all light: 100
		{"block", "  \n  \n", 103},
		// finder-like with light modules after it (and the border before it): 40; balance 0
		{"finder at border", "X XXX X    \n", 40},
		// dark modules directly before and after: no finder penalty; balance 10 * (5 * 10 / 9) = 50
		{"finder enclosed", "XX XXX XX\n", 50},
	};
	for (const auto& c : cases) EXPECT_EQ(MaskUtil::CalculateMaskPenalty(TritsFromText(c.rows)), c.penalty) << c.name;

	// The same pattern read down a column counts as well.
	TritMatrix column(1, 11, Trit::Off);
	// These rows plus the four light modules at 7 to 10 repeat the "finder at border" row
	// vertically. With a width of one, no horizontal run or 2 x 2 block can add to the score.
	for (int y : {0, 2, 3, 4, 6}) column.set(0, y, Trit::On);
	EXPECT_EQ(MaskUtil::CalculateMaskPenalty(column), 40);
}

TEST(QREncoderTest, ToBitMatrixOfTrits)
{
	TritMatrix m(3, 1);
	m.set(0, 0, Trit::Off);
	m.set(1, 0, Trit::On);
	m.set(2, 0, Trit::Unset);
	BitMatrix on = ToBitMatrix(m, Trit::On);
	EXPECT_FALSE(on.get(0, 0));
	EXPECT_TRUE(on.get(1, 0));
	EXPECT_FALSE(on.get(2, 0));
	// The two results are expected to be complements, so a module that is still Unset counts as
	// light here.
	BitMatrix off = ToBitMatrix(m, Trit::Off);
	EXPECT_TRUE(off.get(0, 0));
	EXPECT_FALSE(off.get(1, 0));
	EXPECT_TRUE(off.get(2, 0));
}
