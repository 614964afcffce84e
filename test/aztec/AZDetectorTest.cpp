// Finding and sampling Aztec symbols: symbols made by zint read in pure and general mode, turned, mirrored,
// tilted, inverted and several in one image; runes (also with a white bottom row); the mode message fields
// (layers, data words, reader programming); the row scan margins; and hostile images that must find
// nothing without failing or stalling.

#include "aztec/AZDetector.h"

#include "AZTestSymbol.h"
#include "BitMatrix.h"
#include "Canvas.h"
#include "GridSampler.h"
#include "PerspectiveTransform.h"
#include "ReadBarcode.h"
#include "aztec/AZDecoder.h"
#include "aztec/AZWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

using namespace Symbra;
using namespace Symbra::Aztec;
using namespace Symbra::Aztec::Testing;
using Symbra::Testing::Canvas;
using Symbra::Testing::Mirrored;
using Symbra::Testing::Picture;
using Symbra::Testing::Turned;

namespace {

struct RealSymbol {
	const char* name;
	int width;
	std::vector<std::string> rows;
	std::string text; ///< Result::text() in the default mode
	const char* identifier;

	BitMatrix matrix() const { return ParseHexSymbol(rows, width); }
};

// Symbols made by zint (module rows in hexadecimal, most significant bit first).
const std::vector<RealSymbol>& RealSymbols()
{
	static const std::vector<RealSymbol> symbols = {
		{"zint: compact, 2 layers",
		 19,
		 {"04 DB E", "59 E3 0", "64 B0 2", "F5 E0 8", "0D 3B 0", "FF FF E", "7C 06 6", "C5 F5 4", "6D 14 E", "75 56 8",
		  "15 14 8", "ED F7 8", "1C 07 4", "67 FF 4", "23 40 A", "37 27 E", "16 CF C", "C4 16 2", "C8 6E 2"},
		 "Aztec Code 2D!",
		 "]z0"},
		{"zint --vers=7: full-range, 3 layers",
		 27,
		 {"FA 91 1B 8", "A9 86 1C A", "04 1A BD E", "5F 3E 54 0", "EB CB 05 A", "AC 3E 35 A", "EF 10 09 C",
		  "03 FF F9 C", "C5 00 13 0", "5F 7F DE 4", "73 40 52 E", "8B 5F 56 0", "A3 51 59 2", "55 55 55 4",
		  "31 51 5F E", "17 5F 56 2", "AF 40 50 E", "51 7F D8 C", "4B 00 1A 0", "0D FF FE 4", "CC 60 A5 4",
		  "26 CE C4 4", "49 98 AB 8", "15 34 E0 0", "FE 81 AF E", "C8 DD 32 A", "84 91 91 E"},
		 "full-range symbol, 3 layers",
		 "]z0"},
		{"zint --vers=21: full-range, 17 layers",
		 87,
		 {"12 8A 80 80 46 A6 D5 2B AC 8B 52", "16 DA 9B B6 4B 59 4A 90 40 53 56", "33 EE 92 CF DB 6D 4E 86 25 47 60",
		  "05 91 61 D5 27 1B 13 7B 98 FF E6", "F1 2E 54 A1 96 60 08 CE 2D 42 2C", "BB BD 90 11 F1 19 9D 5E 17 93 08",
		  "4E 6E 94 6E 2C 8C D7 0C 77 AA CE", "2D 37 F2 59 CB 16 88 31 8F BD 30", "CA 42 9A A8 EC 04 B2 08 41 E2 5E",
		  "10 D6 97 DB 62 F9 8C D2 B0 9C 88", "E8 E7 AD 05 03 0D 75 29 F0 C3 C6", "55 55 55 55 55 55 55 55 55 55 54",
		  "0E C3 5D EC B1 C1 D4 E6 88 2B 20", "43 DD E6 1C CF 3D 1C 54 32 F2 F8", "ED 8F 1C 28 51 05 C1 0F 7F 83 44",
		  "25 DD C9 33 E5 55 0F B9 C1 FA 5C", "C7 C8 4B 0F 57 6B EF ED 6C 8C F0", "61 9D E7 B3 51 53 35 DE 6E 13 3C",
		  "19 0E B6 22 68 CE 09 6C 69 4B BC", "EF 97 85 98 D2 5F 82 70 1A B4 6E", "25 0C 29 EF 91 C5 65 26 21 6D 90",
		  "E8 51 1F BE 59 76 D3 7B 46 3A E4", "0F C8 E8 87 42 6B 99 8E 1C 02 78", "ED FD 61 39 60 50 32 33 A8 99 44",
		  "EE 8C 34 EA 3F A9 1B 40 AA 25 94", "0F 9D D7 51 29 92 AD 77 20 79 38", "90 67 E4 8C 97 AB 65 8E 3C 43 A0",
		  "55 55 55 55 55 55 55 55 55 55 54", "20 64 1F A0 34 C1 1D 4D 5B 88 0E", "52 70 E9 96 1D F5 7C 33 E2 3B 60",
		  "AC 4B B8 C4 0A A7 CF ED AC E9 90", "15 54 B4 56 88 96 FA 10 31 71 6C", "2A 81 9B E4 B3 86 E7 06 84 4F 12",
		  "8E D0 D9 DD 0C B3 92 B2 43 B2 1E", "B5 A3 B7 CC 5E EA 58 2F BD 09 FC", "2E 57 A1 F8 E4 3D EF 92 B8 78 12",
		  "9F E7 40 2B 9E 00 B9 47 1D 81 94", "6E 1B 37 F3 FF FF EF 98 C0 BC 82", "A4 05 5A 06 04 00 49 4B 1D 0C DC",
		  "95 32 A8 11 D5 FF 74 3F EC F2 02", "A9 07 40 C5 2D 01 75 8B 90 00 AA", "17 9E B7 30 ED 7D 40 78 66 F5 CC",
		  "AF C3 D5 4B 9D 45 7A 45 DB 69 B2", "55 55 55 55 55 55 55 55 55 55 54", "9A 4F 07 E5 2D 45 5D 26 86 6A DE",
		  "3B F6 E2 DA 2D 7D 77 D1 4C B6 70", "6A EA 5E 41 5D 01 5A C9 38 8B 1A", "94 36 13 3B DD FF 63 D0 5B 79 DC",
		  "48 03 D4 A0 D4 00 73 24 B3 81 0A", "80 31 3B 79 A7 FF E2 55 2B B7 CC", "72 AE A0 AD 60 E4 8D 40 7F 4B 8A",
		  "84 F1 82 3F 9D 58 7B 7B 35 D4 A4", "09 4C C5 67 77 EA 4B C1 51 82 60", "D5 95 FF DA C9 DA 2A 7F 6E FA 92",
		  "9D CD 74 CF FF 05 B1 2E 65 4A 32", "4F 3F E5 FB 90 7F 78 BD D1 F4 08", "9B 0D D5 07 4A 40 D7 0B 98 C2 62",
		  "8D 1E F2 F3 06 3F 57 9A 4F 98 A2", "7C 85 5C CD 67 CE 87 00 2A 2D BA", "55 55 55 55 55 55 55 55 55 55 54",
		  "97 22 F0 2F 4A CB 77 05 D8 A1 64", "57 35 4B 1C 59 B7 CD 1D 6A D0 F2", "8B A8 25 0A 2C 8F CF 65 2F 40 68",
		  "5C DF AC B2 6F 32 0A 7B 3C 99 3A", "D2 87 E0 87 F0 02 0E 45 D3 65 52", "8D F0 A1 F4 37 31 1F D4 98 56 B8",
		  "48 0A DA E4 B4 4A E2 A1 7D E7 78", "3A 7B F7 33 9E 9B E6 11 91 DB 92", "00 6F 7D 4D 59 87 5D C5 A3 E4 5C",
		  "F4 3E 21 96 5A 33 C9 78 81 99 A0", "05 45 75 61 62 4B FD 46 0A 06 BA", "3C 1F 38 9A F6 58 C4 3A 35 55 C8",
		  "42 4E D1 A4 CC C9 23 49 8B A2 CE", "56 38 F4 97 83 14 0A DB 2B 56 56", "32 6A AD 02 B1 EB 0C 44 0E A0 40",
		  "55 55 55 55 55 55 55 55 55 55 54", "44 E6 9F 05 AE 81 41 81 49 C7 0E", "3F 93 5A 52 52 35 8E BB 29 F2 08",
		  "D7 E8 64 42 18 22 17 C3 01 84 06", "41 59 CC 10 74 58 0B DF 31 9C C8", "78 EA 65 C7 3F 27 A1 6C 7D 04 44",
		  "06 F5 94 98 AB 34 CD 79 72 3C 5E", "7C 28 49 4C AD AE A6 02 62 CB A8", "58 90 40 5A 52 BA 4D 7B 3C 9E 3E",
		  "1A 46 BB 25 6D 4C 40 40 39 20 74", "55 BA B1 10 80 B4 A5 74 9A F6 50", "54 A2 B4 8D 76 4A DA A8 80 80 56"},
		 "reference grid reference grid reference grid reference grid reference grid reference grid reference grid "
		 "reference grid reference grid reference grid reference grid reference grid ",
		 "]z0"},
		{"zint --eci=26: UTF-8 with ECI",
		 19,
		 {"20 F3 6", "24 80 2", "4B 4A 6", "3A D0 0", "1D 53 2", "7F FF 2", "5C 05 E", "25 F5 6", "8D 17 0", "65 56 8",
		  "1D 14 A", "0D F7 C", "8C 05 A", "17 FE E", "D3 C8 E", "97 0D 0", "78 CC 6", "69 3D 4", "7A 96 8"},
		 "Grüße €",
		 "]z3"},
		{"zint --gs1",
		 19,
		 {"32 99 C", "11 25 C", "43 6E 0", "0C 56 C", "1D 4A 0", "7F FE 2", "04 07 E", "7D F4 2", "D5 14 0", "A5 57 E",
		  "2D 15 8", "95 F4 4", "34 06 4", "D7 FE 6", "20 D0 0", "BE 41 0", "8D 4E 4", "F3 77 4", "A2 0A C"},
		 "(01)09521234543213(10)AB12",
		 "]z1"},
		{"zint --structapp=2,3,SYMBRA",
		 19,
		 {"C4 48 8", "B6 D4 C", "E0 15 A", "C8 C9 8", "7D 43 2", "1F FF E", "34 07 A", "C5 F4 A", "75 16 4", "15 56 0",
		  "ED 17 2", "45 F7 2", "3C 07 2", "F7 FF E", "80 B1 0", "19 54 4", "76 F1 4", "A9 55 0", "A0 26 4"},
		 "part two",
		 "]z6"},
		{"zint -b 128: rune 42",
		 11,
		 {"E0 2", "FF E", "C0 4", "5F 4", "D1 4", "55 4", "D1 6", "5F 6", "C0 6", "7F E", "0B 8"},
		 "042",
		 "]zC"},
	};
	return symbols;
}

std::string DecodedText(const Aztec::DetectorResult& d) { return Decode(d).content.text(TextMode::HumanReadable); }

} // namespace

