#include "ReadBarcode.h"

#include "Canvas.h"
#include "Code128Runs.h"
#include "MultiFormatReader.h"
#include "MultiFormatWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>
#include <stdexcept>

using namespace Symbra;
using namespace Symbra::OneD::Code128;
using Symbra::Testing::Canvas;
using Symbra::Testing::Code128Row;

namespace {

Canvas Code128Image(const std::vector<int>& codes, int height, int module = 2, int margin = 0)
{
	Testing::Code128Layout layout;
	layout.module = module;
	const auto row = Code128Row(codes, layout);
	Canvas g(std::accumulate(row.begin(), row.end(), 0), height + 2 * margin);
	g.drawBars(row, 0, margin, height);
	return g;
}

template<typename F>
std::string ThrownMessage(F f)
{
	try {
		f();
	} catch (const std::invalid_argument& e) {
		return e.what();
	}
	return "(nothing thrown)";
}

} // namespace

TEST(ReadBarcodeTest, RejectsUnusableImages)
{
	std::vector<uint8_t> px(65536, 255);
	EXPECT_EQ(ThrownMessage([&] { ReadBarcodes(ImageView(px.data(), 65536, 1, ImageFormat::Lum)); }),
			  "Maximum image width/height is 65535");
	EXPECT_EQ(ThrownMessage([&] { ReadBarcodes(ImageView(px.data(), 1, 65536, ImageFormat::Lum)); }),
			  "Maximum image width/height is 65535");
	EXPECT_EQ(ThrownMessage([&] { ReadBarcodes(ImageView()); }), "ImageView is null/empty");
	EXPECT_EQ(ThrownMessage([&] { ReadBarcode(ImageView()); }), "ImageView is null/empty");

	Canvas g(64, 64, 255);
	EXPECT_EQ(ThrownMessage([&] { ReadBarcodes(g.view(), ReaderOptions().setDownscaleFactor(1)); }),
			  "Invalid ReaderOptions::downscaleFactor");
	// checked even when no reduced layer is built
	EXPECT_EQ(
		ThrownMessage([&] { ReadBarcodes(g.view(), ReaderOptions().setDownscaleFactor(0).setUseDownscale(false)); }),
		"Invalid ReaderOptions::downscaleFactor");
	// a factor beyond the field is clamped to 7, never wrapped to a usable 2
	EXPECT_EQ(
		ThrownMessage([&] { ReadBarcodes(g.view(), ReaderOptions().setDownscaleFactor(10).setDownscaleLimit(32)); }),
		"Invalid ReaderOptions::downscaleFactor");
	// but not in pure mode, which builds no pyramid
	EXPECT_NO_THROW(ReadBarcodes(g.view(), ReaderOptions().setDownscaleFactor(1).setPureSymbol(true)));
}

TEST(ReadBarcodeTest, ImagesWithoutSymbolsYieldNothing)
{
	std::mt19937 rng(42);
	std::vector<Canvas> images = {
		Canvas(1, 1, 0),     Canvas(1, 1, 255),     Canvas(65535, 1, 255), Canvas(65535, 1, 0),  Canvas(1, 65535, 0),
		Canvas(300, 200, 0), Canvas(300, 200, 255), Canvas(4000, 3, 128),  Canvas(3, 4000, 128), Canvas(2, 2, 0),
	};
	Canvas noise(400, 300, 0);
	std::generate(noise.pixels.begin(), noise.pixels.end(), [&] { return uint8_t(rng()); });
	images.push_back(noise);
	// A wide strip of random bars and spaces.
	Canvas stripes(20000, 2, 255);
	for (int x = 0, w; x < stripes.width; x += w) {
		w = 1 + rng() % 8;
		for (int i = x; i < std::min(x + w, stripes.width); ++i)
			stripes.pixels[i] = stripes.pixels[stripes.width + i] = (x / 7) % 2 ? 0 : 255;
	}
	images.push_back(stripes);

	for (const auto& img : images) {
		SCOPED_TRACE(std::to_string(img.width) + "x" + std::to_string(img.height));
		for (const auto& opts :
			 {ReaderOptions(), ReaderOptions().setSearchHard(false), ReaderOptions().setKeepInvalid(true)}) {
			std::vector<Result> res;
			ASSERT_NO_THROW(res = ReadBarcodes(img.view(), opts));
			EXPECT_TRUE(std::none_of(res.begin(), res.end(), [](const Result& r) { return r.isValid(); }));
		}
		auto one = ReadBarcode(img.view());
		EXPECT_FALSE(one.isValid());
		EXPECT_EQ(one.format(), BarcodeFormat::None);
	}
}

