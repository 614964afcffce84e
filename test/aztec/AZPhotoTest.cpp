// Reading Aztec symbols as a camera spoils them: codewords erased where their modules were read as a guess
// (within the reserve of check words), grey-level module sampling and the local threshold for washed-out
// areas, bullseyes damaged on one side, and grids that follow a curved print.

#include "AZTestSymbol.h"
#include "BitMatrix.h"
#include "Canvas.h"
#include "PerspectiveTransform.h"
#include "Quadrilateral.h"
#include "ReadBarcode.h"
#include "TestBits.h"
#include "aztec/AZDecoder.h"
#include "aztec/AZDetector.h"
#include "aztec/AZDetectorResult.h"
#include "aztec/AZGreySampler.h"
#include "aztec/AZLocalThreshold.h"
#include "aztec/AZWarpedGrid.h"
#include "aztec/AZWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

using namespace Symbra;
using namespace Symbra::Aztec;
using namespace Symbra::Aztec::Testing;
using Symbra::Testing::Canvas;
using Symbra::Testing::CountSet;

namespace {

// The modules that differ between two grids.
BitMatrix Difference(const BitMatrix& a, const BitMatrix& b)
{
	BitMatrix res(a.width(), a.height());
	for (int y = 0; y < a.height(); ++y)
		for (int x = 0; x < a.width(); ++x)
			if (a.get(x, y) != b.get(x, y)) res.set(x, y);
	return res;
}

// The picture of a symbol at `module` pixels per module with a quiet zone of 4 modules, dark 40, light 220.
Canvas Drawn(const BitMatrix& modules, int module)
{
	const int quiet = 4;
	Canvas img((modules.width() + 2 * quiet) * module, (modules.height() + 2 * quiet) * module, 220);
	for (int y = 0; y < img.height; ++y)
		for (int x = 0; x < img.width; ++x) {
			const int mx = x / module - quiet, my = y / module - quiet;
			if (mx >= 0 && my >= 0 && mx < modules.width() && my < modules.height() && modules.get(mx, my))
				img.at(x, y) = 40;
		}
	return img;
}

// A bright spot at (cx, cy): the light rises towards 255 with a Gaussian fall-off of `sigma` pixels, leaving
// `(1 - peak)` of the contrast at its centre.
void AddBrightSpot(Canvas& img, double cx, double cy, double sigma, double peak)
{
	for (int y = 0; y < img.height; ++y)
		for (int x = 0; x < img.width; ++x) {
			const double g = peak * std::exp(-((x - cx) * (x - cx) + (y - cy) * (y - cy)) / (2 * sigma * sigma));
			img.at(x, y) = static_cast<uint8_t>(255 - (255 - img.at(x, y)) * (1 - g));
		}
}

// The picture of Drawn(modules, module) wrapped round an upright cylinder of `radius` pixels seen from the
// front: the columns crowd towards the sides.
Canvas OnCylinder(const BitMatrix& modules, int module, double radius)
{
	const Canvas flat = Drawn(modules, module);
	Canvas img(flat.width, flat.height, 220);
	const double c = flat.width / 2.0;
	for (int y = 0; y < img.height; ++y)
		for (int x = 0; x < img.width; ++x) {
			const double s = (x + 0.5 - c) / radius;
			if (std::abs(s) >= 1) continue;
			const int fx = static_cast<int>(c + radius * std::asin(s));
			if (fx >= 0 && fx < flat.width) img.at(x, y) = flat.at(fx, y);
		}
	return img;
}

} // namespace

