// Detection and scanning of PDF417 symbols drawn into images: upright, upside down, turned, tilted, compact,
// several side by side, the pure-symbol path, and images that must give nothing without failing.

#include "pdf417/PDFReader.h"
#include "BitMatrix.h"
#include "Canvas.h"
#include "ReadBarcode.h"
#include "ThresholdBinarizer.h"
#include "pdf417/PDFDecoderResultExtra.h"
#include "pdf417/PDFDetector.h"
#include "pdf417/PDFScanningDecoder.h"
#include "pdf417/PDFWriter.h"

#include "PDFTestSymbol.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

using namespace Symbra;
using namespace Symbra::Pdf417;
using namespace Symbra::Pdf417::Testing;
using namespace Symbra::Testing;

namespace {

/// Text compaction codewords of "ABC..." with `n` letters (n even).
std::vector<int> Letters(int n)
{
	std::vector<int> data;
	for (int i = 0; i < n; i += 2) data.push_back((i % 26) * 30 + (i + 1) % 26);
	return data;
}

std::string LettersText(int n)
{
	std::string s;
	for (int i = 0; i < n; ++i) s += static_cast<char>('A' + i % 26);
	return s;
}

/// The symbol's modules, one pixel per module, `rowHeight` pixels per row, no quiet zone.
BitMatrix Modules(const Symbol& s, int rowHeight = 3, bool compact = false)
{
	return Render(s, 1, rowHeight, 0, compact);
}

ReaderOptions Pdf417Options() { return ReaderOptions().setEnabledFormats(BarcodeFormat::PDF417).setScanRotated(true); }

std::vector<Result> Read(const Canvas& img, ReaderOptions opts = Pdf417Options())
{
	return ReadBarcodes(img.view(), opts);
}

std::vector<Result> ReadWithReader(const Canvas& img, const ReaderOptions& opts)
{
	ThresholdBinarizer bitmap(img.view());
	return Pdf417::Reader(opts).decode(bitmap, 0);
}

} // namespace

TEST(PDFReaderTest, Orientations)
{
	const auto symbol = MakeSymbol(Letters(40), 5);
	const auto modules = Modules(symbol);
	for (double degrees : {0.0, 180.0, 90.0, 270.0, 5.0, -8.0, 185.0, 93.0}) {
		auto img = Picture(modules, 2, degrees);
		auto res = Read(img);
		ASSERT_EQ(res.size(), 1u) << degrees;
		EXPECT_EQ(res[0].format(), BarcodeFormat::PDF417);
		EXPECT_EQ(res[0].text(), LettersText(40)) << degrees;
		EXPECT_EQ(res[0].ecLevel(), std::to_string(8 * 100 / static_cast<int>(symbol.codewords.size())) + "%");
		EXPECT_EQ(res[0].symbologyIdentifier(), "]L2");
		// The reported corners follow the symbol: its orientation is the drawing angle.
		int expected = static_cast<int>(std::lround(degrees)) % 360;
		if (expected > 180) expected -= 360;
		EXPECT_NEAR(res[0].orientation(), expected, 3) << degrees;
	}
}

TEST(PDFReaderTest, QuarterTurnNeedsScanRotated)
{
	const auto symbol = MakeSymbol(Letters(20), 4);
	auto img = Picture(Modules(symbol), 2, 90);
	EXPECT_EQ(ReadWithReader(img, Pdf417Options()).size(), 1u);
	EXPECT_TRUE(ReadWithReader(img, Pdf417Options().setScanRotated(false)).empty());

	ThresholdBinarizer bitmap(img.view());
	auto d = Detector::Detect(bitmap, false, true);
	EXPECT_EQ(d.rotationDegrees % 180, 90);
	EXPECT_EQ(d.matrix->width(), img.height);
}

TEST(PDFReaderTest, UpsideDownIsFoundInTheTurnedCopy)
{
	const auto symbol = MakeSymbol(Letters(20), 4);
	auto img = Picture(Modules(symbol), 2, 180);
	ThresholdBinarizer bitmap(img.view());
	auto d = Detector::Detect(bitmap, false, false);
	ASSERT_EQ(d.cornerSets.size(), 1u);
	EXPECT_EQ(d.rotationDegrees, 180);

	auto res = ReadWithReader(img, Pdf417Options().setScanRotated(false));
	ASSERT_EQ(res.size(), 1u);
	// Mapped back into the input image: the symbol's top-left corner is at the bottom right.
	EXPECT_GT(res[0].position().topLeft().x, img.width / 2);
	EXPECT_GT(res[0].position().topLeft().y, img.height / 2);
}