TEST(ReadBarcodeTest, PureModeReturnsExactlyOneResult)
{
	Canvas white(100, 40, 255);
	auto res = ReadBarcodes(white.view(), ReaderOptions().setPureSymbol(true));
	ASSERT_EQ(res.size(), 1u);
	EXPECT_FALSE(res[0].isValid());

	auto symbol = Code128Image({CODE_START_B, 33, 34}, 20, 2, 0);
	res = ReadBarcodes(symbol.view(), ReaderOptions().setPureSymbol(true));
	ASSERT_EQ(res.size(), 1u);
	EXPECT_EQ(res[0].text(), "AB");
	EXPECT_TRUE(res[0].readerOptions().pureSymbol());
}

TEST(ReadBarcodeTest, DuplicatesAcrossLayersAreDropped)
{
	// Found on layer 0 and again on the reduced layer (factor 3): reported once, with full-size corners.
	auto g = Code128Image({CODE_START_B, 33, 34, 35, 36}, 60, 6, 10);
	ASSERT_GT(g.width, 500);
	auto res = ReadBarcodes(g.view());
	ASSERT_EQ(res.size(), 1u);
	EXPECT_EQ(res[0].text(), "ABCD");
	EXPECT_EQ(res[0].position()[0].x, 60);
	EXPECT_FALSE(res[0].isInverted());
}

TEST(ReadBarcodeTest, PositionsFromReducedLayersAreScaled)
{
	// Bars split by a white pixel column every third pixel cannot be read at full size (on no line, nor on the
	// mean of neighbouring lines), but average to dark gray on the reduced layer (3 × 3 blocks aligned with the
	// 9-pixel modules).
	auto g = Code128Image({CODE_START_B, 33, 34, 35}, 60, 9, 0);
	ASSERT_GT(g.width, 500);
	for (int y = 0; y < g.height; ++y)
		for (int x = 0; x < g.width; ++x)
			if (x % 3 == 0) g.at(x, y) = 255;

	EXPECT_TRUE(ReadBarcodes(g.view(), ReaderOptions().setUseDownscale(false)).empty());
	auto res = ReadBarcodes(g.view());
	ASSERT_EQ(res.size(), 1u);
	EXPECT_EQ(res[0].text(), "ABC");
	EXPECT_EQ(res[0].position()[0].x, 90); // 30 on the reduced layer
	EXPECT_EQ(res[0].position()[0].y % 3, 0);
}

TEST(ReadBarcodeTest, SymbolsOnlyAReducedLayerReadsAreFoundBesideOthers)
{
	// The split-bar symbol of the test above below a plain one, which is read at full size: the split one is an
	// area of contrast away from it, so the reduced layer is still read for it (at a multiple of 3 pixels, its
	// white columns stay aligned with the reduced layer's blocks).
	auto split = Code128Image({CODE_START_B, 33, 34, 35}, 60, 9, 0);
	for (int y = 0; y < split.height; ++y)
		for (int x = 0; x < split.width; x += 3) split.at(x, y) = 255;
	auto plain = Code128Image({CODE_START_B, 50, 51}, 60, 3, 0);
	Canvas g(split.width + 60, 270, 255);
	g.paste(plain, 30, 30);
	g.paste(split, 30, 150);
	std::vector<std::string> texts;
	for (const auto& r : ReadBarcodes(g.view())) texts.push_back(r.text());
	EXPECT_EQ(texts, (std::vector<std::string>{"RS", "ABC"}));
}