// A 1-layer compact symbol: 17 codewords of 6 bits, 7 of data and 10 check words, so at most 7 erasures. A
// codeword is changed in two of its bits; "marked" codewords have their changed modules in the unreliable
// matrix passed to the decoder. An erasure uses one check word, an error corrected beyond them two.
TEST(AZPhotoTest, ErasuresKeepThreeCheckWordsInReserve)
{
	BitStream bits;
	bits.upper("ERASURES");
	const auto good = MakeSymbol(bits, true, 1);
	ASSERT_EQ(good.dataWords, 7);
	const int checkWords = static_cast<int>(good.codewords.size()) - good.dataWords;
	ASSERT_EQ(checkWords, 10);

	struct Case {
		const char* name;
		int changed; ///< codewords changed, every second one from the first on (data and check words alike)
		int marked;  ///< of which the first ones are marked as unreliable
		bool reads;
	};
	// The decoder itself could fit all these readings (erasures + 2 errors <= 10): those leaving fewer than 3
	// check words in reserve must not read.
	const Case CASES[] = {
		{"5 errors, none marked: corrected as read", 5, 0, true},
		{"6 errors, none marked: beyond repair", 6, 0, false},
		{"7 errors, all marked: erased, 3 check words left", 7, 7, true},
		{"8 errors, all marked: 7 erased and one to correct, 1 left", 8, 8, false},
		{"7 errors, 6 marked: 6 erased and one to correct, 2 left", 7, 6, false},
		{"6 errors, 3 marked: 3 erased and three to correct, 1 left", 6, 3, false},
		{"5 errors, 3 marked: 3 erased and two to correct, 3 left", 5, 3, true},
	};
	for (const auto& c : CASES) {
		SCOPED_TRACE(c.name);
		auto words = good.codewords;
		auto markedWords = good.codewords;
		for (int i = 0; i < c.changed; ++i) {
			words[2 * i] ^= 0b100001;
			if (i < c.marked) markedWords[2 * i] ^= 0b100001;
		}
		const auto bad = Place(words, good.dataWords, true, 1);
		const auto marked = Place(markedWords, good.dataWords, true, 1);
		const BitMatrix unreliable = Difference(marked.grid, good.grid);

		const auto r = Decode(bad.detectorResult(), &unreliable);
		EXPECT_EQ(r.isValid(), c.reads) << ToString(r.error);
		if (c.reads) {
			EXPECT_EQ(r.content.text(TextMode::HumanReadable), "ERASURES");
		}
		// without the unreliable modules only the errors the check words correct by themselves read
		EXPECT_EQ(Decode(bad.detectorResult()).isValid(), c.changed <= checkWords / 2);
	}
}

// Modules of a low contrast under uneven light: a threshold from the modules around each one reads them where
// one threshold for all cannot; washed-out modules are light and unreliable.
TEST(AZPhotoTest, GreyModulesAgainstTheirNeighbours)
{
	BitStream bits;
	bits.upper("GREY LEVELS");
	const auto symbol = MakeSymbol(bits, true, 2);
	const auto& modules = symbol.grid;
	const int n = modules.width(), px = 6, quiet = 2, size = (n + 2 * quiet) * px;
	Canvas img(size, size);
	for (int y = 0; y < size; ++y)
		for (int x = 0; x < size; ++x) {
			// the light rises from left to right: light modules go from 120 to 249, dark ones stay 30 darker
			const int light = 120 + 129 * x / size;
			const int mx = x / px - quiet, my = y / px - quiet;
			const bool dark = mx >= 0 && my >= 0 && mx < n && my < n && modules.get(mx, my);
			img.at(x, y) = static_cast<uint8_t>(dark ? light - 30 : light);
		}
	const PerspectiveTransform toPixel(RectangleQuad(n, n), RectangleQuad(size, size, quiet * px));
	for (bool inverted : {false, true}) {
		SCOPED_TRACE(inverted ? "inverted" : "upright");
		if (inverted) img.invert();
		auto grey = SampleGreyModules(img.view(), toPixel, PointF(0.5, 0.5), n, 2, inverted);
		ASSERT_TRUE(grey);
		auto d = symbol.detectorResult();
		d.sampledBits = std::move(grey->bits);
		const auto r = Decode(d, &grey->unreliable);
		ASSERT_TRUE(r.isValid()) << ToString(r.error);
		EXPECT_EQ(r.content.text(TextMode::HumanReadable), "GREY LEVELS");
	}

	// a washed-out module (255) tells nothing
	Canvas white(size, size, 255);
	auto grey = SampleGreyModules(white.view(), toPixel, PointF(0.5, 0.5), n, 1, false);
	ASSERT_TRUE(grey);
	EXPECT_EQ(CountSet(grey->unreliable), n * n);
	EXPECT_EQ(CountSet(grey->bits), 0);

	// sample points outside the image: nothing
	EXPECT_FALSE(SampleGreyModules(img.view(), toPixel, PointF(-2.5, 0.5), n, 2, false));
}