TEST(PDFReaderTest, Compact)
{
	const auto symbol = MakeSymbol(Letters(30), 4);
	for (double degrees : {0.0, 180.0, 90.0, 4.0}) {
		auto img = Picture(Modules(symbol, 3, true), 2, degrees);
		auto res = Read(img);
		ASSERT_EQ(res.size(), 1u) << degrees;
		EXPECT_EQ(res[0].text(), LettersText(30));
		// The missing right corners are estimated inside the image.
		for (const auto& p : res[0].position()) {
			EXPECT_GE(p.x, 0);
			EXPECT_GE(p.y, 0);
			EXPECT_LT(p.x, img.width);
			EXPECT_LT(p.y, img.height);
		}
	}
}

TEST(PDFReaderTest, SeveralSymbols)
{
	const auto a = Modules(MakeSymbol(Letters(20), 3));
	const auto b = Modules(MakeSymbol(Letters(40), 4));
	// Side by side with their tops level: the search goes on right of the first symbol's stop guard.
	Canvas img(2 * (a.width() + b.width()) + 160, 2 * std::max(a.height(), b.height()) + 80);
	img.drawTurned(a, 40 + a.width(), 40 + a.height(), 2, 0);
	img.drawTurned(b, 120 + 2 * a.width() + b.width(), 40 + b.height(), 2, 0);

	auto res = Read(img);
	ASSERT_EQ(res.size(), 2u);
	std::vector<std::string> texts = {res[0].text(), res[1].text()};
	std::sort(texts.begin(), texts.end());
	EXPECT_EQ(texts[0], LettersText(20));
	EXPECT_EQ(texts[1], LettersText(40));

	// One above the other: a compact symbol (no stop guard) above a wider full one whose stop guard lies
	// further right; that stop guard does not end the compact symbol.
	const auto compact = Modules(MakeSymbol(Letters(20), 3), 3, true);
	Canvas img2(2 * b.width() + 80, 2 * (compact.height() + b.height()) + 200);
	img2.drawTurned(compact, img2.width / 2.0, 40 + compact.height(), 2, 0);
	img2.drawTurned(b, img2.width / 2.0 - 30, 160 + 2 * compact.height() + b.height(), 2, 0);
	auto res2 = Read(img2);
	ASSERT_EQ(res2.size(), 2u);
	EXPECT_EQ(res2[0].text(), LettersText(20));
	EXPECT_EQ(res2[1].text(), LettersText(40));
}

TEST(PDFReaderTest, WideSymbolsTurnedSlightly)
{
	// Wide symbols stacked one above the other, turned by a few degrees at small modules. Turned so that the
	// right side is higher, a stop guard begins well above its start guard's top row: it is followed upwards
	// from where the search meets it, not cut off at the start guard's top.
	const auto a = Modules(MakeSymbol(Letters(120), 10));
	const auto b = Modules(MakeSymbol(Letters(100), 9));
	const double scale = 2.5;
	for (double degrees : {-6.0, -3.0, 4.0, 6.0}) {
		SCOPED_TRACE(std::to_string(degrees) + " degrees");
		Canvas img(static_cast<int>(a.width() * scale) + 120,
				   static_cast<int>((a.height() + b.height()) * scale) + 260);
		img.drawTurned(a, img.width / 2.0, 80 + a.height() * scale / 2, scale, degrees);
		img.drawTurned(b, img.width / 2.0 + 20, img.height - 80 - b.height() * scale / 2, scale, degrees);
		auto res = Read(img);
		std::vector<std::string> texts;
		for (const auto& r : res) texts.push_back(r.text());
		std::sort(texts.begin(), texts.end());
		EXPECT_EQ(texts, (std::vector<std::string>{LettersText(100), LettersText(120)}));
	}
}