TEST(ReadBarcodeTest, MaxSymbolsAndOrder)
{
	// Three symbols stacked vertically: results come sorted top to bottom.
	auto a = Code128Image({CODE_START_B, 33}, 30, 2, 10);
	auto b = Code128Image({CODE_START_B, 34}, 30, 2, 10);
	auto c = Code128Image({CODE_START_B, 35}, 30, 2, 10);
	Canvas g(a.width, 3 * a.height, 255);
	g.paste(a, 0, 0);
	g.paste(b, 0, a.height);
	g.paste(c, 0, 2 * a.height);

	auto all = ReadBarcodes(g.view());
	ASSERT_EQ(all.size(), 3u);
	EXPECT_EQ(all[0].text() + all[1].text() + all[2].text(), "ABC");
	EXPECT_EQ(ReadBarcodes(g.view(), ReaderOptions().setMaxSymbols(2)).size(), 2u);
	EXPECT_EQ(ReadBarcodes(g.view(), ReaderOptions().setMaxSymbols(0)).size(), 3u);

	auto one = ReadBarcode(g.view());
	EXPECT_TRUE(one.isValid());
	EXPECT_EQ(one.readerOptions().maxSymbols(), 1);

	// The older DecodeHints entry points give the same.
	DecodeHints hints;
	hints.setMaxSymbols(2);
	EXPECT_EQ(ReadBarcodes(g.view(), hints).size(), 2u);
	EXPECT_TRUE(ReadBarcode(g.view(), DecodeHints()).isValid());
}

TEST(ReadBarcodeTest, DifferentSymbolsStackedCloseAreAllRead)
{
	// Two different symbols about 300 pixels long, 10 to 20 pixels apart: both are read in the same pass, so
	// neither is taken for a misreading next to the other.
	auto a = Code128Image({CODE_START_B, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42}, 30, 2);
	auto b = Code128Image({CODE_START_B, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59}, 30, 2);
	ASSERT_GT(a.width, 250);
	for (int gap : {10, 14, 20}) {
		SCOPED_TRACE(gap);
		Canvas g(a.width, 2 * a.height + gap + 20, 255);
		g.paste(a, 0, 10);
		g.paste(b, 0, 10 + a.height + gap);
		auto res = ReadBarcodes(g.view());
		ASSERT_EQ(res.size(), 2u);
		EXPECT_EQ(res[0].text(), "ABCDEFGHIJ");
		EXPECT_EQ(res[1].text(), "RSTUVWXYZ[");
	}
}

TEST(ReadBarcodeTest, ColorInputAndTextMode)
{
	auto gray = Code128Image({CODE_START_A, 73, 33}, 20, 2, 5);
	std::vector<uint8_t> rgb;
	for (uint8_t v : gray.pixels) rgb.insert(rgb.end(), {v, v, v});
	ImageView view(rgb.data(), gray.width, gray.height, ImageFormat::RGB);
	auto res = ReadBarcodes(view, ReaderOptions().setDefaultTextMode(TextMode::EscapedControls));
	ASSERT_EQ(res.size(), 1u);
	EXPECT_EQ(res[0].text(), "<HT>A");
	EXPECT_EQ(res[0].text(TextMode::HexBytes), "09 41");

	for (auto binarizer : {Binarizer::Histogram, Binarizer::Threshold127}) {
		auto r = ReadBarcode(view, ReaderOptions().setBinarizerKind(binarizer));
		EXPECT_EQ(r.text(), "\tA");
	}
}