TEST(AZPhotoTest, LocalThresholdKeepsFaintDetail)
{
	Canvas img(60, 40, 200);
	img.at(30, 20) = img.at(31, 20) = img.at(30, 21) = img.at(31, 21) = 190; // 10 levels darker
	const auto bits = LocalThresholdMatrix(img.view(), 8, 3, false);
	ASSERT_EQ(bits.width(), 60);
	EXPECT_TRUE(bits.get(30, 20));
	EXPECT_FALSE(bits.get(10, 10)); // flat: light
	EXPECT_FALSE(LocalThresholdMatrix(img.view(), 8, 3, true).get(30, 20));
	EXPECT_TRUE(LocalThresholdMatrix(img.view(), 8, 3, true).get(10, 10));
	EXPECT_TRUE(LocalThresholdMatrix(img.view(), 0, 3, false).empty());

	// every pixel as by its definition (the windows clipped at the borders), also on images narrower or
	// lower than the window
	struct Size {
		int width, height, radius;
	};
	std::mt19937 rng(7);
	for (const Size size : {Size{37, 23, 4}, Size{5, 30, 8}, Size{30, 3, 8}, Size{1, 1, 2}}) {
		SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
		Canvas noise(size.width, size.height);
		for (auto& p : noise.pixels) p = static_cast<uint8_t>(100 + rng() % 60);
		const auto bits = LocalThresholdMatrix(noise.view(), size.radius, 3, false);
		ASSERT_EQ(bits.width(), size.width);
		auto mean = [&](int x, int y, int r) {
			int sum = 0, n = 0;
			for (int yy = std::max(0, y - r); yy <= std::min(size.height - 1, y + r); ++yy)
				for (int xx = std::max(0, x - r); xx <= std::min(size.width - 1, x + r); ++xx, ++n)
					sum += noise.at(xx, yy);
			return static_cast<double>(sum) / n;
		};
		int wrong = 0;
		for (int y = 0; y < size.height; ++y)
			for (int x = 0; x < size.width; ++x)
				wrong += bits.get(x, y) != (mean(x, y, 1) < mean(x, y, size.radius) - 3);
		EXPECT_EQ(wrong, 0);
	}
}

// A bright spot over the bullseye leaves a few grey levels of contrast, which the block binarizer takes for
// no symbol: the last resort reads the symbol from a local threshold.
TEST(AZPhotoTest, BrightSpotOverTheBullseye)
{
	const std::string text = "BRIGHT SPOT 0123456789";
	const auto modules = Aztec::Writer().encode(text, 0, 0);
	auto img = Drawn(modules, 5);
	AddBrightSpot(img, img.width / 2.0 - 6, img.height / 2.0 - 6, 18, 0.9);
	const auto opts = ReaderOptions().setEnabledFormats(BarcodeFormat::Aztec);
	const auto results = ReadBarcodes(img.view(), opts);
	ASSERT_EQ(results.size(), 1u);
	EXPECT_EQ(results[0].text(), text);
}

// The outer dark ring of the bullseye torn away on one side: no line through the centre crosses three rings on
// both sides, so only the search for damaged bullseyes finds it.
TEST(AZPhotoTest, BullseyeTornOnOneSide)
{
	const std::string text = "TORN BULLSEYE 0123456789";
	const auto modules = Aztec::Writer().encode(text, 0, 0);
	ASSERT_LE(modules.width(), 27); // compact
	const int px = 5, quiet = 4, c = modules.width() / 2;
	auto grid = modules.copy();
	// the left side of the ring 4 modules out, and the data modules beyond it, white
	for (int y = c - 3; y <= c + 3; ++y)
		for (int x = c - 7; x <= c - 4; ++x) grid.set(x, y, false);
	const auto black = Render(grid, px, quiet);
	EXPECT_TRUE(Detect(black, false, true, 0).empty());
	auto found = DetectDamaged(black, 0);
	ASSERT_EQ(found.size(), 1u);
	const auto r = Decode(found[0]);
	ASSERT_TRUE(r.isValid()) << ToString(r.error);
	EXPECT_EQ(r.content.text(TextMode::HumanReadable), text);

	// and through the whole read
	const auto results = ReadBarcodes(Drawn(grid, px).view(), ReaderOptions().setEnabledFormats(BarcodeFormat::Aztec));
	ASSERT_EQ(results.size(), 1u);
	EXPECT_EQ(results[0].text(), text);
}

