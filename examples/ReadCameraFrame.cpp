// Reads a barcode straight from a camera frame in NV21 (YUV 4:2:0) layout, as Android cameras and many
// V4L2 devices deliver it: a full-resolution luminance (Y) plane followed by interleaved V/U samples at
// half resolution. Symbra only needs the Y plane, and an ImageView on it reads the frame in place: no
// copy, no colour conversion.
//
// Usage: ReadCameraFrame FRAME.nv21 WIDTH HEIGHT [ROW_STRIDE]
//        ReadCameraFrame            (synthesises a 640 x 480 frame with a QR Code and a row stride of 704)

#include <Symbra/Symbra.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <vector>

namespace {

// Stands in for a camera: an NV21 frame whose Y plane shows a QR Code (dark on a light, slightly uneven
// background), rows padded to `rowStride` bytes as camera buffers often are.
std::vector<uint8_t> SyntheticFrame(int width, int height, int rowStride)
{
	std::vector<uint8_t> frame(static_cast<size_t>(rowStride) * height + static_cast<size_t>(rowStride) * height / 2);
	for (int y = 0; y < height; ++y)
		for (int x = 0; x < width; ++x)
			frame[static_cast<size_t>(y) * rowStride + x] = static_cast<uint8_t>(190 + (x + y) % 40);
	std::fill(frame.begin() + static_cast<ptrdiff_t>(rowStride) * height, frame.end(), 128); // grey chroma

	// One module per element; drawn at 6 pixels per module from (200, 120).
	auto qr = Symbra::MultiFormatWriter(Symbra::BarcodeFormat::QRCode).encode(std::string("NV21 frame, Y plane"), 0, 0);
	for (int y = 0; y < qr.height() * 6; ++y)
		for (int x = 0; x < qr.width() * 6; ++x)
			if (qr.get(x / 6, y / 6)) frame[static_cast<size_t>(120 + y) * rowStride + 200 + x] = 30;
	return frame;
}

} // namespace

int main(int argc, char* argv[])
{
	int width = 640, height = 480, rowStride = 704;
	std::vector<uint8_t> frame;
	if (argc >= 4) {
		width = std::atoi(argv[2]);
		height = std::atoi(argv[3]);
		rowStride = argc >= 5 ? std::atoi(argv[4]) : width;
		std::ifstream in(argv[1], std::ios::binary);
		frame.assign(std::istreambuf_iterator<char>(in), {});
		if (width < 1 || height < 1 || rowStride < width ||
			frame.size() < static_cast<size_t>(rowStride) * (height - 1) + width) {
			std::cerr << argv[1] << ": not an NV21 frame of " << width << " x " << height << "\n";
			return 2;
		}
	} else {
		frame = SyntheticFrame(width, height, rowStride);
	}

	// The Y plane: `height` rows of `width` bytes, `rowStride` bytes apart, at the start of the frame.
	Symbra::ImageView luminance(frame.data(), width, height, Symbra::ImageFormat::Lum, rowStride);

	// A live preview needs speed more than thoroughness: one symbol, no second pass for inverted symbols.
	auto options = Symbra::ReaderOptions()
					   .setEnabledFormats(Symbra::BarcodeFormat::QRCode | Symbra::BarcodeFormat::DataMatrix)
					   .setScanInverted(false)
					   .setMaxSymbols(1);
	auto results = Symbra::ReadBarcodes(luminance, options);
	for (const auto& r : results) {
		const auto& tl = r.position().topLeft();
		std::cout << Symbra::ToString(r.format()) << ": " << r.text() << " at " << tl.x << "," << tl.y << "\n";
	}
	if (results.empty()) std::cout << "no symbol found\n";
	return results.empty() ? 1 : 0;
}