TEST(AZDetectorTest, ZintSymbolsPureAndInImage)
{
	for (const auto& s : RealSymbols()) {
		SCOPED_TRACE(s.name);
		const auto modules = s.matrix();

		// pure: one pixel per module, and scaled with a quiet zone
		for (int module : {1, 3}) {
			auto d = Detect(Render(modules, module, module == 1 ? 0 : 2), true, false);
			ASSERT_TRUE(d.isValid()) << module;
			EXPECT_EQ(d.bits(), modules);
			const auto r = Decode(d);
			ASSERT_TRUE(r.isValid()) << ToString(r.error);
			EXPECT_EQ(r.content.text(TextMode::HumanReadable), s.text);
			EXPECT_EQ(r.content.identifier.toString(r.content.hasECI), s.identifier);
		}

		// general search
		auto found = Detect(Render(modules, 4, 6), false, false, 0);
		ASSERT_EQ(found.size(), 1u);
		EXPECT_EQ(found[0].bits(), modules);
		EXPECT_FALSE(found[0].mirrored);
	}
}

// A symbol whose outer layer has white edges has a bounding box off its centre: pure detection still finds it.
TEST(AZDetectorTest, PureSymbolWithWhiteEdges)
{
	const auto modules =
		Aztec::Writer().encode(std::string("Aztec :writer se\0\0\0\0\0\0\0\0ed", 26), 0, 0); // found by fuzzing
	int left, top, width, height;
	ASSERT_TRUE(modules.findBoundingBox(left, top, width, height));
	ASSERT_NE(std::pair(width, height), std::pair(modules.width(), modules.height()));
	for (int module : {1, 3}) {
		auto d = Detect(Render(modules, module, 2), true, false);
		ASSERT_TRUE(d.isValid()) << module;
		EXPECT_EQ(d.bits(), modules);
		const auto r = Decode(d);
		ASSERT_TRUE(r.isValid()) << ToString(r.error);
		EXPECT_EQ(r.content.bytes.size(), 26u);
	}
}

