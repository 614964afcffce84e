#include "datamatrix/DMDetector.h"
#include "BitMatrix.h"
#include "BitMatrixIO.h"
#include "Canvas.h"
#include "ImageView.h"
#include "ReadBarcode.h"
#include "datamatrix/DMDecoder.h"
#include "datamatrix/DMReader.h"

#include "DMTestSymbol.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

using namespace Symbra;
using namespace Symbra::DataMatrix;
using namespace Symbra::DataMatrix::Testing;
using namespace Symbra::Testing;

namespace {


// Runs the detector to its end and keeps only the candidates that decode without error. An empty
// result therefore means either no candidate or none that was valid. The loop finishes before
// returning, so callers may pass a temporary image.
std::vector<std::string> DecodeAll(const BitMatrix& image, bool searchHard, bool scanRotated, bool pureSymbol)
{
	std::vector<std::string> res;
	for (auto& d : Detect(image, searchHard, scanRotated, pureSymbol)) {
		auto r = Decode(d.bits());
		if (r.isValid()) res.emplace_back(r.content.bytes.asString());
	}
	return res;
}

std::vector<std::string> Texts(const std::vector<Result>& results)
{
	std::vector<std::string> res;
	for (const auto& r : results) res.push_back(r.text());
	return res;
}

} // namespace

TEST(DMDetectorTest, PureSymbolFillingTheImage)
{
	const auto& s = Written("square_32x32");
	const auto symbol = ToBitMatrix(s);
	// 32 modules at 4 pixels are 128 of the 136 pixels, which leaves a margin of 4 on each side;
	// hence the corner expected at (4, 4).
	Canvas c(32 * 4 + 8, 32 * 4 + 8);
	c.drawTurned(symbol, c.width / 2.0, c.height / 2.0, 4, 0);

	const auto image = c.bits(); // the generator refers to it
	auto gen = Detect(image, false, false, true);
	auto it = gen.begin();
	ASSERT_FALSE(it == gen.end());
	EXPECT_EQ(ToString((*it).bits()), ToString(symbol));
	EXPECT_EQ((*it).position().topLeft(), PointI(4, 4));
	++it;
	EXPECT_TRUE(it == gen.end()); // nothing else once the pure symbol was found

	// A rectangle works the same way.
	const auto& r = Written("rect_16x48");
	Canvas c2(48 * 3 + 10, 16 * 3 + 10);
	c2.drawTurned(ToBitMatrix(r), c2.width / 2.0, c2.height / 2.0, 3, 0);
	EXPECT_EQ(DecodeAll(c2.bits(), false, false, true), std::vector<std::string>{r.text});
}

TEST(DMDetectorTest, PureModeNeedsASymbolAlone)
{
	const auto& s = Written("c40_16x16");
	Canvas c(120, 120);
	// 16 modules at 4 pixels cover 28 to 92 in both directions, well clear of the speck.
	c.drawTurned(ToBitMatrix(s), 60, 60, 4, 0);
	auto bits = c.bits();
	bits.setRegion(2, 2, 3, 3); // a speck beside the symbol
	EXPECT_TRUE(DecodeAll(bits, false, false, true).empty());
	EXPECT_EQ(DecodeAll(bits, false, false, false), std::vector<std::string>{s.text});
}

TEST(DMDetectorTest, TracedSymbolsInAllOrientations)
{
	for (const char* name : {"ascii_12x12", "square_32x32", "rect_12x36", "dmre_26x64", "square_64x64"}) {
		const auto& s = Written(name);
		const auto symbol = ToBitMatrix(s);
		for (double angle : {0.0, 90.0, 180.0, 270.0, 8.0, -21.0, 37.0}) {
			SCOPED_TRACE(std::string(name) + " at " + std::to_string(angle));
			const double module = symbol.width() > 40 ? 3.5 : 5.0;
			// The factor 1.6 exceeds the square root of 2, so even a square's diagonal fits at any
			// angle. For 32 modules of 5 pixels the side is 256 + 40 = 296, against a diagonal of
			// about 226.
			const int size = static_cast<int>(1.6 * module * std::max(symbol.width(), symbol.height())) + 40;
			Canvas c(size, size);
			c.drawTurned(symbol, size / 2.0 + 3, size / 2.0 - 2, module, angle);
			auto found = DecodeAll(c.bits(), true, true, false);
			ASSERT_FALSE(found.empty());
			// Only the first text is compared, so further detections in the same image do not
			// matter.
			EXPECT_EQ(found.front(), s.text);
		}
	}
}

