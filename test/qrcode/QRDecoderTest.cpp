#include "qrcode/QRDecoder.h"

#include "BitMatrix.h"
#include "Error.h"
#include "QRTestSymbol.h"
#include "qrcode/QRBitMatrixParser.h"
#include "qrcode/QRDataBlock.h"
#include "qrcode/QRDataMask.h"
#include "qrcode/QRVersion.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using namespace Symbra;
using namespace Symbra::QRCode;
using namespace Symbra::QRCode::Testing;

namespace {

// One fixed symbol and what Decode() must report for it. `bytes` is the raw content, not the
// decoded text: the Kanji entry lists Shift JIS bytes, the ECI entry UTF-8. `version` counts
// within the symbol's own type, so R9x139 is 10.
struct RealSymbol {
	const char* name;
	int width;
	std::vector<std::string> rows;
	std::string bytes;
	const char* ecLevel;
	int version;
	const char* identifier;

	// The width has to be passed along because the digits alone don't give it: a 21-module row
	// takes 6 hex digits, or 24 bits, and the last 3 are padding. The height is the number of
	// rows.
	BitMatrix matrix() const { return ParseHexSymbol(rows, width); }
};

// Symbols made by qrencode and zint (module rows in hexadecimal, most significant bit first).
const std::vector<RealSymbol>& RealSymbols()
{
	// Built once and kept until the program ends, so the find() lambdas below can return
	// references into it.
	static const std::vector<RealSymbol> symbols = {
		{"qrencode -l M -v 1: 01234567",
		 21,
		 {"FE5BF8", "827A08", "BA82E8", "BAC2E8", "BABAE8", "828A08", "FEABF8", "009800", "BE4BE0", "15A960", "2354F8",
		  "0841E0", "1F9480", "00BE60", "FE6B00", "82BE28", "BA8960", "BAC900", "BAB4A0", "8201B0", "FEF4A0"},
		 "01234567",
		 "M",
		 1,
		 "]Q1"},
		{"qrencode -l Q -v 7",
		 45,
		 {"FE40DC960BF8", "82CFB8789208", "BA5C0FCA12E8", "BAAFBD6CDAE8", "BA827FA3FAE8", "8276C8CC0208",
		  "FEAAAAAAABF8", "00F8D8E39000", "5E80BF86BED0", "A9D418A22E30", "DF81E26B0D38", "717082F15DF8",
		  "8E6EDF4DD1A0", "10BF211CFB50", "7FA0B74B6F90", "95D03F32CAC8", "BFB4CEE334E0", "49C7639EE870",
		  "D220A0324E28", "1CC6E3850120", "2FD56FE05FE8", "F8F498C568E8", "6A8DEAAF7AD0", "38C4F8FFD8A8",
		  "9FFA4FDFCFC0", "141FBA37EC28", "CE5297FD6AB0", "B4126208A2F8", "9AC4E8090A88", "A06210E6A5A0",
		  "2218AA2427A0", "782A6554EA70", "A688EAD94248", "7D5A063DC9C0", "0B95A4D6DD58", "7853CB863188",
		  "9BA08FCA2FF8", "00C378A308B0", "FE0ACA9EBAE0", "829B28A5D8A8", "BABC3FA4EFB8", "BAC9AEB13110",
		  "BA3383EFD8D8", "82C1FBF37358", "FE76B3FE76A0"},
		 "Version 7 with two block groups",
		 "Q",
		 7,
		 "]Q1"},
		{"zint M1: 12345",
		 11,
		 {"FEA", "82C", "BA8", "BA0", "BAE", "826", "FE8", "006", "CE6", "518", "F06"},
		 "12345",
		 "L",
		 1,
		 "]Q1"},
		{"zint M3-L: 12345678901234567890123",
		 15,
		 {"FEAA", "826C", "BA3E", "BA4C", "BAD4", "82AE", "FEFC", "0084", "F608", "7B4E", "DF1E", "3D8A", "C2B0",
		  "4C5A", "9D1E"},
		 "12345678901234567890123",
		 "L",
		 3,
		 "]Q1"},
		{"zint M4-Q: AB-12",
		 17,
		 {"FEAA8", "82960", "BA5F0", "BAA38", "BA9A8", "82688", "FE760", "001F8", "BEAD0", "5D3D8", "C0B98", "032F0",
		  "987F8", "2D8F0", "FF708", "01E20", "FB670"},
		 "AB-12",
		 "Q",
		 4,
		 "]Q1"},
		{"zint rMQR R7x43-M: AB12",
		 43,
		 {"FEAAAEAAAAE", "8258EB4D58A", "BAB06E845FE", "BA69429CA22", "BA3FEEA532A", "82E14AFD9A2", "FEAAAEAAABE"},
		 "AB12",
		 "M",
		 1,
		 "]Q1"},
		{"zint rMQR R9x139-H: 3 blocks",
		 139,
		 {"FEAAAABAAAAAABAAAAAABAAAAAABAAAAAAE", "824EB1ED0F380EF8D232ADE028CEAA27B82",
		  "BAF13BBB55EF47B7CD63B93A3C9F82D4312", "BADA5C80416CEEC83482E06815F455027A4",
		  "BAF323380D95EDC76C9BFD3120A3FAA857E", "82A5E446FDB9B6317CF1EE03A006FEDD162",
		  "FE4B28F84F4883B117D57E67F057CF3D0AA", "007E332BB69B3EB520062ABF9B46D834722",
		  "EAAAAABAAAAAABAAAAAABAAAAAABAAAAABE"},
		 "rMQR R9x139",
		 "H",
		 10,
		 "]Q1"},
		{"zint ECI 26: A-umlaut euro",
		 21,
		 {"FE53F8", "82B208", "BA4AE8", "BA62E8", "BA22E8", "82FA08", "FEABF8", "00E800", "0F4310", "F17848", "CB87D0",
		  "69F5C0", "8BB458", "00C418", "FE8250", "82D308", "BA8EB0", "BA28C8", "BA2FE0", "8239D8", "FE1888"},
		 "\xC3\x84\xE2\x82\xAC",
		 "H",
		 1,
		 "]Q2"},
		{"zint GS1",
		 21,
		 {"FEDBF8", "829208", "BA9AE8", "BA5AE8", "BADAE8", "825A08", "FEABF8", "007800", "9FD4B8", "553C88", "F2CE48",
		  "1D3A80", "467FD0", "009458", "FEA5E0", "82BA88", "BAD268", "BA8630", "BA6ED8", "8212C8", "FEEB80"},
		 "010950110153000310AB-123",
		 "M",
		 1,
		 "]Q3"},
		{"zint structured append 2 of 3, id 17",
		 21,
		 {"FECBF8", "82DA08", "BA9AE8", "BAC2E8", "BAB2E8", "825208", "FEABF8", "009800", "6B0AF8", "7CB150", "03B4B8",
		  "A0E1E0", "E2E2A8", "009900", "FE8DC8", "8228D8", "BACDA8", "BA7180", "BA8888", "82B2C8", "FE4DE8"},
		 "part two",
		 "Q",
		 1,
		 "]Q1"},
		{"zint Kanji",
		 21,
		 {"FEFBF8", "82C208", "BA8AE8", "BAB2E8", "BAD2E8", "821A08", "FEABF8", "009000", "6B32F8", "B43468", "377D10",
		  "114760", "DE12A0", "00A508", "FEDA08", "826C60", "BAD238", "BA6250", "BAC8C8", "828390", "FE2A20"},
		 "\x8A\xBF\x8E\x9A\x83\x65\x83\x58\x83\x67",
		 "Q",
		 1,
		 "]Q1"},
	};
	return symbols;
}

std::string Bytes(const DecoderResult& r) { return std::string(r.content.bytes.asString()); }

// Inverts every module of codeword `index` (in placement order) of a symbol.
void CorruptCodeword(BitMatrix& m, const Version& version, ErrorCorrectionLevel level, int index)
{
	// `index` counts codewords as they lie in the symbol, with the blocks interleaved, not within
	// one block. It isn't range-checked.
	const auto modules = CodewordModules(version, level);
	// Flipping all modules of the codeword makes it wrong whatever its value was; flipping a
	// single one twice would restore it. The caller's matrix is changed in place, so tests that
	// need the intact symbol again pass a copy.
	for (auto p : modules[index]) m.flip(p.x, p.y);
}

} // namespace