TEST(AZDetectorTest, ModeMessageFields)
{
	struct Case {
		bool compact;
		int layers;
		int dimension;
	};
	for (auto c : {Case{true, 1, 15}, Case{true, 4, 27}, Case{false, 1, 19}, Case{false, 4, 31}, Case{false, 5, 37},
				   Case{false, 16, 83}, Case{false, 32, 151}}) {
		SCOPED_TRACE(std::to_string(c.layers) + (c.compact ? " compact" : " full"));
		auto sym = MakeSymbol(BitStream().upper("FIELDS"), c.compact, c.layers);
		ASSERT_EQ(sym.grid.width(), c.dimension);
		for (bool pure : {true, false}) {
			auto d = Detect(Render(sym.grid, 3, 3), pure, true);
			ASSERT_TRUE(d.isValid()) << pure;
			EXPECT_EQ(d.compactForm, c.compact);
			EXPECT_EQ(d.layerCount, c.layers);
			EXPECT_EQ(d.dataBlockCount, sym.dataWords);
			EXPECT_EQ(d.runeNumber, -1);
			EXPECT_FALSE(d.readerProgramming);
			EXPECT_EQ(d.bits(), sym.grid);
			EXPECT_EQ(DecodedText(d), "FIELDS");
		}
	}

	// Reader programming: bit 5 of a 1-layer compact message, bit 10 of a full one (up to 22 layers)
	for (auto [compact, layers] : {std::pair{true, 1}, {false, 3}}) {
		auto sym = MakeSymbol(BitStream().upper("INIT"), compact, layers, true);
		auto d = Detect(Render(sym.grid, 2, 2), true, false);
		ASSERT_TRUE(d.isValid());
		EXPECT_TRUE(d.readerProgramming);
		EXPECT_EQ(d.dataBlockCount, sym.dataWords);
		EXPECT_EQ(DecodedText(d), "INIT");
	}
}

