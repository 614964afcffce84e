#include "maxicode/MCReader.h"

#include "BinaryBitmap.h"
#include "Canvas.h"
#include "ImageLoader.h"
#include "ImageView.h"
#include "MCTestSymbol.h"
#include "MultiFormatWriter.h"
#include "ReadBarcode.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

using namespace Symbra;
using namespace Symbra::MaxiCode;
using namespace Symbra::MaxiCode::Testing;
using Symbra::Testing::Canvas;

namespace {

Canvas Rendered(const BitMatrix& grid, int size, int quiet)
{
	Canvas img;
	img.pixels = Render(grid, size, quiet, img.width, img.height);
	return img;
}

std::vector<Result> Read(const Canvas& img)
{
	return ReadBarcodes(img.view(), ReaderOptions().setEnabledFormats(BarcodeFormat::MaxiCode));
}

} // namespace

TEST(MCReaderTest, ReadsAPureSymbol)
{
	const auto img = Rendered(Symbol(Message(4, "PURE SYMBOL 42")), 6, 20);
	auto res = Read(img);
	ASSERT_EQ(res.size(), 1u);
	const auto& r = res[0];
	EXPECT_EQ(r.format(), BarcodeFormat::MaxiCode);
	EXPECT_EQ(r.text(), "PURE SYMBOL 42");
	EXPECT_EQ(r.symbologyIdentifier(), "]U0");
	EXPECT_EQ(r.ecLevel(), "4");
	// The position is the symbol's bounding box.
	EXPECT_EQ(r.position().topLeft(), PointI(20, 20));
	EXPECT_EQ(r.position().bottomRight(), PointI(20 + 30 * 6 - 1, 20 + 33 * 6 - 1));

	// The same through the single-symbol entry and with the pure-symbol option.
	EXPECT_EQ(ReadBarcode(img.view()).text(), "PURE SYMBOL 42");
	EXPECT_EQ(ReadBarcode(img.view(), ReaderOptions().setPureSymbol(true)).text(), "PURE SYMBOL 42");
}

TEST(MCReaderTest, SymbolAtTheImageBorder)
{
	// No quiet zone: the last column of odd rows lies right of the image and reads as white.
	for (int size : {3, 4, 7}) {
		auto res = Read(Rendered(Symbol(Message(6, "EDGE")), size, 0));
		ASSERT_EQ(res.size(), 1u) << size;
		EXPECT_EQ(res[0].text(), "EDGE");
		EXPECT_TRUE(res[0].readerProgramming());
	}
}

TEST(MCReaderTest, SpecksInTheQuietZone)
{
	// Stray black pixels around the symbol spoil its bounding box; the symbol is found around its bullseye.
	auto img = Rendered(Symbol(Message(4, "SPECKLED BACKGROUND")), 5, 40);
	uint32_t seed = 7;
	auto rnd = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
	for (int y = 0; y < img.height; ++y)
		for (int x = 0; x < img.width; ++x) {
			const bool outside = x < 37 || y < 37 || x >= img.width - 37 || y >= img.height - 37;
			if (outside && rnd() % 23 == 0) img.at(x, y) = 0;
		}
	for (int y = 0; y < 12; ++y)
		for (int x = 0; x < 12; ++x) img.at(x + 4, y + 4) = 0; // a blot in a corner
	auto res = Read(img);
	ASSERT_EQ(res.size(), 1u);
	EXPECT_EQ(res[0].text(), "SPECKLED BACKGROUND");
	EXPECT_NEAR(res[0].position().topLeft().x, 40, 1);
	EXPECT_NEAR(res[0].position().topLeft().y, 40, 1);
}

TEST(MCReaderTest, NothingWithoutASymbol)
{
	std::vector<Canvas> images;
	// blank, black, a few pixels, a box too small, noise, a lone bullseye
	images.emplace_back(100, 80, 255);
	images.emplace_back(100, 80, 0);
	images.emplace_back(1, 1, 0);
	Canvas small(60, 60);
	for (int y = 10; y < 38; ++y)
		for (int x = 10; x < 50; x += 2) small.at(x, y) = 0;
	images.push_back(small);
	Canvas noise(200, 200);
	uint32_t seed = 99;
	for (auto& p : noise.pixels) p = static_cast<uint8_t>((seed = seed * 1103515245u + 12345u) >> 24);
	images.push_back(noise);
	images.push_back(Rendered(BitMatrix(MATRIX_WIDTH, MATRIX_HEIGHT), 6, 10));
	for (const auto& img : images) EXPECT_TRUE(Read(img).empty());
}

