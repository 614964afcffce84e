// Writes one symbol of every format MultiFormatWriter supports, each as PNG and SVG, and prints what it
// wrote:  FORMAT: TEXT -> FILE.png (W x H px), FILE.svg
// Usage: WriteFormats [OUTPUT_DIR]   (default: the current directory)

#include "PngFile.h"

#include <Symbra/Symbra.h>

#include <cstdint>
#include <exception>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

struct Sample {
	Symbra::BarcodeFormat format;
	std::string text;
	int width, height; // requested size in pixels; 0 x 0: one pixel per module
};

// The symbol as 8-bit gray pixels (dark 0, light 255), `scale` pixels per element of the matrix.
std::vector<uint8_t> ToPixels(const Symbra::BitMatrix& m, int scale)
{
	std::vector<uint8_t> px(static_cast<size_t>(m.width()) * scale * m.height() * scale);
	const int w = m.width() * scale;
	for (int y = 0; y < m.height() * scale; ++y)
		for (int x = 0; x < w; ++x) px[static_cast<size_t>(y) * w + x] = m.get(x / scale, y / scale) ? 0 : 255;
	return px;
}

} // namespace

int main(int argc, char* argv[])
{
	const std::string dir = argc > 1 ? std::string(argv[1]) + "/" : "";
	using F = Symbra::BarcodeFormat;
	// Linear formats get a pixel size: the writer scales the modules by the largest whole factor that fits
	// and makes the bars as high as asked. The 2D formats are written one pixel per module and scaled here.
	const std::vector<Sample> samples = {
		{F::Aztec, "Aztec: Grüße", 0, 0},
		{F::Codabar, "A40156B", 240, 80},
		{F::Code39, "SYMBRA-39", 400, 80},
		{F::Code93, "Symbra 93", 400, 80},
		{F::Code128, "Symbra-128", 400, 80},
		{F::DataMatrix, "Data Matrix 2026", 0, 0},
		{F::EAN8, "9638507", 200, 80},        // check digit appended: 96385074
		{F::EAN13, "590123412345", 300, 100}, // check digit appended: 5901234123457
		{F::ITF, "00012345678905", 400, 80},
		{F::PDF417, "PDF417 from Symbra", 0, 0},
		{F::QRCode, "https://example.com/symbra", 0, 0},
		{F::UPCA, "03600029145", 300, 100}, // check digit appended: 036000291452
		{F::UPCE, "0123456", 200, 80},      // check digit appended: 01234565
	};

	for (const auto& s : samples) {
		const std::string name = Symbra::ToString(s.format);
		try {
			Symbra::BitMatrix symbol = Symbra::MultiFormatWriter(s.format).encode(s.text, s.width, s.height);
			const int scale = s.width ? 1 : 4; // 2D: 4 pixels per module
			auto pixels = ToPixels(symbol, scale);
			Example::SavePng(dir + name + ".png", pixels.data(), symbol.width() * scale, symbol.height() * scale);
			std::ofstream(dir + name + ".svg") << Symbra::ToSVG(symbol);
			std::cout << name << ": " << s.text << " -> " << name << ".png (" << symbol.width() * scale << " x "
					  << symbol.height() * scale << " px), " << name << ".svg\n";
		} catch (const std::exception& e) { // text the format cannot encode, unwritable file, ...
			std::cerr << name << ": " << e.what() << "\n";
			return 2;
		}
	}
	return 0;
}
