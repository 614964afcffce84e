/*
 * Turns a film code into module tracks, renders the tracks as a grey strip and passes the image
 * through JPEG or into a file. The bits from DXDataBits go through DXDataTrack and, together with
 * a DXClockTrack of the same form, into RenderDXFilmEdge. That function samples the skewed strip,
 * then blurs it, then applies the quarter turns. JpegRoundTrip and the JPEG branch of WriteImage
 * share one in-memory encoder.
 */
#include "DXFilmEdgeImage.h"

#include "ImageLoader.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include <jpeglib.h>
#include <png.h>

namespace Symbra::Testing {

std::vector<bool> DXDataBits(const DXCode& code)
{
	const bool fn = code.frame >= 0;
	std::vector<bool> bits;
	// Writes the most significant bit first and keeps just the low `count` bits, so a frame of 64
	// would come out as 0 in its 6 bits.
	auto append = [&bits](int value, int count) {
		for (int i = count - 1; i >= 0; --i) bits.push_back((value >> i) & 1);
	};
	append(0, 1);
	append(code.product, 7);
	append(0, 1);
	append(code.generation, 4);
	if (fn) {
		append(code.frame, 6);
		append(code.halfFrame, 1);
		append(0, 1);
	}
	// Parity covers the bits appended so far, so it must follow all the data fields. Product 1
	// with generation 0 and no frame has one set bit, so parity is 1 and the total becomes two.
	bits.push_back(std::count(bits.begin(), bits.end(), true) % 2 == 1);
	append(0, 1);
	return bits;
}

std::string DXText(const DXCode& code)
{
	std::string text = std::to_string(code.product) + "-" + std::to_string(code.generation);
	// The half-frame mark appears only along with a frame number, matching DXDataBits, which drops
	// the flag in the short form.
	if (code.frame >= 0) text += "/" + std::to_string(code.frame) + (code.halfFrame ? "A" : "");
	return text;
}

std::vector<bool> DXDataTrack(const std::vector<bool>& bits)
{
	std::vector<bool> modules = {true, false, true, false, true};
	modules.insert(modules.end(), bits.begin(), bits.end());
	modules.insert(modules.end(), {true, false, true});
	return modules;
}

std::vector<bool> DXClockTrack(bool withFrameNumber)
{
	std::vector<bool> modules(5, true);
	// The alternation starts and ends with a space because both counts are odd, which keeps it
	// apart from the solid bars: 5 + 23 + 3 = 31 modules, or 5 + 15 + 3 = 23.
	for (int i = 0; i < (withFrameNumber ? 23 : 15); ++i) modules.push_back(i % 2 == 1);
	modules.insert(modules.end(), 3, true);
	return modules;
}

namespace {

void BoxBlur(GrayImage& img, int radius)
{
	if (radius <= 0) return;
	std::vector<uint8_t> tmp(img.pixels.size());
	auto pass = [&](const std::vector<uint8_t>& src, std::vector<uint8_t>& dst, bool horizontal) {
		const int outer = horizontal ? img.height : img.width, inner = horizontal ? img.width : img.height;
		for (int o = 0; o < outer; ++o)
			for (int i = 0; i < inner; ++i) {
				int sum = 0, n = 0;
				// The window shrinks at the borders and n counts what is left, so edges do not
				// darken: with radius 2 the first pixel averages three values.
				for (int k = std::max(0, i - radius); k <= std::min(inner - 1, i + radius); ++k, ++n)
					sum += src[horizontal ? size_t(o) * img.width + k : size_t(k) * img.width + o];
				dst[horizontal ? size_t(o) * img.width + i : size_t(i) * img.width + o] = uint8_t(sum / n);
			}
	};
	// two rounds of a horizontal and a vertical pass come close to a Gaussian
	for (int round = 0; round < 2; ++round) {
		// Each pass needs separate source and target buffers. The vertical one writes back into
		// img, so the result ends up there after every round.
		pass(img.pixels, tmp, true);
		pass(tmp, img.pixels, false);
	}
}

GrayImage QuarterTurn(const GrayImage& img)
{
	GrayImage out;
	out.width = img.height;
	out.height = img.width;
	out.pixels.resize(img.pixels.size());
	// counter-clockwise: the old right column becomes the new top row
	for (int y = 0; y < out.height; ++y)
		for (int x = 0; x < out.width; ++x)
			out.pixels[size_t(y) * out.width + x] = img.pixels[size_t(x) * img.width + (img.width - 1 - y)];
	return out;
}

std::vector<uint8_t> EncodeJpeg(const GrayImage& img, int quality)
{
	jpeg_compress_struct cinfo;
	jpeg_error_mgr err;
	// The error manager has to be in place before jpeg_create_compress, which may already report
	// through it. The standard one ends the process on a fatal error instead of returning.
	cinfo.err = jpeg_std_error(&err);
	jpeg_create_compress(&cinfo);
	unsigned char* buffer = nullptr;
	unsigned long size = 0;
	// With a null buffer the library allocates the output itself. Pointer and size are final only
	// after jpeg_finish_compress, and the memory is released with free once copied.
	jpeg_mem_dest(&cinfo, &buffer, &size);
	cinfo.image_width = img.width;
	cinfo.image_height = img.height;
	cinfo.input_components = 1;
	cinfo.in_color_space = JCS_GRAYSCALE;
	// The defaults depend on in_color_space, so that is set first, and the quality afterwards so
	// that it is not overwritten.
	jpeg_set_defaults(&cinfo);
	jpeg_set_quality(&cinfo, quality, TRUE);
	jpeg_start_compress(&cinfo, TRUE);
	while (cinfo.next_scanline < cinfo.image_height) {
		JSAMPROW row = const_cast<uint8_t*>(img.pixels.data() + size_t(cinfo.next_scanline) * img.width);
		jpeg_write_scanlines(&cinfo, &row, 1);
	}
	jpeg_finish_compress(&cinfo);
	jpeg_destroy_compress(&cinfo);
	std::vector<uint8_t> data(buffer, buffer + size);
	std::free(buffer);
	return data;
}

} // namespace

GrayImage RenderDXFilmEdge(const std::vector<bool>& clockTrack, const std::vector<bool>& dataTrack,
						   const DXStyle& style)
{
	const int m = style.module;
	// Both tracks start at the same left edge, and a shorter one leaves film base at its end. With
	// the default style, 31 modules give (31 + 20) * 4 = 204 pixels of width.
	const int length = static_cast<int>(std::max(clockTrack.size(), dataTrack.size()));
	GrayImage img;
	img.width = (length + 2 * style.quiet) * m;
	img.height = (2 * style.trackHeight + 2 * style.margin) * m;
	img.pixels.resize(size_t(img.width) * img.height);

	const std::vector<bool>* tracks[2] = {&clockTrack, &dataTrack};
	if (!style.clockAbove) std::swap(tracks[0], tracks[1]);
	auto isMark = [&](double u, double v) {
		// floor matters for skewed samples left of the image: with quiet 0, a plain cast would
		// turn -0.3 into column 0 and smear the first bar outwards.
		const int col = int(std::floor(u / m)) - style.quiet;
		const int row = int(std::floor(v / m)) - style.margin;
		if (col < 0 || row < 0 || row >= 2 * style.trackHeight) return false;
		const auto& track = *tracks[row / style.trackHeight];
		return col < std::ssize(track) && track[col];
	};

	// Each pixel is the mean of 4 × 4 samples of the strip, turned by the skew angle about the centre.
	const double a = style.skewDegrees * M_PI / 180, c = std::cos(a), s = std::sin(a);
	const double cx = img.width / 2.0, cy = img.height / 2.0;
	const int ink = style.inverted ? 225 : 0, base = style.inverted ? 45 : 255;
	constexpr int S = 4;
	for (int y = 0; y < img.height; ++y)
		for (int x = 0; x < img.width; ++x) {
			int marks = 0;
			for (int j = 0; j < S; ++j)
				for (int i = 0; i < S; ++i) {
					// The sample is turned back into the upright strip, so a positive skew turns
					// the strip clockwise on screen. The image size does not grow with the skew.
					const double dx = x + (i + 0.5) / S - cx, dy = y + (j + 0.5) / S - cy;
					marks += isMark(cx + c * dx + s * dy, cy - s * dx + c * dy);
				}
			// For example, 4 marks among the 16 samples give 255 * 12 / 16 = 191 with dark ink on
			// a white base.
			img.pixels[size_t(y) * img.width + x] = uint8_t((base * (S * S - marks) + ink * marks) / (S * S));
		}

	BoxBlur(img, style.blurRadius);
	// The double modulo brings negative counts into 0..3, so -1 means three counter-clockwise
	// turns.
	for (int t = 0; t < ((style.quarterTurns % 4) + 4) % 4; ++t) img = QuarterTurn(img);
	return img;
}

GrayImage JpegRoundTrip(const GrayImage& image, int quality)
{
	Support::LoadedImage loaded;
	std::string error;
	if (!Support::DecodeImage(EncodeJpeg(image, quality), loaded, error) || loaded.channels != 1)
		throw std::runtime_error("JPEG round trip failed: " + error);
	return {std::move(loaded.pixels), loaded.width, loaded.height};
}

bool WriteImage(const GrayImage& image, const std::string& path, int quality)
{
	if (path.size() > 4 && path.substr(path.size() - 4) == ".jpg") {
		const auto data = EncodeJpeg(image, quality);
		FILE* f = std::fopen(path.c_str(), "wb");
		if (!f) return false;
		const bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
		// fclose comes first in the condition so that the file is closed even after a short write,
		// and its own result counts because buffered data may fail to reach the disk only then.
		return std::fclose(f) == 0 && ok;
	}
	png_image png{};
	png.version = PNG_IMAGE_VERSION;
	png.width = image.width;
	png.height = image.height;
	png.format = PNG_FORMAT_GRAY;
	// The zero row stride tells libpng that the rows are packed without padding, as GrayImage
	// stores them.
	return png_image_write_to_file(&png, path.c_str(), 0, image.pixels.data(), 0, nullptr) != 0;
}

} // namespace Symbra::Testing