TEST(AZDetectorTest, Runes)
{
	for (int value : {0, 7, 42, 200, 255}) {
		SCOPED_TRACE(value);
		auto rune = MakeRune(value);
		for (auto [module, pure] : {std::pair{1, true}, {3, true}, {4, false}}) {
			auto d = Detect(Render(rune.grid, module, pure ? 0 : 4), pure, false);
			ASSERT_TRUE(d.isValid());
			EXPECT_EQ(d.runeNumber, value);
			EXPECT_EQ(d.layerCount, 0);
			EXPECT_EQ(d.dataBlockCount, 0);
			EXPECT_EQ(d.bits().width(), 11);
			char digits[4];
			std::snprintf(digits, sizeof(digits), "%03d", value);
			EXPECT_EQ(DecodedText(d), digits);
		}
	}

	// A rune whose bottom row is white has a bounding box of 11 x 10 modules; pure mode still finds it.
	int tested = 0;
	for (int value = 0; value < 256; ++value) {
		auto rune = MakeRune(value);
		bool whiteBottom = true;
		for (int x = 0; x < 11; ++x) whiteBottom &= !rune.grid.get(x, 10);
		if (!whiteBottom) continue;
		auto d = Detect(Render(rune.grid, 1, 1), true, false);
		ASSERT_TRUE(d.isValid()) << value;
		EXPECT_EQ(d.runeNumber, value);
		++tested;
	}
	EXPECT_GT(tested, 0);
}