TEST(MCReaderTest, CorruptedSymbolIsNotReported)
{
	// Damage beyond the error correction: nothing, not even with invalid results kept.
	auto grid = Symbol(Message(4, "DAMAGED"));
	for (int y = 0; y < MATRIX_HEIGHT; y += 2) grid.flip(y % MATRIX_WIDTH, y);
	for (int x = 0; x < MATRIX_WIDTH; ++x) grid.flip(x, 4);
	const auto img = Rendered(grid, 4, 10);
	EXPECT_TRUE(Read(img).empty());
	EXPECT_TRUE(
		ReadBarcodes(img.view(), ReaderOptions().setEnabledFormats(BarcodeFormat::MaxiCode).setKeepInvalid(true))
			.empty());
}

namespace {

// A turned, slanted symbol on a canvas of `width` x `height` with the bullseye at its centre.
Canvas Turned(const BitMatrix& grid, HexView& view, int width, int height)
{
	view.cx = width / 2.0 + 0.3;
	view.cy = height / 2.0 - 0.2;
	return RenderHexagonal(grid, view, width, height);
}

// The largest distance between corresponding corners.
double CornerError(const CornerQuad& found, const QuadrilateralF& expected)
{
	double err = 0;
	for (int i = 0; i < 4; ++i) err = std::max(err, distance(PointF(found[i]), expected[i]));
	return err;
}

} // namespace

TEST(MCReaderTest, ReadsTurnedAndSlantedSymbols)
{
	struct Case {
		double degrees, size, slant;
		bool soft; // blurred and noisy
	};
	const Case cases[] = {{5, 4, 1, false},     {17, 5, 1.15, true},   {33, 3, 1, false},     {45, 4, 1.2, true},
						  {71, 6, 0.85, false}, {137, 3.5, 1.1, true}, {200, 5, 1.25, false}, {311, 4, 0.9, true},
						  {90, 4, 1, false},    {180, 4.5, 1, true}};
	std::mt19937 rng(11);
	for (const auto& c : cases) {
		const std::string text = "TURNED " + std::to_string(static_cast<int>(c.degrees)) + " DEGREES";
		HexView view{c.size, c.degrees, c.slant};
		const int side = static_cast<int>(std::lround(50 * c.size));
		auto img = Turned(Symbol(Message(4, text)), view, side, side);
		if (c.soft) {
			img.blur();
			img.addNoise(rng, 8);
		}
		auto res = Read(img);
		ASSERT_EQ(res.size(), 1u) << c.degrees;
		EXPECT_EQ(res[0].text(), text);
		// The corners are the turned symbol's own, in the upright symbol's order.
		EXPECT_LT(CornerError(res[0].position(), view.corners()), 1.5 * c.size) << c.degrees;
	}
}

TEST(MCReaderTest, ReadsSymbolsUnderCameraDistortions)
{
	// Distortions of photos that the binarized image does not survive: the rings and modules are found and
	// sampled from the grey image.
	enum Kind { Defocus, Glare, Cylinder };
	struct Case {
		Kind kind;
		double degrees, size;
		double amount; // blur sigma (module widths), glare peak, cylinder radius (symbol widths)
		double offset; // glare centre from the bullseye, axis of the cylinder left of the symbol (module widths)
		uint8_t background = 255; // beyond the cylinder's rims
	};
	const Case cases[] = {
		{Defocus, 23, 6, 0.5, 0},
		{Defocus, 250, 7, 0.55, 0},
		{Defocus, 0, 6, 0.5, 0},
		{Glare, 0, 6, 0.85, 1.5},
		{Glare, 140, 7, 0.95, -1.5},
		{Cylinder, 0, 6, 1.1, 12},
		{Cylinder, 3, 6, 0.9, -14},
		{Cylinder, -4, 7, 1.3, 16},
		// close to a rim with a dark background beyond it, which must not draw the grid off the symbol
		{Cylinder, 0, 6, 1.0, 20, 60},
		{Cylinder, 0, 6, 0.9, 20, 60}, // the far side squeezed more than a cubic bend follows
	};
	std::mt19937 rng(5);
	int n = 0;
	for (const auto& c : cases) {
		const std::string text = "DISTORTED " + std::to_string(n++);
		SCOPED_TRACE(text);
		const auto grid = Symbol(Message(4, text));
		HexView view{c.size, c.degrees, 1};
		const int side = static_cast<int>(std::lround(52 * c.size));
		Canvas img;
		if (c.kind == Cylinder) {
			view.cx = side / 2.0, view.cy = side / 2.0;
			const double radius = c.amount * 30 * c.size;
			img = RenderOnCylinder(grid, view, side, side, view.cx - c.offset * c.size, radius, c.background);
		} else {
			img = Turned(grid, view, side, side);
		}
		if (c.kind == Defocus) GaussianBlur(img, c.amount * c.size);
		if (c.kind == Glare) {
			const double a = c.degrees * 3.14159265358979323846 / 180;
			AddGlare(img, view.cx + c.offset * c.size * std::cos(a), view.cy + c.offset * c.size * std::sin(a),
					 3 * c.size, c.amount);
		}
		if (c.kind != Defocus) GaussianBlur(img, 0.15 * c.size);
		img.addNoise(rng, 3);
		auto res = Read(img);
		EXPECT_EQ(res.size(), 1u);
		if (res.size() == 1) {
			EXPECT_EQ(res[0].text(), text);
		}
	}
}