TEST(PDFReaderTest, SymbolsBeginningLowerToTheLeftOfAFoundOne)
{
	// Four symbols over the image, turned by a few degrees: a compact one at the top right begins higher than
	// the wide one to its left, whose guards then start below the first symbol's top but above its bottom.
	// Every search starts at the left edge and passes over the guards of the symbols found before, so the
	// symbols further left and lower are still met; a guard too short for a symbol does not end the search.
	const auto a = Modules(MakeSymbol(Letters(60), 6));
	const auto b = Modules(MakeSymbol(Letters(100), 9));
	const auto c = Modules(MakeSymbol(Letters(40), 4), 3, true);
	for (double degrees : {-6.0, -3.0, 5.0}) {
		SCOPED_TRACE(std::to_string(degrees) + " degrees");
		Canvas img(1400, 1100);
		img.drawTurned(a, 350, 150, 2.5, degrees);
		img.drawTurned(c, 1100, 160, 2.5, -degrees);
		img.drawTurned(b, 600, 500, 2.5, degrees);
		img.drawTurned(c, 400, 900, 2.5, degrees);
		// A start guard 6 rows high, too short for a symbol, above everything.
		img.drawBars(RunRow{0, 16, 2, 2, 2, 2, 2, 2, 6}, 40, 20, 6);
		std::vector<std::string> texts;
		for (const auto& r : Read(img)) texts.push_back(r.text());
		std::sort(texts.begin(), texts.end());
		// (Sorted: the shorter texts are prefixes of the longer ones.)
		EXPECT_EQ(texts,
				  (std::vector<std::string>{LettersText(40), LettersText(40), LettersText(60), LettersText(100)}));
	}
}

TEST(PDFReaderTest, MacroSymbol)
{
	// Segment 1 of 3, file id 17, in a macro block after the text.
	// The data fills the symbol: no padding after the macro block.
	auto data = Letters(10);
	for (int cw : {928, 111, 101, 17, 18, 19, 20, 923, 1, 13}) data.push_back(cw);
	const auto symbol = MakeSymbol(data, 4);
	ASSERT_EQ(symbol.codewords[0], 16);
	auto res = Read(Picture(Modules(symbol), 2, 0));
	ASSERT_EQ(res.size(), 1u);
	EXPECT_EQ(res[0].text(), LettersText(10));
	EXPECT_EQ(res[0].sequenceIndex(), 1);
	EXPECT_EQ(res[0].sequenceSize(), 3);
	EXPECT_EQ(res[0].sequenceId(), "017018019020");
}

TEST(PDFReaderTest, DamagedSymbolIsCorrected)
{
	const auto symbol = MakeSymbol(Letters(40), 5, 3);
	auto modules = Modules(symbol);
	auto img = Picture(modules, 2, 0);
	// A white blot over a few data codewords of two rows.
	const int x0 = img.width / 2 - 20, y0 = img.height / 2 - 4;
	for (int y = y0; y < y0 + 8; ++y)
		for (int x = x0; x < x0 + 40; ++x) img.at(x, y) = 255;
	auto res = Read(img);
	ASSERT_EQ(res.size(), 1u);
	EXPECT_EQ(res[0].text(), LettersText(40));
}

TEST(PDFReaderTest, ShortGuardsAreIgnored)
{
	// Start and stop guards on fewer than 10 pixel rows.
	const auto symbol = MakeSymbol(Letters(10), 3);
	ASSERT_EQ(symbol.rows, 5);
	auto modules = Render(symbol, 2, 1, 20); // 5 rows of 1 pixel
	Canvas img(modules.width(), modules.height());
	img.draw(modules, 0, 0, 1);
	ThresholdBinarizer bitmap(img.view());
	EXPECT_TRUE(Detector::Detect(bitmap, true, true).cornerSets.empty());

	// The same symbol with 3 pixel rows per row is found.
	modules = Render(symbol, 2, 3, 20);
	Canvas img2(modules.width(), modules.height());
	img2.draw(modules, 0, 0, 1);
	ThresholdBinarizer bitmap2(img2.view());
	EXPECT_EQ(Detector::Detect(bitmap2, true, true).cornerSets.size(), 1u);
}