TEST(AZDetectorTest, OrientationMarksWithThreeWrongModulesFail)
{
	auto sym = MakeSymbol(BitStream().upper("MARKS"), true, 2);
	const int c = sym.grid.width() / 2;
	ASSERT_TRUE(Detect(Render(sym.grid, 3, 3), true, false).isValid());

	// Two wrong modules are tolerated.
	auto two = sym.grid.copy();
	two.flip(c - 5, c - 5);
	two.flip(c + 5, c - 5);
	EXPECT_TRUE(Detect(Render(two, 3, 3), true, false).isValid());

	// Three make every rotation of both masks differ in at least three modules.
	auto three = two.copy();
	three.flip(c + 5, c + 4);
	EXPECT_FALSE(Detect(Render(three, 3, 3), true, false).isValid());
	EXPECT_TRUE(Detect(Render(three, 3, 3), false, true, 0).empty());
}

TEST(AZDetectorTest, ReadsTurnedTiltedMirroredAndInvertedSymbols)
{
	const std::string text = "Turned and tilted Aztec 0123456789";
	BitStream bits;
	bits.upper("TURNED");
	for (const auto& s : RealSymbols()) {
		if (std::string(s.name).find("3 layers") == std::string::npos) continue;
		const auto modules = s.matrix();
		struct Case {
			const char* name;
			QuadrilateralF corners;
			bool mirrored;
			int orientation;
		};
		const Case CASES[] = {
			{"upright", Turned(modules, 150, 150, 5, 0), false, 0},
			{"quarter turn", Turned(modules, 150, 150, 5, 90), false, 90},
			{"half turn", Turned(modules, 150, 150, 4, 180), false, 180},
			{"three quarters", Turned(modules, 150, 150, 4, 270), false, -90},
			{"17 degrees", Turned(modules, 150, 150, 5, 17), false, 17},
			{"-41 degrees, 3 px", Turned(modules, 150, 150, 3, -41), false, -41},
			// the vertical check moves onto the middle of the centre module before the horizontal one
			{"20 degrees, 3 px", Turned(modules, 150, 150, 3, 20), false, 20},
			{"perspective", {{40, 50}, {250, 30}, {270, 260}, {30, 240}}, false, 0},
			{"mirrored", Turned(modules, 150, 150, 5, 0), true, 0},
			{"mirrored and turned", Turned(modules, 150, 150, 4, 130), true, 130},
		};
		for (const auto& c : CASES) {
			SCOPED_TRACE(c.name);
			Canvas img(300, 300);
			img.draw(c.mirrored ? Mirrored(modules) : modules.copy(), c.corners);
			auto results = ReadBarcodes(img.view(), ReaderOptions().setEnabledFormats(BarcodeFormat::Aztec));
			ASSERT_EQ(results.size(), 1u);
			const auto& r = results[0];
			EXPECT_EQ(r.format(), BarcodeFormat::Aztec);
			EXPECT_EQ(r.text(), s.text);
			EXPECT_EQ(r.version(), "3");
			EXPECT_EQ(r.symbologyIdentifier(), "]z0");
			EXPECT_EQ(r.isMirrored(), c.mirrored);
			if (!c.mirrored) {
				EXPECT_NEAR(r.orientation(), c.orientation, 3);
				for (int i = 0; i < 4; ++i)
					EXPECT_LE(distance(PointF(r.position()[i]), c.corners[i]), 4) << "corner " << i;
			}

			// light on dark
			img.invert();
			auto inverted = ReadBarcodes(img.view(), ReaderOptions().setEnabledFormats(BarcodeFormat::Aztec));
			ASSERT_EQ(inverted.size(), 1u);
			EXPECT_EQ(inverted[0].text(), s.text);
			EXPECT_TRUE(inverted[0].isInverted());
			EXPECT_TRUE(
				ReadBarcodes(img.view(), ReaderOptions().setEnabledFormats(BarcodeFormat::Aztec).setScanInverted(false))
					.empty());
		}
	}
}