// A label round a bottle: the grid extrapolated from the bullseye misses the outer layers, which the grid
// moved onto the edges between the modules finds again.
TEST(AZPhotoTest, SymbolOnACylinder)
{
	const std::string text = "ON A BOTTLE 0123456789 0123456789";
	const auto modules = Aztec::Writer().encode(text, 0, 0);
	const auto img = OnCylinder(modules, 6, modules.width() * 6 * 0.55);
	const auto black = img.bits();
	auto found = Detect(black, false, true, 0);
	ASSERT_EQ(found.size(), 1u);
	auto& d = found[0];
	EXPECT_FALSE(Decode(d).isValid()); // the perspective grid does not fit

	WarpedGrid grid(d.moduleToPixel, d.bits().width());
	ASSERT_TRUE(grid.fitTo(black));
	d.sampledBits = grid.sample(black);
	const auto r = Decode(d);
	ASSERT_TRUE(r.isValid()) << ToString(r.error);
	EXPECT_EQ(r.content.text(TextMode::HumanReadable), text);

	const auto results = ReadBarcodes(img.view(), ReaderOptions().setEnabledFormats(BarcodeFormat::Aztec));
	ASSERT_EQ(results.size(), 1u);
	EXPECT_EQ(results[0].text(), text);

	// a flat symbol keeps its grid
	const auto flat = Drawn(modules, 6).bits();
	auto upright = Detect(flat, false, true, 0);
	ASSERT_EQ(upright.size(), 1u);
	WarpedGrid same(upright[0].moduleToPixel, upright[0].bits().width());
	ASSERT_TRUE(same.fitTo(flat));
	EXPECT_EQ(same.sample(flat), modules);
}

// A symbol cut by the image border: the modules outside are erased, which the check words make up for.
TEST(AZPhotoTest, SymbolCutByTheImageBorder)
{
	const std::string text = "CUT BY THE BORDER 0123456789";
	const auto modules = Aztec::Writer().encode(text, 0, 0);
	const int px = 5, quiet = 4, n = modules.width();
	const Canvas whole = Drawn(modules, px);
	struct Case {
		int columnsOut; ///< data modules beyond the right border
		bool reads;
	};
	for (const Case c : {Case{0, true}, Case{2, true}, Case{n / 2, false}}) {
		SCOPED_TRACE(c.columnsOut);
		const int width = (quiet + n - c.columnsOut) * px;
		Canvas img(width, whole.height);
		for (int y = 0; y < img.height; ++y)
			for (int x = 0; x < width; ++x) img.at(x, y) = whole.at(x, y);
		auto found = Detect(img.bits(), false, true, 0);
		if (c.columnsOut < n / 2) {
			ASSERT_EQ(found.size(), 1u);
			EXPECT_EQ(found[0].outside.empty(), c.columnsOut == 0);
		}
		const auto results = ReadBarcodes(img.view(), ReaderOptions().setEnabledFormats(BarcodeFormat::Aztec));
		ASSERT_EQ(results.size(), c.reads ? 1u : 0u);
		if (c.reads) {
			EXPECT_EQ(results[0].text(), text);
		}
	}
}

// A compact symbol whose mode message is spoilt (every module of it flipped): the last resort guesses its size
// and data words, the fewest data words that correct first, and reads the exact text; a symbol the guesses
// cannot correct (too many data modules spoilt as well) gives nothing rather than a wrong text.
TEST(AZPhotoTest, ModeMessageGuessed)
{
	const std::string text = "NO MODE MESSAGE 0123456789";
	const auto modules = Aztec::Writer().encode(text, 0, 0);
	const int n = modules.width(), c = n / 2;
	ASSERT_LE(n, 27); // compact
	auto spoilt = modules.copy();
	for (int i = 0; i < 7; ++i) {
		const int p = c - 3 + i;
		for (auto [x, y] : {std::pair(p, c - 5), std::pair(c + 5, p), std::pair(p, c + 5), std::pair(c - 5, p)})
			spoilt.flip(x, y);
	}
	const auto opts = ReaderOptions().setEnabledFormats(BarcodeFormat::Aztec);
	EXPECT_TRUE(Detect(Render(spoilt, 5, 4), false, true, 0).empty());
	auto results = ReadBarcodes(Drawn(spoilt, 5).view(), opts);
	ASSERT_EQ(results.size(), 1u);
	EXPECT_EQ(results[0].text(), text);
	EXPECT_EQ(results[0].version(), std::to_string((n - 11) / 4));

	// every second module of the outer layer flipped too: beyond what the guesses may correct
	for (int i = 0; i < n; i += 2) {
		spoilt.flip(i, 0);
		spoilt.flip(i, n - 1);
		spoilt.flip(0, i);
		spoilt.flip(n - 1, i);
	}
	for (const auto& r : ReadBarcodes(Drawn(spoilt, 5).view(), opts)) EXPECT_EQ(r.text(), text);
}