TEST(MCReaderTest, TurnedSymbolPhotos)
{
	// Symbols written by zint, turned, slanted and pasted on a cluttered background, saved as JPEG.
	const std::pair<const char*, const char*> photos[] = {
		{"maxicode-turned33-slant.jpg", "Turned 33 degrees, seen at a slant"},
		{"maxicode-turned137-blur.jpg", "Parcel label 137: blurred and noisy"},
		{"maxicode-turned311-small.jpg", "Small modules, turned 311"},
	};
	for (const auto& [file, text] : photos) {
		Symbra::Support::LoadedImage img;
		std::string error;
		ASSERT_TRUE(
			Symbra::Support::LoadImage(std::string(Symbra::Test::SamplesDir()) + "/../maxicode/" + file, img, error))
			<< file << ": " << error;
		const ImageView view(img.pixels.data(), img.width, img.height,
							 img.channels == 1 ? ImageFormat::Lum : ImageFormat::RGB);
		auto res = ReadBarcodes(view, ReaderOptions().setEnabledFormats(BarcodeFormat::MaxiCode));
		ASSERT_EQ(res.size(), 1u) << file;
		EXPECT_EQ(res[0].text(), text) << file;
		EXPECT_EQ(res[0].format(), BarcodeFormat::MaxiCode);
	}
}

TEST(MCReaderTest, TurnedSymbolCornersStayInTheImage)
{
	// Turned by 45 degrees on a canvas that cuts off the symbol's corners (and the few modules there, which the
	// error correction restores): the corners found are clamped to the image.
	const std::string text = "CORNERS CUT OFF";
	HexView view{5, 45, 1};
	const int side = 5 * 37;
	auto res = Read(Turned(Symbol(Message(4, text)), view, side, side));
	ASSERT_EQ(res.size(), 1u);
	EXPECT_EQ(res[0].text(), text);
	const auto expected = view.corners();
	for (int i = 0; i < 4; ++i) {
		const PointI p = res[0].position()[i];
		EXPECT_TRUE(p.x >= 0 && p.y >= 0 && p.x < side && p.y < side) << i;
		const PointF clamped(std::clamp(expected[i].x, 0.0, side - 1.0), std::clamp(expected[i].y, 0.0, side - 1.0));
		EXPECT_LT(distance(PointF(p), clamped), 8) << i;
	}
}

TEST(MCReaderTest, NothingFromTurnedLookalikes)
{
	std::vector<Canvas> images;
	// A QR code, turned.
	const auto qr = MultiFormatWriter(BarcodeFormat::QRCode).encode(std::string("NOT A MAXICODE"), 0, 0);
	images.push_back(Symbra::Testing::Picture(qr, 5, 30));
	// Rings and orientation modules, turned, with data damaged beyond repair.
	auto grid = Symbol(Message(4, "DAMAGED"));
	for (int y = 0; y < MATRIX_HEIGHT; ++y)
		for (int x = (y * 7) % 3; x < MATRIX_WIDTH; x += 3)
			if (MODULE_BIT_INDEX[y][x] >= 0) grid.flip(x, y);
	HexView view{4, 60, 1.1};
	images.push_back(Turned(grid, view, 200, 200));
	// Rings alone, turned and slanted.
	images.push_back(Turned(BitMatrix(MATRIX_WIDTH, MATRIX_HEIGHT), view, 200, 200));
	for (const auto& img : images)
		EXPECT_TRUE(
			ReadBarcodes(img.view(), ReaderOptions().setEnabledFormats(BarcodeFormat::MaxiCode).setKeepInvalid(true))
				.empty());
}