TEST(ReadBarcodeTest, CreateBitmap)
{
	Canvas g(8, 8, 0);
	for (auto b : {Binarizer::Hybrid, Binarizer::Histogram, Binarizer::Threshold127, Binarizer::ZeroIsBlack}) {
		auto bitmap = CreateBitmap(b, g.view());
		ASSERT_NE(bitmap, nullptr);
		EXPECT_EQ(bitmap->width(), 8);
	}
	EXPECT_EQ(CreateBitmap(Binarizer(7), g.view()), nullptr);
}

TEST(MultiFormatReaderTest, ReadAndReadMultiple)
{
	auto g = Code128Image({CODE_START_B, 33, 34}, 20, 2, 5);
	auto bitmap = CreateBitmap(Binarizer::Hybrid, g.view());

	ReaderOptions opts;
	MultiFormatReader reader(opts);
	EXPECT_EQ(reader.read(*bitmap).text(), "AB");
	EXPECT_EQ(reader.readMultiple(*bitmap).size(), 1u);

	ReaderOptions other = ReaderOptions().setEnabledFormats(BarcodeFormat::EAN8);
	EXPECT_EQ(MultiFormatReader(other).read(*bitmap).format(), BarcodeFormat::None);

	// The linear reader does not run on inverted bitmaps.
	bitmap->invert();
	EXPECT_TRUE(reader.readMultiple(*bitmap).empty());
}

// Symbols at 3 pixels per module under a Gaussian blur of 1.5 pixels: their single modules fade into the grey
// of their neighbours, and only the last attempt on the sharpened image reads them (with a fast search, which
// leaves it out, they are not read).
TEST(ReadBarcodeTest, StronglyBlurredSymbolsAreReadFromTheSharpenedImage)
{
	auto blurred = [](const BitMatrix& modules) {
		const int module = 3, margin = 12;
		Canvas g(modules.width() * module + 2 * margin, modules.height() * module + 2 * margin);
		g.draw(modules, margin, margin, module);
		// Separable Gaussian of standard deviation 1.5 pixels, the image's edge repeated.
		const double sigma = 1.5;
		const int k = 5;
		std::vector<double> kernel(2 * k + 1), tmp(g.pixels.size());
		double sum = 0;
		for (int i = -k; i <= k; ++i) sum += kernel[i + k] = std::exp(-i * i / (2 * sigma * sigma));
		for (auto& v : kernel) v /= sum;
		for (int y = 0; y < g.height; ++y)
			for (int x = 0; x < g.width; ++x) {
				double v = 0;
				for (int i = -k; i <= k; ++i) v += kernel[i + k] * g.at(std::clamp(x + i, 0, g.width - 1), y);
				tmp[y * g.width + x] = v;
			}
		for (int y = 0; y < g.height; ++y)
			for (int x = 0; x < g.width; ++x) {
				double v = 0;
				for (int i = -k; i <= k; ++i)
					v += kernel[i + k] * tmp[std::clamp(y + i, 0, g.height - 1) * g.width + x];
				g.at(x, y) = static_cast<uint8_t>(std::lround(v));
			}
		return g;
	};
	for (auto format : {BarcodeFormat::Aztec, BarcodeFormat::DataMatrix}) {
		const std::string text = "BLURRED 0123456789";
		const Canvas img = blurred(MultiFormatWriter(format).setMargin(0).encode(text, 0, 0));
		const auto res = ReadBarcodes(img.view());
		ASSERT_EQ(res.size(), 1u) << ToString(format);
		EXPECT_EQ(res[0].text(), text);
		EXPECT_EQ(res[0].format(), format);
		EXPECT_TRUE(ReadBarcodes(img.view(), ReaderOptions().setSearchHard(false)).empty()) << ToString(format);
	}
}