TEST(PDFReaderTest, PureSymbol)
{
	const auto symbol = MakeSymbol(Letters(20), 3);
	for (int turn = 0; turn < 4; ++turn) {
		auto modules = Render(symbol, 2, 6, 0);
		for (int t = 0; t < turn; ++t) modules.rotate90();
		Canvas img(modules.width() + 20, modules.height() + 20);
		img.draw(modules, 10, 10, 1);
		ThresholdBinarizer bitmap(img.view());
		const auto opts = Pdf417Options().setPureSymbol(true).setScanRotated(false);
		auto res = Pdf417::Reader(opts).decode(bitmap);
		EXPECT_TRUE(res.isValid()) << turn;
		EXPECT_EQ(res.text(), LettersText(20)) << turn;
		// The position is the bounding box of the black pixels.
		EXPECT_EQ(res.position().topLeft(), PointI(10, 10)) << turn;
	}
}

TEST(PDFScanningDecoderTest, RightIndicatorOnly)
{
	// Without the left corners the codewords are read from the right indicator leftwards.
	const auto symbol = MakeSymbol(Letters(24), 4);
	const int module = 2, rowHeight = 6, quiet = 20;
	auto m = Render(symbol, module, rowHeight, quiet);
	const double stopLeft = quiet + module * 17.0 * (symbol.columns + 3);
	const double top = quiet, bottom = quiet + symbol.rows * rowHeight - 1;
	auto res =
		ScanningDecoder::Decode(m, nullptr, nullptr, ResultPoint(stopLeft, top), ResultPoint(stopLeft, bottom), 34, 34);
	ASSERT_TRUE(res.isValid()) << ToString(res.error);
	EXPECT_EQ(res.content.text(TextMode::Decoded), LettersText(24));
	auto extra = std::dynamic_pointer_cast<DecoderResultExtra>(res.extra);
	ASSERT_TRUE(extra);
	EXPECT_EQ(extra->approxWidth, (symbol.columns + 2) * 34);

	// Missing corners on both sides, or a bottom corner without its top: nothing, without an error.
	auto none = ScanningDecoder::Decode(m, nullptr, nullptr, nullptr, nullptr, 34, 34);
	EXPECT_TRUE(none.content.empty());
	EXPECT_EQ(none.error.kind(), Error::None);
	none = ScanningDecoder::Decode(m, ResultPoint(54.0, top), nullptr, nullptr, nullptr, 34, 34);
	EXPECT_EQ(none.error.kind(), Error::None);
	EXPECT_TRUE(none.content.empty());
}

TEST(PDFScanningDecoderTest, CodewordWidthTolerance)
{
	// Codewords are 34 pixels wide. A width range that ends 3 pixels short rejects them; 2 pixels short is
	// tolerated.
	const auto symbol = MakeSymbol(Letters(24), 4);
	auto m = Render(symbol, 2, 6, 20);
	const ResultPoint tl(54.0, 20.0), bl(54.0, 20.0 + symbol.rows * 6 - 1);
	EXPECT_TRUE(ScanningDecoder::Decode(m, tl, bl, nullptr, nullptr, 20, 32).isValid());
	EXPECT_FALSE(ScanningDecoder::Decode(m, tl, bl, nullptr, nullptr, 20, 31).isValid());
	EXPECT_FALSE(ScanningDecoder::Decode(m, tl, bl, nullptr, nullptr, 37, 40).isValid());
}

TEST(PDFScanningDecoderTest, TiedVotesAreAllTried)
{
	// Error level 0 corrects one codeword. Two cells show a wrong value on half of their image rows (the wrong
	// value being the smaller one, so it is tried first): only trying the alternatives reads the symbol.
	const auto symbol = MakeSymbol(Letters(16), 3, 0);
	auto wrong = symbol;
	const int cells[] = {4, 7};
	for (int i : cells) wrong.codewords[i] = 0;
	ASSERT_LT(0, symbol.codewords[4]);
	ASSERT_LT(0, symbol.codewords[7]);

	const int module = 2, rowHeight = 4, quiet = 20;
	auto good = Render(symbol, module, rowHeight, quiet);
	auto bad = Render(wrong, module, rowHeight, quiet);
	// The top half of every symbol row from the wrong symbol.
	for (int y = 0; y < good.height(); ++y)
		if ((y - quiet) % rowHeight < rowHeight / 2)
			for (int x = 0; x < good.width(); ++x) good.set(x, y, bad.get(x, y));

	const ResultPoint tl(quiet + 34.0, double(quiet)), bl(quiet + 34.0, double(quiet + symbol.rows * rowHeight - 1));
	auto res = ScanningDecoder::Decode(good, tl, bl, nullptr, nullptr, 34, 34);
	ASSERT_TRUE(res.isValid()) << ToString(res.error);
	EXPECT_EQ(res.content.text(TextMode::Decoded), LettersText(16));
}

