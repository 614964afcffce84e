// Creates a synthetic image (a QR Code and a Code 128-like bar pattern on a soft gradient) of the given size
// and pixel format and, unless told to only create it, reads it once with default options. Run under
// `/usr/bin/time -v` by bench/memory_peak.sh to find what one read adds to the peak memory.
//
// Usage: symbra_memory_peak create|read lum|rgb MEGAPIXELS

#include "BitMatrix.h"
#include "ReadBarcode.h"
#include "qrcode/QREncoder.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace Symbra;

int main(int argc, char** argv)
{
	if (argc != 4) {
		std::fprintf(stderr, "usage: %s create|read lum|rgb MEGAPIXELS\n", argv[0]);
		return 2;
	}
	const bool read = std::strcmp(argv[1], "read") == 0;
	const bool rgb = std::strcmp(argv[2], "rgb") == 0;
	const double mp = std::atof(argv[3]);
	// 3:2 aspect ratio
	const int height = static_cast<int>(std::sqrt(mp * 1e6 / 1.5));
	const int width = static_cast<int>(mp * 1e6 / height);
	const int channels = rgb ? 3 : 1;

	std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * channels);
	auto put = [&](int x, int y, uint8_t v) {
		uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * channels];
		for (int c = 0; c < channels; ++c) p[c] = v;
	};
	for (int y = 0; y < height; ++y)
		for (int x = 0; x < width; ++x) put(x, y, static_cast<uint8_t>(160 + (x + y) * 64 / (width + height)));

	// A QR symbol of 25 modules at 40 pixels per module, left of the centre.
	auto qr =
		QRCode::Encode(L"Symbra memory peak", QRCode::ErrorCorrectionLevel::Medium, CharacterSet::Unknown, 0, false);
	const int scale = 40, x0 = width / 4, y0 = height / 3;
	for (int y = 0; y < qr.modules.height() * scale; ++y)
		for (int x = 0; x < qr.modules.width() * scale; ++x)
			if (qr.modules.get(x / scale, y / scale)) put(x0 + x, y0 + y, 20);
	// Irregular bars right of the centre.
	for (int x = 0; x < 600; ++x)
		if ((x / 12 * 7 + x / 36) % 3 == 0)
			for (int y = y0; y < y0 + 400; ++y) put(width / 2 + 200 + x, y, 20);

	size_t found = 0;
	if (read) {
		const ImageView view(pixels.data(), width, height, rgb ? ImageFormat::RGB : ImageFormat::Lum);
		found = ReadBarcodes(view).size();
	}
	std::printf("%s %dx%d %s buffer %zu bytes, %zu symbols\n", read ? "read" : "create", width, height,
				rgb ? "RGB" : "Lum", pixels.size(), found);
	return 0;
}