TEST(QRDecoderTest, RealSymbols)
{
	for (const auto& s : RealSymbols()) {
		SCOPED_TRACE(s.name);
		const BitMatrix m = s.matrix();
		auto r = Decode(m);
		// Comparing the text of the error rather than a flag makes a failure print what went
		// wrong.
		EXPECT_EQ(ToString(r.error), "");
		EXPECT_TRUE(r.isValid());
		EXPECT_EQ(Bytes(r), s.bytes);
		EXPECT_EQ(r.ecLevelName, s.ecLevel);
		EXPECT_EQ(r.symbolVersion, s.version);
		EXPECT_EQ(r.content.identifier.toString(r.content.hasECI), s.identifier);
		EXPECT_FALSE(r.mirrored);

		// The same symbol printed mirrored; rMQR symbols are not read mirrored.
		auto mirrored = Decode(Transposed(m));
		// Among these symbols the rMQR ones are the non-square ones. Transposing R7x43 gives a
		// grid 7 wide and 43 high, which is no symbol size, hence the Format error.
		if (m.width() == m.height()) {
			EXPECT_EQ(ToString(mirrored.error), "");
			EXPECT_TRUE(mirrored.mirrored);
			EXPECT_EQ(Bytes(mirrored), s.bytes);
		} else {
			EXPECT_EQ(mirrored.error.kind(), Error::Format);
		}
	}
}