TEST(PDFReaderTest, HostileImagesGiveNothing)
{
	std::mt19937 rng(7);
	// Noise, stripes that look like guard bars, and guard patterns on every row without a symbol.
	Canvas noise(400, 300);
	for (auto& p : noise.pixels) p = rng() % 2 ? 0 : 255;
	EXPECT_TRUE(Read(noise).empty());

	Canvas guards(600, 200);
	const int start[] = {8, 1, 1, 1, 1, 1, 1, 3};
	for (int y = 0; y < guards.height; ++y) {
		int x = 0;
		while (x + 40 < guards.width) {
			for (int i = 0; i < 8; ++i) {
				for (int k = 0; k < 2 * start[i]; ++k, ++x)
					if (i % 2 == 0) guards.at(x, y) = 0;
			}
			x += 4;
		}
	}
	EXPECT_TRUE(Read(guards).empty());

	// A symbol whose rows were shuffled reads as nothing or fails its checks; it never throws.
	const auto symbol = MakeSymbol(Letters(40), 5);
	auto modules = Modules(symbol);
	BitMatrix shuffled(modules.width(), modules.height());
	std::vector<int> order(modules.height());
	for (int i = 0; i < modules.height(); ++i) order[i] = i;
	std::shuffle(order.begin(), order.end(), rng);
	for (int y = 0; y < modules.height(); ++y)
		for (int x = 0; x < modules.width(); ++x) shuffled.set(x, y, modules.get(x, order[y]));
	auto img = Picture(shuffled, 2, 0);
	for (const auto& r : Read(img, Pdf417Options().setKeepInvalid(true))) EXPECT_EQ(r.format(), BarcodeFormat::PDF417);
}

// A symbol of three rows shows its column count (in the third row's indicator) only to the search from the
// bottom: that count holds. Taken from the width instead, a compact symbol (narrower than a full one of as
// many columns) was read with two columns too few, which the two check codewords of level 0 did not always
// catch (found by fuzzing: a wrong text).
TEST(PDFReaderTest, PureSymbolsOfThreeRows)
{
	for (bool compact : {false, true})
		for (int ecLevel : {0, 2}) {
			Pdf417::Writer writer;
			writer.setDimensions(7, 30, 3, 64);
			writer.setErrorCorrectionLevel(ecLevel).setCompact(compact).setEncoding(CharacterSet::Big5).setMargin(5);
			const BitMatrix m = writer.encode(std::string("\x08+s"), 0, 0);
			Canvas img(m.width(), m.height());
			img.draw(m, 0, 0, 1);
			const auto res = Read(img, Pdf417Options().setPureSymbol(true));
			ASSERT_EQ(res.size(), 1u);
			EXPECT_EQ(std::string(res[0].bytes().begin(), res[0].bytes().end()), "\x08+s") << compact << ecLevel;
			EXPECT_EQ(res[0].ecLevel(), ecLevel == 0 ? "9%" : "38%") << compact << ecLevel;
		}
}

// The reader notes where it found the guards of a symbol whose codewords did not decode (the driver reads such
// places again from a sharpened copy), and nothing where it read one.
TEST(PDFReaderTest, UndecodedSymbolsAreNotedAsUnread)
{
	const auto symbol = MakeSymbol(Letters(40), 5, 3);
	const ReaderOptions opts = Pdf417Options();
	for (bool damage : {false, true}) {
		auto img = Picture(Modules(symbol), 2, 0);
		// A white blot over the middle codewords of every row: more than the check codewords can mend.
		if (damage)
			for (int y = 0; y < img.height; ++y)
				for (int x = img.width / 2 - 30; x < img.width / 2 + 30; ++x) img.at(x, y) = 255;
		ThresholdBinarizer bitmap(img.view());
		std::vector<CornerQuad> unread;
		const auto found = Pdf417::Reader(opts).decode(bitmap, 0, unread, {});
		EXPECT_EQ(found.size(), damage ? 0u : 1u);
		EXPECT_EQ(unread.empty(), !damage);
		for (const auto& q : unread)
			for (const auto& p : q) EXPECT_TRUE(p.x >= 0 && p.x < img.width && p.y >= 0 && p.y < img.height);
	}
}
