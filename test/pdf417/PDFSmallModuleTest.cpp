// Small PDF417 symbols in large label-like pictures: modules of 1.5 to 2.2 pixels, bars widened by print gain,
// a slight turn, Gaussian blur, noise and clutter around them, as in photos of shipping labels. At such sizes
// the binarizer merges the thin bars, and the symbol is only read on a magnified copy of its area.

#include "BitMatrix.h"
#include "Canvas.h"
#include "ReadBarcode.h"

#include "PDFTestSymbol.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

using namespace Symbra;
using namespace Symbra::Pdf417::Testing;
using namespace Symbra::Testing;

namespace {

struct PhotoCase {
	double module;  // pixels per module
	int rowHeight;  // modules per row
	double degrees; // turn, clockwise
	double gain;    // bars widened by this fraction of a module
	double sigma;   // Gaussian blur
	int columns;
	int ecLevel;
};

/// Draws `modules` (one per cell) into `img` at `module` pixels per cell, turned by `degrees` about its centre
/// placed at (cx, cy); each pixel takes the share of black over 4 x 4 samples, bars widened by `gain` modules.
void DrawSoft(Canvas& img, const BitMatrix& modules, double cx, double cy, double module, double degrees, double gain)
{
	const double a = degrees * M_PI / 180, c = std::cos(a), s = std::sin(a);
	const double hw = modules.width() / 2.0, hh = modules.height() / 2.0;
	const int reach = static_cast<int>(std::hypot(hw, hh) * module) + 2;
	auto black = [&](double mx, double my) {
		const int y = static_cast<int>(std::floor(my));
		if (y < 0 || y >= modules.height()) return false;
		for (double dx : {-gain / 2, gain / 2}) {
			const int x = static_cast<int>(std::floor(mx + dx));
			if (x >= 0 && x < modules.width() && modules.get(x, y)) return true;
		}
		return false;
	};
	for (int y = std::max(0, static_cast<int>(cy) - reach); y < std::min(img.height, static_cast<int>(cy) + reach); ++y)
		for (int x = std::max(0, static_cast<int>(cx) - reach); x < std::min(img.width, static_cast<int>(cx) + reach);
			 ++x) {
			int n = 0;
			for (int j = 0; j < 4; ++j)
				for (int i = 0; i < 4; ++i) {
					const double px = x + (i + 0.5) / 4 - cx, py = y + (j + 0.5) / 4 - cy;
					// Back into the module grid: turn by -degrees, then scale.
					const double mx = (c * px + s * py) / module + hw, my = (-s * px + c * py) / module + hh;
					n += black(mx, my);
				}
			if (n) img.at(x, y) = static_cast<uint8_t>(img.at(x, y) * (16 - n) / 16);
		}
}

void GaussianBlur(Canvas& img, double sigma)
{
	const int r = static_cast<int>(std::ceil(3 * sigma));
	std::vector<double> k(2 * r + 1);
	double sum = 0;
	for (int i = -r; i <= r; ++i) sum += k[i + r] = std::exp(-i * i / (2 * sigma * sigma));
	for (auto& v : k) v /= sum;
	Canvas tmp = img;
	for (int pass = 0; pass < 2; ++pass) {
		const Canvas& src = pass ? tmp : img;
		Canvas& dst = pass ? img : tmp;
		for (int y = 0; y < img.height; ++y)
			for (int x = 0; x < img.width; ++x) {
				double v = 0;
				for (int i = -r; i <= r; ++i) {
					const int sx = pass ? x : std::clamp(x + i, 0, img.width - 1);
					const int sy = pass ? std::clamp(y + i, 0, img.height - 1) : y;
					v += k[i + r] * src.at(sx, sy);
				}
				dst.at(x, y) = static_cast<uint8_t>(std::lround(v));
			}
	}
}

/// A 1600 x 1000 grey label with strokes of text around the symbol, bars of another symbol beside it, lower
/// contrast than paper and print, blur and noise.
Canvas LabelPicture(const Symbol& sym, const PhotoCase& pc, std::mt19937& rng)
{
	Canvas img(1600, 1000, 235);
	std::uniform_int_distribution<int> xs(0, 1590), ys(0, 990), len(2, 9);
	for (int i = 0; i < 3000; ++i) { // glyph strokes, kept out of the symbol's area
		const int x = xs(rng), y = ys(rng);
		if (x > 400 && x < 1300 && y > 300 && y < 700) continue;
		const bool vertical = i % 2;
		for (int t = 0; t < len(rng) * 2; ++t)
			for (int w = 0; w < 2; ++w) {
				const int px = std::min(1599, x + (vertical ? w : t)), py = std::min(999, y + (vertical ? t : w));
				img.at(px, py) = 30;
			}
	}
	for (int b = 0; b < 40; ++b) // bars of a linear symbol above
		for (int y = 200; y < 270; ++y)
			for (int x = 500 + b * 14; x < 500 + b * 14 + 2 + (b % 4) * 2; ++x) img.at(x, y) = 20;
	DrawSoft(img, Render(sym, 1, pc.rowHeight, 0), 800, 500, pc.module, pc.degrees, pc.gain);
	GaussianBlur(img, pc.sigma);
	std::normal_distribution<double> noise(0, 3);
	for (auto& p : img.pixels) p = static_cast<uint8_t>(std::clamp(20 + p * 0.75 + noise(rng), 0.0, 255.0));
	return img;
}

/// Text compaction codewords of `n` letters (n even), and their text.
std::vector<int> Letters(int n)
{
	std::vector<int> data;
	for (int i = 0; i < n; i += 2) data.push_back((i * 7 % 26) * 30 + (i + 1) * 7 % 26);
	return data;
}

std::string LettersText(int n)
{
	std::string s;
	for (int i = 0; i < n; ++i) s += static_cast<char>('A' + i * 7 % 26);
	return s;
}

} // namespace

TEST(PDFSmallModuleTest, SymbolsInLabelPictures)
{
	const PhotoCase cases[] = {
		{1.5, 4, 0.5, 0.2, 0.6, 8, 2},  {1.5, 3, 2.5, 0.25, 0.6, 10, 4}, {1.6, 4, -1.5, 0.2, 0.7, 6, 3},
		{1.7, 3, 1.0, 0.3, 0.8, 8, 3},  {1.7, 4, -3.5, 0.2, 0.7, 10, 5}, {2.0, 3, 3.0, 0.35, 0.8, 6, 2},
		{2.2, 3, -2.0, 0.3, 0.8, 5, 4},
	};
	std::mt19937 rng(17);
	for (const auto& pc : cases) {
		SCOPED_TRACE("module " + std::to_string(pc.module) + " row " + std::to_string(pc.rowHeight) + " turn " +
					 std::to_string(pc.degrees) + " blur " + std::to_string(pc.sigma));
		const int letters = pc.columns * 10;
		const Symbol sym = MakeSymbol(Letters(letters), pc.columns, pc.ecLevel);
		const Canvas img = LabelPicture(sym, pc, rng);
		const auto results = ReadBarcodes(img.view(), ReaderOptions().setEnabledFormats(BarcodeFormat::PDF417));
		ASSERT_EQ(results.size(), 1u);
		EXPECT_EQ(results[0].text(), LettersText(letters));
		// The position lies around the symbol's centre, in image pixels.
		const auto& q = results[0].position();
		EXPECT_LT(std::min({q[0].x, q[3].x}), 800);
		EXPECT_GT(std::max({q[1].x, q[2].x}), 800);
		EXPECT_LT(std::min({q[0].y, q[1].y}), 500);
		EXPECT_GT(std::max({q[2].y, q[3].y}), 500);
	}
}