TEST(QRDecoderTest, RealSymbolDetails)
{
	const auto& symbols = RealSymbols();
	auto find = [&](std::string_view prefix) -> const RealSymbol& {
		for (const auto& s : symbols)
			if (std::string_view(s.name).starts_with(prefix)) return s;
		// Throwing makes a mistyped prefix fail the test here, as there is no symbol a reference
		// could be returned to.
		throw std::logic_error("no such symbol");
	};

	auto eci = Decode(find("zint ECI").matrix());
	EXPECT_TRUE(eci.content.hasECI);
	EXPECT_EQ(eci.content.text(TextMode::Decoded), "\xC3\x84\xE2\x82\xAC");

	auto gs1 = Decode(find("zint GS1").matrix());
	EXPECT_EQ(gs1.content.identifier.aiKind, AiKind::GS1);

	auto sa = Decode(find("zint structured").matrix());
	// The index counts from 0, so part 2 of 3 is 1, while the count stays 3. The id is kept as a
	// string.
	EXPECT_EQ(sa.sequence.segmentIndex, 1);
	EXPECT_EQ(sa.sequence.segmentCount, 3);
	EXPECT_EQ(sa.sequence.groupId, "17");

	auto kanji = Decode(find("zint Kanji").matrix());
	// The text is UTF-8 although the symbol's bytes are Shift JIS: 8A BF becomes the first
	// character.
	EXPECT_EQ(kanji.content.text(TextMode::Decoded), "漢字テスト");
}

TEST(QRDecoderTest, ShortMicroCodewords)
{
	auto find = [](std::string_view prefix) -> const RealSymbol& {
		for (const auto& s : RealSymbols())
			if (std::string_view(s.name).starts_with(prefix)) return s;
		throw std::logic_error("no such symbol");
	};

	// M3 ends its data with a 4-bit codeword. Read correctly it costs no error correction, so M3-L (6 check
	// codewords) still repairs three damaged codewords.
	const auto& m3 = find("zint M3");
	BitMatrix m = m3.matrix();
	// M3-L has 17 codewords, 11 data and 6 check, so 0 and 4 are data and 16 is the last check
	// codeword. The 4-bit codeword, index 10, is left intact: misreading it would add a fourth
	// error, beyond the 6 / 2 = 3 that can be repaired.
	for (int i : {0, 4, 16}) CorruptCodeword(m, *Version::Micro(3), ErrorCorrectionLevel::Low, i);
	auto r = Decode(m);
	EXPECT_EQ(ToString(r.error), "");
	EXPECT_EQ(Bytes(r), m3.bytes);

	// M1 (also with a 4-bit data codeword) only detects errors: its two check codewords are not used to
	// repair a damaged codeword, which could as well turn it into different data.
	const auto& m1 = find("zint M1");
	m = m1.matrix();
	// Index 1 is a full 8-bit data codeword. One bad codeword is just what two check codewords
	// could repair, so a checksum error here shows that no repair is attempted.
	CorruptCodeword(m, *Version::Micro(1), ErrorCorrectionLevel::Low, 1);
	r = Decode(m);
	EXPECT_EQ(r.error.kind(), Error::Checksum);
	EXPECT_FALSE(r.isValid());
}