// A linear symbol next to matrix symbols, one of them light on dark: the matrix readers pass over the places of
// the symbols found before them (the linear one, and on the inverted bitmap those of the upright one), which
// must not cost them a symbol beside it; a limit still keeps the symbols of the readers in their order (the
// matrix families first).
TEST(ReadBarcodeTest, MatrixSymbolsBesideALinearOneAreRead)
{
	const int module = 3;
	auto linear = Code128Image({CODE_START_B, 33, 34, 35, 36, 37, 38}, 150, module, 0);
	const auto dm = MultiFormatWriter(BarcodeFormat::DataMatrix).setMargin(0).encode("DM BESIDE", 0, 0);
	const auto az = MultiFormatWriter(BarcodeFormat::Aztec).setMargin(0).encode("AZTEC BESIDE", 0, 0);
	const auto qr = MultiFormatWriter(BarcodeFormat::QRCode).setMargin(0).encode("QR BESIDE", 0, 0);
	Canvas light(dm.width() * module + 24, dm.height() * module + 24, 255);
	light.draw(dm, 12, 12, module);
	light.invert();

	Canvas g(linear.width + 600, 300, 255);
	g.paste(linear, 30, 75);
	g.draw(az, linear.width + 80, 90, module);
	g.paste(light, linear.width + 300, 80);
	g.draw(qr, linear.width + 480, 90, module);
	for (int y = 0; y < 40; ++y) // the linear symbol's bars reach into the rows of the matrix symbols
		for (int x = 30; x < 30 + linear.width; ++x) g.at(x, 75 + 150 + y) = linear.at(x - 30, 149);

	auto res = ReadBarcodes(g.view());
	std::vector<std::string> texts;
	for (const auto& r : res) texts.push_back(ToString(r.format()) + ": " + r.text());
	std::sort(texts.begin(), texts.end());
	EXPECT_EQ(texts, (std::vector<std::string>{"Aztec: AZTEC BESIDE", "Code128: ABCDEF", "DataMatrix: DM BESIDE",
											   "QRCode: QR BESIDE"}));
	EXPECT_EQ(ReadBarcode(g.view()).format(), BarcodeFormat::QRCode);

	// Told that a place is taken, the matrix readers find nothing there.
	auto bitmap = CreateBitmap(Binarizer::Hybrid, g.view());
	ReaderOptions opts;
	MultiFormatReader reader(opts);
	const int azLeft = linear.width + 60, azRight = azLeft + az.width() * module + 40;
	const std::vector<CornerQuad> taken = {
		CornerQuad{PointI{azLeft, 70}, {azRight, 70}, {azRight, 240}, {azLeft, 240}}};
	auto found = reader.readMultiple(*bitmap, 0, false, nullptr, taken);
	ASSERT_EQ(found.size(), 2u);
	EXPECT_EQ(found[0].format(), BarcodeFormat::Code128);
	EXPECT_EQ(found[1].format(), BarcodeFormat::QRCode);
	EXPECT_EQ(reader.readMultiple(*bitmap, 0, false, nullptr, {}).size(), 3u);

	// With a limit of two the QR Code and the Aztec symbol are kept, not the linear symbol read before them.
	auto two = reader.readMultiple(*bitmap, 2);
	std::vector<BarcodeFormat> formats;
	for (const auto& r : two) formats.push_back(r.format());
	std::sort(formats.begin(), formats.end());
	EXPECT_EQ(formats, (std::vector<BarcodeFormat>{BarcodeFormat::Aztec, BarcodeFormat::QRCode}));
}

TEST(ReadBarcodeTest, ALinearSymbolBesideAPdf417OneIsRead)
{
	// The PDF417 symbol is read before the linear readers look at the image; the linear symbol is an area of
	// contrast of its own, so they still do. Alone, the PDF417 symbol is the only result.
	const auto pdf = MultiFormatWriter(BarcodeFormat::PDF417).setMargin(0).encode("PDF417 FIRST", 0, 0);
	auto linear = Code128Image({CODE_START_B, 33, 34, 35, 36}, 80, 2, 0);
	Canvas g(std::max(pdf.width() * 2, linear.width) + 60, pdf.height() * 2 + 180, 255);
	g.draw(pdf, 30, 30, 2);
	std::vector<std::string> texts;
	for (const auto& r : ReadBarcodes(g.view())) texts.push_back(ToString(r.format()) + ": " + r.text());
	EXPECT_EQ(texts, std::vector<std::string>{"PDF417: PDF417 FIRST"});

	g.paste(linear, 30, pdf.height() * 2 + 70);
	texts.clear();
	for (const auto& r : ReadBarcodes(g.view())) texts.push_back(ToString(r.format()) + ": " + r.text());
	EXPECT_EQ(texts, (std::vector<std::string>{"PDF417: PDF417 FIRST", "Code128: ABCD"}));
}