TEST(DMDetectorTest, ScanOptions)
{
	const auto& s = Written("square_32x32");
	const auto symbol = ToBitMatrix(s);

	// Off the centre lines: only the parallel scan lines of searchHard meet it.
	Canvas off(400, 400);
	// Covers 32 to 128 in both directions, while the centre lines run at 200.
	off.drawTurned(symbol, 80, 80, 3, 0);
	off.pixels[399 * 400 + 399] = 0; // not alone: no pure symbol
	EXPECT_TRUE(DecodeAll(off.bits(), false, false, false).empty());
	EXPECT_EQ(DecodeAll(off.bits(), true, false, false), std::vector<std::string>{s.text});

	// Turned by a quarter: found with the rotated scans.
	Canvas turned(240, 240);
	turned.drawTurned(symbol, 120, 120, 4, 90);
	EXPECT_FALSE(DecodeAll(turned.bits(), true, true, false).empty());
}

TEST(DMDetectorTest, GapsInTheFinderAreBridged)
{
	// Thin white bands (narrower than a module, on module boundaries, so that no module centre changes) across
	// both legs of the L and both timing patterns: a spot or a scratch breaking every edge.
	const auto& s = Written("square_32x32");
	const auto symbol = ToBitMatrix(s);
	const int module = 5, size = 260, x0 = size / 2 - 16 * module, y0 = x0;
	for (double angle : {0.0, 90.0, 180.0, 270.0}) {
		SCOPED_TRACE(angle);
		Canvas c(size, size);
		c.drawTurned(symbol, size / 2.0, size / 2.0, module, angle);
		for (int i = 0; i < size; ++i)
			for (int d = -1; d <= 1; ++d) {
				c.at(x0 + 13 * module + d, i) = 255;
				c.at(i, y0 + 19 * module + d) = 255;
			}
		const auto image = c.bits();

		EXPECT_TRUE(DecodeAll(image, true, true, false).empty());
		std::vector<std::string> bridged;
		for (auto& cand : DetectCandidates(image, true, true, false, {}, true))
			if (auto r = Decode(cand.detected.bits()); r.isValid()) bridged.emplace_back(r.content.bytes.asString());
		ASSERT_FALSE(bridged.empty());
		EXPECT_EQ(bridged.front(), s.text);

		// The reader tries it where nothing else was found.
		EXPECT_EQ(Texts(ReadBarcodes(c.view(), ReaderOptions().setEnabledFormats(BarcodeFormat::DataMatrix))),
				  std::vector<std::string>{s.text});
	}
}

TEST(DMDetectorTest, TooSmallSymbolIsRejected)
{
	// A 10 x 10 symbol at one pixel per module: its edges are shorter than the minimum lengths.
	Canvas c(40, 40);
	c.drawTurned(EncodeSymbol(*VersionForDimensions(10, 10), {'A' + 1}), 20, 20, 1, 0);
	auto bits = c.bits();
	bits.setRegion(0, 0, 1, 1); // not a pure symbol
	EXPECT_TRUE(DecodeAll(bits, true, true, false).empty());
}