TEST(QRDecoderTest, AllVersionsAndLevels)
{
	struct TypeRange {
		Type type;
		// Highest version number of the type; the loop runs from 1 up to it, and FromNumber()'s
		// result is dereferenced unchecked.
		int versions;
	};
	int symbols = 0;
	for (auto [type, versions] : {TypeRange{Type::Model2, 40}, TypeRange{Type::Model1, 14}, TypeRange{Type::Micro, 4},
								  TypeRange{Type::rMQR, 32}}) {
		for (int v = 1; v <= versions; ++v) {
			const Version& version = *Version::FromNumber(v, type);
			for (auto level : {ErrorCorrectionLevel::Low, ErrorCorrectionLevel::Medium, ErrorCorrectionLevel::Quartile,
							   ErrorCorrectionLevel::High}) {
				// Not every version has all four levels; M1, for example, has no level Q.
				if (version.ecBlocksForLevel(level).numBlocks() == 0) continue;
				// Version 14 of Model 1 at level Q has more codewords in its blocks than the symbol holds.
				if (version.isModel1() && v == 14 && level == ErrorCorrectionLevel::Quartile) continue;
				SCOPED_TRACE(testing::Message()
							 << "type " << static_cast<int>(type) << " version " << v << " level " << ToString(level));

				// Fill the symbol: bytes where the type has byte mode, else alphanumeric or digits.
				BitStream bs;
				// Model 1 data starts with four zero bits ahead of the first mode indicator. They
				// must be written before `capacity` is computed, since bs.size() is subtracted
				// there.
				if (version.isModel1()) bs.put(0, 4);
				// Bits left for the count field and the characters. Version 1-L of Model 2 has 152
				// data bits, less 4 for the mode: 148.
				const int capacity = DataBitCapacity(version, level) - bs.size() - CodecModeBitsLength(version);
				std::string text;
				if (CharacterCountBits(CodecMode::Byte, version) > 0) {
					const int ccBits = CharacterCountBits(CodecMode::Byte, version);
					// As many bytes as fit, but no more than the count field can express: (148 -
					// 8) / 8 = 17 for version 1-L, below the 255 of an 8-bit field.
					const int n = std::min((capacity - ccBits) / 8, (1 << ccBits) - 1);
					// Gives printable characters from '!' to 'z'. 7 and 90 share no factor, so 90
					// bytes pass before the pattern repeats, and `v` shifts its start from version
					// to version.
					for (int i = 0; i < n; ++i) text += static_cast<char>('!' + (i * 7 + v) % 90);
					PutBytes(bs, version, text);
				} else if (CharacterCountBits(CodecMode::Alphanumeric, version) > 0) {
					// Two characters take 11 bits and a single last one 6. M2-L has 40 data bits,
					// less 1 for the mode and 3 for the count: 36 * 2 / 11 = 6 characters, in 33
					// bits.
					const int n = (capacity - CharacterCountBits(CodecMode::Alphanumeric, version)) * 2 / 11;
					text = std::string("ABCDEFGHIJKLMNOP").substr(0, n);
					PutAlphanumeric(bs, version, text);
				} else {
					// Fills M1 exactly: 3 count bits, 10 bits for three digits and 7 for two make
					// its 20 data bits, leaving no room for a terminator.
					text = "98765";
					PutNumeric(bs, version, text);
				}
				// Must hold before the next line, where an overfull stream would make the number
				// of terminator bits negative.
				ASSERT_LE(bs.size(), DataBitCapacity(version, level));
				// The terminator is cut short when the data leaves less room. M2-L with six
				// characters has 3 bits left of the 5 it would take.
				bs.put(0, std::min(TerminatorBitsLength(version), DataBitCapacity(version, level) - bs.size()));

				// Varies the mask with version and level so that different masks get used; Micro
				// QR has just the masks 0 to 3.
				const int mask = (v + static_cast<int>(level)) % (version.isMicro() ? 4 : 8);
				const BitMatrix m = MakeSymbol(version, level, mask, bs);
				auto r = Decode(m);
				EXPECT_EQ(ToString(r.error), "");
				EXPECT_EQ(Bytes(r), text);
				EXPECT_EQ(r.symbolVersion, v);
				EXPECT_EQ(r.ecLevelName, ToString(level));
				EXPECT_EQ(r.content.identifier.modifier, version.isModel1() ? '0' : '1');
				++symbols;

				// (Mirrored rMQR symbols are not read; two Model 1 format words read the same mirrored.)
				if (!version.isRMQR() && !version.isModel1() && v % 3 == 0) {
					auto mirrored = Decode(Transposed(m));
					EXPECT_EQ(ToString(mirrored.error), "");
					EXPECT_TRUE(mirrored.mirrored);
					EXPECT_EQ(Bytes(mirrored), text);
				}
			}
		}
	}
	// Guards against combinations being skipped unnoticed: 40 * 4 for Model 2, 14 * 4 less the
	// skipped 14-Q for Model 1, 1 + 2 + 2 + 3 for M1 to M4, and 32 * 2 for rMQR, 287 in all.
	EXPECT_EQ(symbols, 160 + 56 - 1 + 8 + 64);
}