namespace {

// The picture reduced by averaging f x f blocks: fractional module sizes as a camera or an anti-aliased
// renderer sees them, edge pixels grey.
Canvas Downsampled(const Canvas& big, int f)
{
	Canvas res(big.width / f, big.height / f);
	for (int y = 0; y < res.height; ++y)
		for (int x = 0; x < res.width; ++x) {
			int sum = 0;
			for (int dy = 0; dy < f; ++dy)
				for (int dx = 0; dx < f; ++dx) sum += big.at(x * f + dx, y * f + dy);
			res.at(x, y) = static_cast<uint8_t>(sum / (f * f));
		}
	return res;
}

} // namespace

TEST(AZDetectorTest, SmallModulesAtAnyAngle)
{
	// Anti-aliased symbols at 1.5 to 3 pixels per module, upright and turned: the bullseye's rings are only a
	// few pixels wide, and the grid extrapolated from them must still reach the outer layers.
	const std::pair<const char*, int> SYMBOLS[] = {{"Small modules", 0},
												   {"compact, two layers of data", -2},
												   {"Full-range Aztec at small module sizes 0123456789", 4}};
	const std::pair<double, double> POSES[] = {{1.5, 90}, {1.75, 0}, {2, 0}, {2.5, 0}, {1.75, 200}, {2.5, 117}, {3, 0}};
	for (auto [text, layers] : SYMBOLS) {
		const auto modules = Writer().setQuietZone(0).setLayers(layers).encode(text, 0, 0);
		for (auto [scale, degrees] : POSES) {
			SCOPED_TRACE(std::string(text) + " at " + std::to_string(scale) + " px, " + std::to_string(degrees) +
						 " degrees");
			const auto img = Downsampled(Picture(modules, 4 * scale, degrees, 40), 4);
			auto results = ReadBarcodes(img.view(), ReaderOptions().setEnabledFormats(BarcodeFormat::Aztec));
			EXPECT_EQ(results.size(), 1u);
			if (!results.empty()) {
				EXPECT_EQ(results[0].text(), text);
			}
		}
	}
}

TEST(AZDetectorTest, SeveralSymbolsInOneImage)
{
	Canvas img(700, 360);
	const auto a = MakeSymbol(BitStream().upper("FIRST"), true, 1).grid.copy();
	const auto b = MakeSymbol(BitStream().upper("SECOND"), false, 2).grid.copy();
	const auto rune = MakeRune(99).grid.copy();
	img.drawTurned(a, 100, 100, 5, 10);
	img.drawTurned(b, 330, 200, 5, -20);
	img.drawTurned(rune, 580, 120, 6, 45);

	auto results = ReadBarcodes(img.view(), ReaderOptions().setEnabledFormats(BarcodeFormat::Aztec));
	std::vector<std::string> texts;
	for (const auto& r : results) texts.push_back(r.text());
	std::sort(texts.begin(), texts.end());
	EXPECT_EQ(texts, (std::vector<std::string>{"099", "FIRST", "SECOND"}));

	auto one = ReadBarcodes(img.view(), ReaderOptions().setEnabledFormats(BarcodeFormat::Aztec).setMaxSymbols(1));
	EXPECT_EQ(one.size(), 1u);
}

TEST(AZDetectorTest, RefitFarFromTheBullseyeGrid)
{
	// At small modules the bullseye's square can come out turned by several degrees, and the grid extrapolated
	// from it misses the corners of a 27-module symbol by more than two modules. The grid fitted to the
	// outer sides must still replace it: the first grid here is the true one turned by 7 degrees about the
	// centre. With the outermost column mostly light (its dark modules lost to error correction) the left side
	// gives too few hits for a line and is rebuilt from the other three.
	const std::string text = "Refit far grid";
	const auto modules = Writer().setQuietZone(0).setLayers(-4).encode(text, 0, 0);
	ASSERT_EQ(modules.width(), 27);
	for (bool lightLeftColumn : {false, true}) {
		auto drawn = modules.copy();
		if (lightLeftColumn)
			for (int y = 0; y < drawn.height(); ++y)
				if (y % 3) drawn.set(0, y, false);
		for (double degrees : {-7.0, 7.0}) {
			SCOPED_TRACE(std::string(lightLeftColumn ? "light left column, " : "") + std::to_string(degrees) +
						 " degrees");
			Canvas img(200, 200);
			img.drawTurned(drawn, 100, 100, 4, 0);
			const auto bits = img.bits();
			const auto found = Detect(bits, false, true);
			ASSERT_TRUE(found.isValid());
			ASSERT_EQ(DecodedText(found), text);

			const auto turned = Turned(drawn, 100, 100, 4, degrees);
			auto grid = SampleGrid(bits, 27, 27, PerspectiveTransform(RectangleQuad(27, 27), turned));
			ASSERT_TRUE(grid.isValid());
			const Aztec::DetectorResult first(std::move(grid), true, found.dataBlockCount, found.layerCount, false,
											  false, -1);
			EXPECT_TRUE(Decode(first).error);
			const auto refitted = Refit(bits, first);
			ASSERT_TRUE(refitted.isValid());
			EXPECT_EQ(DecodedText(refitted), text);
		}
	}
}