TEST(DMDetectorTest, ReadBarcodesFindsSeveralAndInvertedSymbols)
{
	const auto& a = Written("c40_16x16");
	const auto& b = Written("rect_12x36");
	Canvas c(500, 220);
	c.drawTurned(ToBitMatrix(a), 100, 110, 5, 0);
	c.drawTurned(ToBitMatrix(b), 340, 110, 4, 12);
	auto opts = ReaderOptions().setEnabledFormats(BarcodeFormat::DataMatrix);
	auto texts = Texts(ReadBarcodes(c.view(), opts));
	// Makes the check independent of the order of detection. The expected list is not sorted, so
	// a.text must sort before b.text.
	std::sort(texts.begin(), texts.end());
	EXPECT_EQ(texts, (std::vector<std::string>{a.text, b.text}));

	// With a limit of one, the reader stops after the first symbol.
	EXPECT_EQ(ReadBarcodes(c.view(), ReaderOptions(opts).setMaxSymbols(1)).size(), 1u);

	Canvas inv(200, 200);
	inv.drawTurned(ToBitMatrix(a), 100, 100, 5, 0);
	inv.invert();
	auto results = ReadBarcodes(inv.view(), opts);
	ASSERT_EQ(results.size(), 1u);
	EXPECT_EQ(results[0].text(), a.text);
	EXPECT_EQ(results[0].format(), BarcodeFormat::DataMatrix);
	EXPECT_TRUE(results[0].isInverted());
}

TEST(DMDetectorTest, HostileImagesEndQuickly)
{
	// The fixed seed gives the same noise in every run.
	std::mt19937 rng(3);
	std::vector<BitMatrix> images;
	for (auto [w, h] : {std::pair{1, 1}, {2, 3}, {9, 9}, {17, 5}, {300, 300}, {640, 17}}) {
		BitMatrix noise(w, h);
		for (int y = 0; y < h; ++y)
			for (int x = 0; x < w; ++x) noise.set(x, y, rng() % 3 == 0);
		images.push_back(std::move(noise));
	}
	for (int cell : {1, 2, 3, 5, 8}) {
		BitMatrix board(301, 257);
		for (int y = 0; y < board.height(); ++y)
			for (int x = 0; x < board.width(); ++x) board.set(x, y, ((x / cell) + (y / cell)) % 2);
		images.push_back(std::move(board));
	}
	BitMatrix black(200, 150);
	black.setRegion(0, 0, 200, 150);
	images.push_back(std::move(black));
	BitMatrix stripes(256, 256);
	for (int y = 0; y < 256; ++y)
		for (int x = 0; x < 256; ++x) stripes.set(x, y, (x / 3) % 2);
	images.push_back(std::move(stripes));
	// Nested squares: a white-rectangle and L-shaped trap.
	BitMatrix nested(200, 200);
	// Each round draws only the top and left side, giving corners nested 4 pixels apart. The
	// largest r is 98, so coordinates stay within 2 to 197.
	for (int r = 2; r < 100; r += 4)
		for (int i = 100 - r; i < 100 + r; ++i) {
			nested.set(i, 100 - r);
			nested.set(100 - r, i);
		}
	images.push_back(std::move(nested));

	for (const auto& img : images) {
		SCOPED_TRACE(std::to_string(img.width()) + "x" + std::to_string(img.height()));
		for (bool pure : {false, true}) EXPECT_NO_THROW(DecodeAll(img, true, true, pure));
	}
	EXPECT_TRUE(DecodeAll(BitMatrix(), true, true, false).empty());
}

// The reader notes where it traced a symbol that did not decode (the driver reads such places again from a
// sharpened copy), and nothing where it read one.
TEST(DMDetectorTest, UndecodedSymbolsAreNotedAsUnread)
{
	const auto symbol = ToBitMatrix(Written("square_32x32"));
	BitMatrix damaged = symbol.copy();
	for (int y = 4; y < 28; ++y)
		for (int x = 4; x < 28; ++x)
			if ((x * 7 + y * 3) % 5 < 2) damaged.flip(x, y);
	const ReaderOptions opts;
	const DataMatrix::Reader reader(opts);
	for (bool damage : {false, true}) {
		Canvas c(220, 220);
		c.drawTurned(damage ? damaged : symbol, 110, 110, 4, 13);
		const auto bitmap = CreateBitmap(Binarizer::Hybrid, c.view());
		std::vector<CornerQuad> unread;
		const auto found = reader.decode(*bitmap, 1, unread, {});
		EXPECT_EQ(found.size(), damage ? 0u : 1u);
		EXPECT_EQ(unread.empty(), !damage);
		for (const auto& q : unread)
			for (const auto& p : q) EXPECT_LT(std::hypot(p.x - 110, p.y - 110), 32 * 4 * 0.75) << p.x << "," << p.y;
	}
}