TEST(QRDecoderTest, ErrorCorrection)
{
	const Version& version = *Version::Model2(1);
	BitStream bs;
	PutNumeric(bs, version, "01234567").put(0, 4);
	const BitMatrix symbol = MakeSymbol(version, ErrorCorrectionLevel::Medium, 3, bs);

	// Level M of version 1 has 10 check codewords: 5 bad codewords are repaired
	BitMatrix five = symbol.copy();
	for (int i : {0, 3, 7, 15, 25}) CorruptCodeword(five, version, ErrorCorrectionLevel::Medium, i);
	auto r = Decode(five);
	EXPECT_EQ(ToString(r.error), "");
	EXPECT_EQ(Bytes(r), "01234567");

	// 6 are too many: the uncorrected data is parsed and the result carries a checksum error
	BitMatrix six = symbol.copy();
	for (int i : {8, 9, 10, 11, 12, 13}) CorruptCodeword(six, version, ErrorCorrectionLevel::Medium, i);
	r = Decode(six);
	EXPECT_EQ(r.error.kind(), Error::Checksum);
	EXPECT_EQ(r.error.message(), "");
	EXPECT_EQ(r.error.location(), "QRDecoder.cpp:361");
	EXPECT_EQ(Bytes(r), "01234567"); // the damage is in the padding
	EXPECT_EQ(r.symbolVersion, 1);
	EXPECT_FALSE(r.isValid());

	// A caller that drops such symbols gets the same error without the content; a repairable one decodes alike.
	auto dropped = DecodeCorrected(six);
	EXPECT_EQ(dropped.error.kind(), Error::Checksum);
	EXPECT_FALSE(dropped.isValid());
	auto repaired = DecodeCorrected(five);
	EXPECT_EQ(ToString(repaired.error), "");
	EXPECT_EQ(Bytes(repaired), "01234567");
}

