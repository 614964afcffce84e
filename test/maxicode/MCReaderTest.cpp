#include "maxicode/MCReader.h"

#include "BinaryBitmap.h"
#include "Canvas.h"
#include "ImageView.h"
#include "MCTestSymbol.h"
#include "ReadBarcode.h"

#include <gtest/gtest.h>

#include <cstdint>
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