TEST(AZDetectorTest, SeveralCompactSymbolsAtSmallModules)
{
	// Compact symbols of 3 and 4 layers anti-aliased at 2.5 pixels per module, several in one image. The
	// bullseye's centre run is two or three pixels wide; how the binarizer splits the anti-aliased pixels
	// depends on the whole neighbourhood, so a symbol read alone can have its centre column on a blurred ring
	// edge next to other symbols, and every column of the centre run must be tried.
	const char* TEXTS[] = {"Basalt glacier (v9)", "MK5HXXSCNXMCQO0HEK4M", "compact four", "Heron 123 jasper",
						   "lichen/88",           "Ember-42 quill"};
	const double DEGREES[] = {-0.3, 0, 3, -4, 7, 12};
	const double scale = 2.5, cell = 120;
	Canvas img(static_cast<int>(3 * cell * 4), static_cast<int>(2 * cell * 4));
	for (int i = 0; i < 6; ++i) {
		const auto modules = Writer().setQuietZone(0).setLayers(-3 - i % 2).encode(TEXTS[i], 0, 0);
		img.drawTurned(modules, 4 * (cell * (i % 3) + cell / 2 + 0.3 * i), 4 * (cell * (i / 3) + cell / 2 + 0.7 * i),
					   4 * scale, DEGREES[i]);
	}
	auto results = ReadBarcodes(Downsampled(img, 4).view(), ReaderOptions().setEnabledFormats(BarcodeFormat::Aztec));
	std::vector<std::string> texts;
	for (const auto& r : results) texts.push_back(r.text());
	std::sort(texts.begin(), texts.end());
	std::vector<std::string> expected(std::begin(TEXTS), std::end(TEXTS));
	std::sort(expected.begin(), expected.end());
	EXPECT_EQ(texts, expected);
}

TEST(AZDetectorTest, LocatedSymbolsGetTheSharpenedAttemptNextToReadOnes)
{
	// Six symbols anti-aliased at 2 pixels per module. Some of them only decode from the sharpened image,
	// which is read when searching hard and nothing was found: alone they are read. Next to symbols read at
	// once they must be read too, as their bullseyes were located (with a valid mode message) but did not
	// decode.
	const std::pair<const char*, int> SYMBOLS[] = {{"Basalt glacier (v9)", -3},
												   {"MK5HXXSCNXMCQO0HEK4M", -4},
												   {"compact four", -2},
												   {"Heron 123 jasper", -4},
												   {"x", -1},
												   {"Full-range Aztec here 0123456789 ABC", 4}};
	const double scale = 2, cell = 50;
	for (double degrees : {-8.0, 2.0}) {
		SCOPED_TRACE(std::to_string(degrees) + " degrees");
		Canvas img(static_cast<int>(3 * cell * scale * 4), static_cast<int>(2 * cell * scale * 4));
		std::vector<std::string> expected;
		for (int i = 0; i < 6; ++i) {
			const auto [text, layers] = SYMBOLS[i];
			const auto modules = Writer().setQuietZone(0).setLayers(layers).encode(text, 0, 0);
			img.drawTurned(modules, 4 * scale * (cell * (i % 3) + cell / 2 + 0.3 * i),
						   4 * scale * (cell * (i / 3) + cell / 2 + 0.7 * i), 4 * scale, i % 2 ? -degrees : degrees);
			expected.push_back(text);
		}
		auto results =
			ReadBarcodes(Downsampled(img, 4).view(), ReaderOptions().setEnabledFormats(BarcodeFormat::Aztec));
		std::vector<std::string> texts;
		for (const auto& r : results) texts.push_back(r.text());
		std::sort(texts.begin(), texts.end());
		std::sort(expected.begin(), expected.end());
		EXPECT_EQ(texts, expected);
	}
}