TEST(QRDecoderTest, MalformedSymbols)
{
	// Checks a symbol rejected before any data is read: besides the error, the content must be
	// empty and the version 0, unlike a checksum failure, which keeps both. `line` is the place in
	// QRDecoder.cpp and tells which check rejected it.
	auto expectError = [](const BitMatrix& m, const char* message, int line) {
		auto r = Decode(m);
		EXPECT_EQ(r.error.kind(), Error::Format) << message;
		EXPECT_EQ(r.error.message(), message);
		EXPECT_EQ(r.error.location(), "QRDecoder.cpp:" + std::to_string(line));
		EXPECT_TRUE(r.content.bytes.empty()) << message;
		EXPECT_EQ(r.symbolVersion, 0);
	};

	// QR sides are 17 + 4 * version, so 20 and 23 fall between sizes and 179 is past version 40
	// (177). 9 is smaller than M1 (11), 10 is no rMQR height, 21 x 25 isn't square, and 7 x 43 is
	// R7x43 transposed.
	for (auto [w, h] : {std::pair{0, 0}, std::pair{20, 20}, std::pair{23, 23}, std::pair{179, 179}, std::pair{9, 9},
						std::pair{43, 9 + 1}, std::pair{21, 25}, std::pair{7, 43}})
		expectError(BitMatrix(w, h), "Invalid symbol size", 325);

	// Format information with too many wrong bits
	const Version& v1 = *Version::Model2(1);
	BitStream bs;
	PutNumeric(bs, v1, "123").put(0, 4);
	BitMatrix noFormat = MakeSymbol(v1, ErrorCorrectionLevel::Low, 0, bs);
	PutFormatBits(noFormat, Type::Model2, 0x6C3D, 0x3122); // at least 4 bits from any valid reading
	// Confirms that the words really are unreadable; otherwise Decode() would go on and fail later
	// with a misleading mismatch.
	ASSERT_FALSE(ReadFormatInformation(noFormat).isUsable());
	expectError(noFormat, "Invalid format information", 329);
	BitMatrix noMicroFormat(13, 13);
	PutFormatBits(noMicroFormat, Type::Micro, 0x3948);
	expectError(noMicroFormat, "Invalid format information", 329);

	// Model 1 format information on a grid larger than any Model 1 version
	BitMatrix tooLarge(149, 149);
	// 149 = 17 + 4 * 33 is a valid Model 2 size, so the grid passes the size check. The format
	// word then makes it Model 1, which ends at version 14 (73 modules).
	PutFormatInformation(tooLarge, *Version::Model1(1), ErrorCorrectionLevel::Low, 0);
	expectError(tooLarge, "Invalid version", 333);

	// An M4-Q format word on an M1-sized grid: M1 has no level Q
	BitMatrix m1(11, 11);
	// The grid size decides the version and the format word the level, so the two can contradict
	// each other.
	PutFormatInformation(m1, *Version::Micro(4), ErrorCorrectionLevel::Quartile, 1);
	expectError(m1, "Failed to get data blocks", 345);

	// Version 14 of Model 1 at level Q: its blocks would need more codewords than the symbol has
	BitMatrix m1v14(73, 73);
	PutFormatInformation(m1v14, *Version::Model1(14), ErrorCorrectionLevel::Quartile, 0);
	expectError(m1v14, "Failed to get data blocks", 345);
}

TEST(QRDecoderTest, DataBlocks)
{
	// Version 5-Q: 2 blocks of 15 and 2 of 16 data codewords, 18 check codewords each
	const Version& version = *Version::Model2(5);
	ByteArray raw(version.totalCodewordCount());
	// Each codeword's value is its own position, so the values expected below are positions in the
	// raw stream. The 134 codewords, 2 * 33 + 2 * 34, fit in a byte.
	for (int i = 0; i < static_cast<int>(raw.size()); ++i) raw[i] = static_cast<uint8_t>(i);
	auto blocks = DataBlock::GetDataBlocks(raw, version, ErrorCorrectionLevel::Quartile);
	ASSERT_EQ(blocks.size(), 4u);
	EXPECT_EQ(blocks[0].dataCodewordCount, 15);
	EXPECT_EQ(blocks[3].dataCodewordCount, 16);
	EXPECT_EQ(blocks[0].blockCodewords.size(), 33u);
	EXPECT_EQ(blocks[3].blockCodewords.size(), 34u);
	// data interleaved over all blocks, the long blocks' last data codeword after the common ones
	EXPECT_EQ(blocks[0].blockCodewords[0], 0);
	EXPECT_EQ(blocks[3].blockCodewords[0], 3);
	// 14 full rounds over 4 blocks, then block 1: 14 * 4 + 1 = 57. The 60 common codewords end at
	// 59, so the long blocks get 60 and 61.
	EXPECT_EQ(blocks[1].blockCodewords[14], 57);
	EXPECT_EQ(blocks[2].blockCodewords[15], 60);
	EXPECT_EQ(blocks[3].blockCodewords[15], 61);
	// then the check codewords
	EXPECT_EQ(blocks[0].blockCodewords[15], 62);
	EXPECT_EQ(blocks[2].blockCodewords[16], 64);
	// Check codewords start at 62 and are again dealt out over 4 blocks: the 18th of block 3 is 62
	// + 17 * 4 + 3 = 133, the last one of all.
	EXPECT_EQ(blocks[3].blockCodewords[33], 133);

	raw.pop_back();
	EXPECT_TRUE(DataBlock::GetDataBlocks(raw, version, ErrorCorrectionLevel::Quartile).empty());
	// Restores the right length, so that the missing level alone causes the next empty result.
	raw.push_back(0);
	EXPECT_TRUE(DataBlock::GetDataBlocks(raw, version, ErrorCorrectionLevel::NoLevel).empty());
	// 17 is the right number of codewords for M3, so it is level Q, which M3 lacks, that yields no
	// blocks.
	EXPECT_TRUE(DataBlock::GetDataBlocks(ByteArray(17), *Version::Micro(3), ErrorCorrectionLevel::Quartile).empty());
}