TEST(ReadBarcodeTest, ASmallSymbolJustOutsideALinearOnesQuietZoneIsRead)
{
	// A QR Code of 42 pixels 60 pixels to the right of a 400-pixel linear symbol (whose quiet zone is 40 pixels
	// wide): the area around a symbol read that counts as the symbol's own stays within its quiet zone and text.
	auto linear = Code128Image({CODE_START_B, 33, 34, 35, 36, 37, 38}, 100, 4, 0);
	const auto qr = MultiFormatWriter(BarcodeFormat::QRCode).setMargin(0).encode("NEXT TO IT", 0, 0);
	ASSERT_EQ(qr.width(), 21);
	Canvas g(linear.width + 200, 200, 255);
	g.paste(linear, 40, 50);
	int lastBar = 0; // the linear symbol's right end
	for (int x = 0; x < linear.width; ++x)
		if (linear.at(x, 0) < 128) lastBar = x;
	g.draw(qr, 40 + lastBar + 60, 79, 2);
	std::vector<std::string> texts;
	for (const auto& r : ReadBarcodes(g.view())) texts.push_back(ToString(r.format()) + ": " + r.text());
	std::sort(texts.begin(), texts.end());
	EXPECT_EQ(texts, (std::vector<std::string>{"Code128: ABCDEF", "QRCode: NEXT TO IT"}));
}

// Symbols with modules of 1.6 pixels turned off the pixel grid, as a camera sees them (each pixel the average of
// the area it covers): the finder patterns lose their proportions; the QR Code and the Data Matrix symbol are read
// only from the image enlarged twice.
TEST(ReadBarcodeTest, SmallTurnedMatrixSymbolsAreReadFromTheEnlargedImage)
{
	constexpr int SUB = 4; // drawn at four times the size, then each 4 x 4 block averaged
	for (auto format : {BarcodeFormat::QRCode, BarcodeFormat::Aztec, BarcodeFormat::DataMatrix}) {
		const std::string text = "SMALL 0123456789";
		const auto modules = MultiFormatWriter(format).setMargin(0).encode(text, 0, 0);
		const Canvas fine = Symbra::Testing::Picture(modules, 1.6 * SUB, 37, 12 * SUB);
		Canvas img(fine.width / SUB, fine.height / SUB);
		for (int y = 0; y < img.height; ++y)
			for (int x = 0; x < img.width; ++x) {
				int sum = 0;
				for (int i = 0; i < SUB * SUB; ++i) sum += fine.at(SUB * x + i % SUB, SUB * y + i / SUB);
				img.at(x, y) = static_cast<uint8_t>(sum / (SUB * SUB));
			}
		const auto res = ReadBarcodes(img.view(), ReaderOptions().setEnabledFormats(format));
		if (res.size() != 1) {
			ADD_FAILURE() << ToString(format) << ": " << res.size() << " results";
			continue;
		}
		EXPECT_EQ(res[0].text(), text);
		// the corners in the image's pixels, around its centre
		PointI sum;
		for (const auto& p : res[0].position()) {
			EXPECT_TRUE(p.x >= 0 && p.x < img.width && p.y >= 0 && p.y < img.height) << ToString(format);
			sum += p;
		}
		EXPECT_NEAR(sum.x / 4, img.width / 2, 3) << ToString(format);
		EXPECT_NEAR(sum.y / 4, img.height / 2, 3) << ToString(format);
	}
}
