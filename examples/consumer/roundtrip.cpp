// Writes a text as a QR Code, renders it into a gray image and reads it back: the smallest program that
// uses both halves of the library. Prints "QRCode: TEXT" and exits with 0 when the text came back unchanged.
// Usage: roundtrip [TEXT]

#include <Symbra/Symbra.h>

#include <cstdint>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

int main(int argc, char* argv[])
{
	const std::string text = argc > 1 ? argv[1] : "Hello from Symbra " + Symbra::Version();

	// At least 200 x 200 pixels: the symbol scaled by a whole factor, quiet zone included. UTF-8 with an ECI
	// designator, so that any text can be written and every reader knows how to decode it.
	Symbra::BitMatrix symbol;
	try {
		symbol = Symbra::MultiFormatWriter(Symbra::BarcodeFormat::QRCode)
					 .setEncoding(Symbra::CharacterSet::UTF8)
					 .encode(text, 200, 200);
	} catch (const std::invalid_argument& e) { // e.g. a text too long for the largest QR Code
		std::cerr << e.what() << "\n";
		return 2;
	}

	std::vector<uint8_t> pixels(static_cast<size_t>(symbol.width()) * symbol.height());
	for (int y = 0; y < symbol.height(); ++y)
		for (int x = 0; x < symbol.width(); ++x)
			pixels[static_cast<size_t>(y) * symbol.width() + x] = symbol.get(x, y) ? 0 : 255;

	Symbra::ImageView image(pixels.data(), symbol.width(), symbol.height(), Symbra::ImageFormat::Lum);
	Symbra::Result result = Symbra::ReadBarcode(image, Symbra::ReaderOptions().setPureSymbol(true));
	std::cout << Symbra::ToString(result.format()) << ": " << result.text() << "\n";
	return result.isValid() && result.text() == text ? 0 : 1;
}
