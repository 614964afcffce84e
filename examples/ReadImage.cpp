// Reads the barcodes in image files and prints one line per symbol:
//   FILE: FORMAT: TEXT  (corners, orientation)
// Usage: ReadImage [--formats LIST] IMAGE.png...
// Exit status: 0 when every image held a symbol, 1 otherwise, 2 for errors.

#include "PngFile.h"

#include <Symbra/Symbra.h>

#include <cstring>
#include <exception>
#include <iostream>

int main(int argc, char* argv[])
{
	Symbra::ReaderOptions options; // defaults: every format, rotated and inverted symbols, downscaling
	int first = 1;
	if (argc > 2 && std::strcmp(argv[1], "--formats") == 0) {
		try {
			options.setEnabledFormats(Symbra::BarcodeFormatsFromString(argv[2])); // e.g. "QRCode,EAN-13"
		} catch (const std::invalid_argument& e) {
			std::cerr << e.what() << "\n";
			return 2;
		}
		first = 3;
	}
	if (first >= argc) {
		std::cerr << "Usage: " << argv[0] << " [--formats LIST] IMAGE.png...\n";
		return 2;
	}

	int missed = 0;
	for (int i = first; i < argc; ++i) {
		try {
			Example::GrayImage img = Example::LoadPng(argv[i]);
			// The view borrows the pixels; they must stay alive during the read.
			Symbra::ImageView view(img.pixels.data(), img.width, img.height, Symbra::ImageFormat::Lum);
			auto results = Symbra::ReadBarcodes(view, options);
			if (results.empty()) {
				std::cout << argv[i] << ": no symbol found\n";
				++missed;
			}
			for (const Symbra::Result& r : results) {
				const auto& p = r.position();
				std::cout << argv[i] << ": " << Symbra::ToString(r.format()) << ": " << r.text() << "  ("
						  << p.topLeft().x << "," << p.topLeft().y << " " << p.topRight().x << "," << p.topRight().y
						  << " " << p.bottomRight().x << "," << p.bottomRight().y << " " << p.bottomLeft().x << ","
						  << p.bottomLeft().y << ", " << r.orientation() << " deg)\n";
			}
		} catch (const std::exception& e) { // unreadable file, or an image Symbra refuses (e.g. too large)
			std::cerr << e.what() << "\n";
			return 2;
		}
	}
	return missed ? 1 : 0;
}