TEST(AZDetectorTest, RowScanMarginDependsOnSearchHard)
{
	// Without searchHard, a quarter of the height at the top and bottom is not scanned.
	auto sym = MakeSymbol(BitStream().upper("MARGIN"), true, 1);
	BitMatrix image(300, 1000);
	const auto rendered = Render(sym.grid, 4, 0);
	for (int y = 0; y < rendered.height(); ++y)
		for (int x = 0; x < rendered.width(); ++x)
			if (rendered.get(x, y)) image.set(x + 100, y + 40);
	EXPECT_TRUE(Detect(image, false, false, 0).empty());
	auto found = Detect(image, false, true, 0);
	ASSERT_EQ(found.size(), 1u);
	EXPECT_EQ(DecodedText(found[0]), "MARGIN");

	// In the middle band every 5th row is scanned, which still meets the bullseye of a 4-pixel module.
	BitMatrix middle(300, 1000);
	for (int y = 0; y < rendered.height(); ++y)
		for (int x = 0; x < rendered.width(); ++x)
			if (rendered.get(x, y)) middle.set(x + 100, y + 480);
	EXPECT_EQ(Detect(middle, false, false, 0).size(), 1u);
}

TEST(AZDetectorTest, HostileImagesFindNothing)
{
	std::mt19937 rng(7);
	std::vector<BitMatrix> images;
	images.emplace_back(BitMatrix(1, 1));
	images.emplace_back(BitMatrix(11, 10));
	BitMatrix black(64, 64);
	black.setRegion(0, 0, 64, 64);
	images.push_back(std::move(black));
	BitMatrix noise(300, 300);
	for (int y = 0; y < 300; ++y)
		for (int x = 0; x < 300; ++x) noise.set(x, y, rng() & 1);
	images.push_back(std::move(noise));
	BitMatrix checker(200, 200);
	for (int y = 0; y < 200; ++y)
		for (int x = 0; x < 200; ++x) checker.set(x, y, (x / 3 + y / 3) % 2);
	images.push_back(std::move(checker));
	// concentric squares everywhere: bullseyes without orientation marks or mode message
	BitMatrix rings(330, 330);
	for (int y = 0; y < 330; ++y)
		for (int x = 0; x < 330; ++x) {
			const int dx = std::abs(x % 33 - 16), dy = std::abs(y % 33 - 16);
			rings.set(x, y, std::max(dx, dy) / 3 % 2 == 0);
		}
	images.push_back(std::move(rings));

	for (const auto& img : images) {
		SCOPED_TRACE(std::to_string(img.width()) + "x" + std::to_string(img.height()));
		for (bool pure : {true, false}) {
			EXPECT_TRUE(Detect(img, pure, true, 0).empty());
			EXPECT_FALSE(Detect(img, pure, false).isValid());
		}
	}
}

TEST(AZDetectorTest, DamagedSymbolsNeverThrow)
{
	// Random damage to the finder, mode message and data: whatever is found decodes without throwing.
	std::mt19937 rng(11);
	const auto sym = MakeSymbol(BitStream().upper("DAMAGE"), false, 3);
	for (int round = 0; round < 200; ++round) {
		auto grid = sym.grid.copy();
		const int flips = 1 + round % 12;
		for (int i = 0; i < flips; ++i) {
			const int x = static_cast<int>(rng() % grid.width()), y = static_cast<int>(rng() % grid.height());
			grid.flip(x, y);
		}
		auto image = Render(grid, 2, 2);
		for (bool pure : {true, false}) {
			for (auto& d : Detect(image, pure, true, 0)) {
				auto r = Decode(d);
				if (r.isValid()) {
					EXPECT_EQ(r.content.text(TextMode::Decoded), "DAMAGE");
				}
			}
		}
	}
}