TEST(QRDecoderTest, DataMasks)
{
	// Micro QR masks 0..3 are the QR masks 1, 4, 6 and 7
	for (auto [micro, qr] : {std::pair{0, 1}, std::pair{1, 4}, std::pair{2, 6}, std::pair{3, 7}})
		for (int y = 0; y < 12; ++y)
			for (int x = 0; x < 12; ++x) ASSERT_EQ(GetDataMaskBit(micro, x, y, true), GetDataMaskBit(qr, x, y));

	// modules inverted by each mask in the 6 x 6 square at the origin (a full period of all patterns)
	constexpr int COUNTS[] = {18, 18, 12, 12, 18, 15, 23, 18};
	// Mask 2, for instance, inverts columns 0 and 3, giving 2 * 6 = 12. Swapping x and y would
	// leave these counts unchanged, which is why the check after the loop is needed.
	for (int mask = 0; mask < 8; ++mask) {
		int n = 0;
		for (int y = 0; y < 6; ++y)
			for (int x = 0; x < 6; ++x) n += GetDataMaskBit(mask, x, y);
		EXPECT_EQ(n, COUNTS[mask]) << mask;
	}
	EXPECT_TRUE(GetDataMaskBit(2, 3, 1) && !GetDataMaskBit(2, 1, 3)); // x is the column

	// 8 and -1 lie just outside 0 to 7; 4 is a valid QR mask but beyond the Micro QR range.
	for (auto [mask, micro] : {std::pair{8, false}, std::pair{-1, false}, std::pair{4, true}}) {
		try {
			GetDataMaskBit(mask, 0, 0, micro);
			// Reached only when nothing was thrown. An exception of another type isn't caught here
			// and fails the test as well.
			FAIL() << mask;
		} catch (const std::invalid_argument& e) {
			EXPECT_STREQ(e.what(), "QRCode maskIndex out of range");
		}
	}
}

// Heavy damage may end in an error, but a result without one must carry the exact original bytes:
// wrong content reported as valid is what this test rules out.
TEST(QRDecoderTest, RandomDamageGivesRightTextOrCleanFailure)
{
	// Symbols of every type; damage is random but fixed by the seed.
	struct Sample {
		BitMatrix matrix;
		std::string bytes;
	};
	std::vector<Sample> samples;
	for (const auto& s : RealSymbols()) samples.push_back({s.matrix(), s.bytes});
	{
		const Version& m1v3 = *Version::Model1(3);
		BitStream bs;
		bs.put(0, 4);
		PutAlphanumeric(bs, m1v3, "MODEL 1 SYMBOL").put(0, 4);
		samples.push_back({MakeSymbol(m1v3, ErrorCorrectionLevel::Medium, 5, bs), "MODEL 1 SYMBOL"});
	}

	// All trials draw from this one generator, so an added or removed rng() call changes the
	// damage in every later trial.
	std::mt19937 rng(20261216);
	int decoded = 0, failed = 0;
	for (int trial = 0; trial < 3000; ++trial) {
		// The 12 samples take turns, 250 trials each. As 7 and 12 share no factor, the transposed
		// trials reach every sample in time, though non-square ones are left as they are.
		const auto& sample = samples[trial % samples.size()];
		BitMatrix m = trial % 7 == 0 && sample.matrix.width() == sample.matrix.height() ? Transposed(sample.matrix)
																						: sample.matrix.copy();
		// 1 to 12 flips; the same module can be hit twice, which undoes the first hit.
		const int flips = 1 + static_cast<int>(rng() % 12);
		for (int i = 0; i < flips; ++i)
			m.flip(static_cast<int>(rng() % m.width()), static_cast<int>(rng() % m.height()));

		auto r = Decode(m);
		if (r.error) {
			++failed;
		} else {
			++decoded;
			EXPECT_EQ(Bytes(r), sample.bytes) << "trial " << trial;
		}
	}
	// Without these two limits the loop would also pass if every trial failed, or if the damage
	// were too light to cause errors.
	EXPECT_GT(decoded, 500);
	EXPECT_GT(failed, 100);
}
