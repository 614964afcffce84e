#include "ImageIO.h"

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <stdexcept>

#include <jerror.h>
#include <jpeglib.h>
#include <png.h>

namespace Symbra::ImageIO {

namespace {

bool SizeAllowed(int64_t width, int64_t height, int64_t maxPixels)
{
	return width >= 1 && height >= 1 && width <= MAX_IMAGE_SIDE && height <= MAX_IMAGE_SIDE &&
		   width * height <= std::min(maxPixels, MAX_IMAGE_PIXELS);
}

bool CheckSize(int64_t width, int64_t height, int64_t maxPixels, std::string& error)
{
	if (width < 1 || height < 1) {
		error = "image has no pixels";
		return false;
	}
	if (!SizeAllowed(width, height, maxPixels)) {
		error = "image too large (" + std::to_string(width) + "x" + std::to_string(height) + ")";
		return false;
	}
	return true;
}

// ---- PNG (libpng's simplified interface: no longjmp in our code) ----

bool DecodePng(const std::vector<uint8_t>& data, LoadedImage& out, std::string& error, int64_t maxPixels)
{
	png_image image;
	std::memset(&image, 0, sizeof(image));
	image.version = PNG_IMAGE_VERSION;
	if (!png_image_begin_read_from_memory(&image, data.data(), data.size())) {
		error = std::string("invalid PNG: ") + image.message;
		png_image_free(&image);
		return false;
	}
	if (!CheckSize(image.width, image.height, maxPixels, error)) {
		png_image_free(&image);
		return false;
	}
	bool color = image.format & PNG_FORMAT_FLAG_COLOR;
	image.format = color ? PNG_FORMAT_RGB : PNG_FORMAT_GRAY;
	out.width = static_cast<int>(image.width);
	out.height = static_cast<int>(image.height);
	out.channels = color ? 3 : 1;
	out.pixels.assign(PNG_IMAGE_SIZE(image), 0);
	png_color white = {255, 255, 255}; // transparent pixels are shown on white paper
	if (!png_image_finish_read(&image, &white, out.pixels.data(), 0, nullptr)) {
		error = std::string("invalid PNG: ") + image.message;
		png_image_free(&image);
		out = {};
		return false;
	}
	return true;
}

// ---- JPEG ----

struct JpegError {
	jpeg_error_mgr mgr;
	std::jmp_buf jump;
	char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void JpegErrorExit(j_common_ptr cinfo)
{
	auto* err = reinterpret_cast<JpegError*>(cinfo->err);
	(*cinfo->err->format_message)(cinfo, err->message);
	std::longjmp(err->jump, 1);
}

void JpegEmitMessage(j_common_ptr cinfo, int level)
{
	// Data that ends early would otherwise be padded with gray silently: treat it as an error.
	if (level == -1 && cinfo->err->msg_code == JWRN_JPEG_EOF) JpegErrorExit(cinfo);
	if (level == -1) cinfo->err->num_warnings++;
}

void JpegOutputNothing(j_common_ptr) {}

// What libjpeg may allocate for one image: a progressive image keeps all its coefficients (2 bytes per sample),
// which a small file may claim for the largest image the loader takes.
constexpr long MAX_JPEG_MEMORY = 1L << 30;
// Each scan of a progressive file is a pass over the whole image; a small file may hold thousands of them.
constexpr int MAX_JPEG_SCANS = 500;

void JpegLimitScans(j_common_ptr cinfo)
{
	if (reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number <= MAX_JPEG_SCANS) return;
	auto* err = reinterpret_cast<JpegError*>(cinfo->err);
	std::snprintf(err->message, sizeof(err->message), "more than %d scans", MAX_JPEG_SCANS);
	std::longjmp(err->jump, 1);
}

struct JpegOutput {
	LoadedImage* image;
	int64_t width, height; // as found in the header, also when refused
	int64_t maxPixels;
};

// Sizes and allocates the output (the size has been checked); false when the memory is not there. The exception
// stays in here: it must not unwind through the frame that holds libjpeg's state.
bool PrepareJpegOutput(JpegOutput* out, int64_t width, int64_t height, int channels)
{
	try {
		out->image->pixels.assign(size_t(width) * height * channels, 0);
	} catch (const std::bad_alloc&) {
		return false;
	}
	out->image->width = static_cast<int>(width);
	out->image->height = static_cast<int>(height);
	out->image->channels = channels;
	return true;
}

// Converts one row of CMYK samples to grey: each ink darkens the paper's R, G, B (C: R, M: G, Y: B; K all three),
// then the usual luminance weights.
void CmykToGray(const uint8_t* cmyk, uint8_t* gray, size_t width, bool inverted)
{
	for (size_t x = 0; x < width; ++x, cmyk += 4) {
		const unsigned c = inverted ? cmyk[0] : 255 - cmyk[0], m = inverted ? cmyk[1] : 255 - cmyk[1],
					   y = inverted ? cmyk[2] : 255 - cmyk[2], k = inverted ? cmyk[3] : 255 - cmyk[3];
		// c, m, y, k now hold 255 - ink; R = c * k / 255 and so on.
		const unsigned lum = (306 * c + 601 * m + 117 * y) * k; // at most 1024 * 255 * 255
		gray[x] = static_cast<uint8_t>((lum + 1024 * 255 / 2) / (1024 * 255));
	}
}

enum class JpegStatus { Ok, Error, Refused, Unsupported, TooMuchMemory, OutOfMemory };

// The libjpeg calls, kept apart from anything with a destructor: libjpeg reports errors by longjmp, which
// skips destructors and may clobber locals of the frame it returns to.
[[gnu::noinline]] JpegStatus DecodeJpegRaw(const uint8_t* data, size_t size, JpegOutput* out, char* message)
{
	jpeg_decompress_struct cinfo;
	JpegError err;
	cinfo.err = jpeg_std_error(&err.mgr);
	err.mgr.error_exit = JpegErrorExit;
	err.mgr.emit_message = JpegEmitMessage;
	err.mgr.output_message = JpegOutputNothing;
	err.message[0] = 0;

	jpeg_progress_mgr progress;
	progress.progress_monitor = JpegLimitScans;

	if (setjmp(err.jump)) {
		const bool memory = err.mgr.msg_code == JERR_NO_BACKING_STORE;
		jpeg_destroy_decompress(&cinfo);
		std::memcpy(message, err.message, JMSG_LENGTH_MAX);
		return memory ? JpegStatus::TooMuchMemory : JpegStatus::Error;
	}
	jpeg_create_decompress(&cinfo);
	cinfo.mem->max_memory_to_use = MAX_JPEG_MEMORY;
	cinfo.progress = &progress;
	jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
	jpeg_read_header(&cinfo, TRUE);
	// The size is known now: refuse it before jpeg_start_decompress allocates for it.
	out->width = cinfo.image_width;
	out->height = cinfo.image_height;
	if (!SizeAllowed(out->width, out->height, out->maxPixels)) {
		jpeg_destroy_decompress(&cinfo);
		return JpegStatus::Refused;
	}
	// Grey stays grey, CMYK and YCCK are decoded as CMYK and turned into grey below, everything else becomes RGB.
	const bool gray = cinfo.jpeg_color_space == JCS_GRAYSCALE;
	const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
	cinfo.out_color_space = gray ? JCS_GRAYSCALE : cmyk ? JCS_CMYK : JCS_RGB;
	jpeg_start_decompress(&cinfo);
	if (cinfo.output_components != (gray ? 1 : cmyk ? 4 : 3)) {
		jpeg_destroy_decompress(&cinfo);
		return JpegStatus::Unsupported;
	}
	if (!PrepareJpegOutput(out, cinfo.output_width, cinfo.output_height, cmyk ? 1 : cinfo.output_components)) {
		jpeg_destroy_decompress(&cinfo);
		return JpegStatus::OutOfMemory;
	}
	uint8_t* pixels = out->image->pixels.data();
	if (cmyk) {
		// One CMYK row at a time in libjpeg's own pool (freed by jpeg_destroy_decompress, also after an error).
		JSAMPARRAY cmykRow =
			(*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE, cinfo.output_width * 4, 1);
		// Files with an Adobe marker (nearly all CMYK JPEGs) store the inks inverted: 255 means no ink.
		const bool inverted = cinfo.saw_Adobe_marker;
		while (cinfo.output_scanline < cinfo.output_height) {
			uint8_t* row = pixels + size_t(cinfo.output_width) * cinfo.output_scanline;
			jpeg_read_scanlines(&cinfo, cmykRow, 1);
			CmykToGray(cmykRow[0], row, cinfo.output_width, inverted);
		}
	} else {
		const size_t stride = size_t(cinfo.output_width) * cinfo.output_components;
		while (cinfo.output_scanline < cinfo.output_height) {
			JSAMPROW row = pixels + stride * cinfo.output_scanline;
			jpeg_read_scanlines(&cinfo, &row, 1);
		}
	}
	jpeg_finish_decompress(&cinfo);
	jpeg_destroy_decompress(&cinfo);
	return JpegStatus::Ok;
}

bool DecodeJpeg(const std::vector<uint8_t>& data, LoadedImage& out, std::string& error, int64_t maxPixels)
{
	JpegOutput output{&out, 0, 0, maxPixels};
	char message[JMSG_LENGTH_MAX] = {};
	switch (DecodeJpegRaw(data.data(), data.size(), &output, message)) {
	case JpegStatus::Ok:
		return true;
	case JpegStatus::Error:
		error = std::string("invalid JPEG: ") + message;
		break;
	case JpegStatus::Refused:
		CheckSize(output.width, output.height, maxPixels, error);
		break;
	case JpegStatus::Unsupported:
		error = "unsupported JPEG color space";
		break;
	case JpegStatus::TooMuchMemory:
		error = "JPEG needs more than " + std::to_string(MAX_JPEG_MEMORY >> 20) + " MiB to decode";
		break;
	case JpegStatus::OutOfMemory:
		error = "out of memory";
		break;
	}
	out = {};
	return false;
}

// ---- PBM / PGM / PPM (binary and plain forms) ----

class PnmParser {
	const std::vector<uint8_t>& _data;
	size_t _pos = 2;

	void skipSpaceAndComments()
	{
		while (_pos < _data.size()) {
			uint8_t c = _data[_pos];
			if (c == '#') {
				while (_pos < _data.size() && _data[_pos] != '\n' && _data[_pos] != '\r') ++_pos;
			} else if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f') {
				++_pos;
			} else {
				return;
			}
		}
	}

public:
	explicit PnmParser(const std::vector<uint8_t>& data)
		: _data(data)
	{
	}

	// Reads a decimal number; -1 when there is none or it exceeds `max`.
	int64_t number(int64_t max)
	{
		skipSpaceAndComments();
		int64_t v = -1;
		while (_pos < _data.size() && _data[_pos] >= '0' && _data[_pos] <= '9') {
			v = (v < 0 ? 0 : v * 10) + (_data[_pos++] - '0');
			if (v > max) return -1;
		}
		return v;
	}

	// A plain PBM bit: a single '0' or '1', whitespace optional between them.
	int bit()
	{
		skipSpaceAndComments();
		if (_pos < _data.size() && (_data[_pos] == '0' || _data[_pos] == '1')) return _data[_pos++] - '0';
		return -1;
	}

	// The binary raster starts after exactly one whitespace byte following the header.
	bool startRaster()
	{
		if (_pos >= _data.size()) return false;
		++_pos;
		return true;
	}

	size_t pos() const { return _pos; }
};

bool DecodePnm(const std::vector<uint8_t>& data, LoadedImage& out, std::string& error, int64_t maxPixels)
{
	const char kind = static_cast<char>(data[1]);
	const bool bitmap = kind == '1' || kind == '4';
	const bool color = kind == '3' || kind == '6';
	const bool binary = kind >= '4';
	PnmParser p(data);
	int64_t width = p.number(1'000'000'000), height = p.number(1'000'000'000);
	int64_t maxval = bitmap ? 1 : p.number(65535);
	if (width < 0 || height < 0 || maxval < 1) {
		error = "invalid PNM header";
		return false;
	}
	if (!CheckSize(width, height, maxPixels, error)) return false;

	const int channels = color ? 3 : 1;
	const size_t samples = size_t(width) * size_t(height) * channels;
	auto scale = [maxval](int64_t v) {
		return static_cast<uint8_t>((std::min(v, maxval) * 255 + maxval / 2) / maxval);
	};

	// The header alone costs a few bytes but may claim a raster of hundreds of megabytes: the data must be
	// there before the pixels are allocated. The binary forms have an exact size; the plain forms take at least
	// one byte per sample.
	const size_t rowBytes = (size_t(width) + 7) / 8;
	const size_t bytesPerSample = maxval > 255 ? 2 : 1;
	if (binary) {
		if (!p.startRaster()) {
			error = "truncated PNM data";
			return false;
		}
		const size_t available = data.size() - p.pos();
		if (bitmap ? available / rowBytes < size_t(height) : available / bytesPerSample < samples) {
			error = bitmap ? "truncated PBM data" : "truncated PNM data";
			return false;
		}
	} else if (data.size() - p.pos() < samples) {
		error = "truncated or invalid PNM data";
		return false;
	}

	std::vector<uint8_t> pixels(samples);
	if (binary) {
		const uint8_t* raster = data.data() + p.pos();
		if (bitmap) {
			for (int64_t y = 0; y < height; ++y)
				for (int64_t x = 0; x < width; ++x) {
					bool black = (raster[y * rowBytes + x / 8] >> (7 - x % 8)) & 1;
					pixels[y * width + x] = black ? 0 : 255;
				}
		} else {
			for (size_t i = 0; i < samples; ++i) {
				int64_t v = bytesPerSample == 2 ? (raster[2 * i] << 8 | raster[2 * i + 1]) : raster[i];
				pixels[i] = scale(v);
			}
		}
	} else {
		for (size_t i = 0; i < samples; ++i) {
			int64_t v = bitmap ? p.bit() : p.number(65535);
			if (v < 0) {
				error = "truncated or invalid PNM data";
				return false;
			}
			pixels[i] = bitmap ? (v ? 0 : 255) : scale(v);
		}
	}
	out.pixels = std::move(pixels);
	out.width = static_cast<int>(width);
	out.height = static_cast<int>(height);
	out.channels = channels;
	return true;
}

} // namespace

bool DecodeImage(const std::vector<uint8_t>& data, LoadedImage& out, std::string& error, int64_t maxPixels)
{
	out = {};
	static const uint8_t PNG_MAGIC[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
	try {
		if (data.size() >= 8 && std::memcmp(data.data(), PNG_MAGIC, 8) == 0)
			return DecodePng(data, out, error, maxPixels);
		if (data.size() >= 3 && data[0] == 0xff && data[1] == 0xd8 && data[2] == 0xff)
			return DecodeJpeg(data, out, error, maxPixels);
		if (data.size() >= 2 && data[0] == 'P' && data[1] >= '1' && data[1] <= '6')
			return DecodePnm(data, out, error, maxPixels);
	} catch (const std::bad_alloc&) {
		// An image within the size limits may still not fit in the memory the process has.
		out = {};
		error = "out of memory";
		return false;
	}
	error = data.empty() ? "empty file" : "unsupported file type (expected PNG, JPEG or PGM/PPM/PBM)";
	return false;
}

bool ReadStream(std::istream& in, std::vector<uint8_t>& data, std::string& error)
{
	data.clear();
	char chunk[1 << 16];
	while (in.read(chunk, sizeof(chunk)) || in.gcount() > 0) {
		if (int64_t(data.size()) + in.gcount() > MAX_FILE_BYTES) {
			data = {};
			error = "file too large (more than " + std::to_string(MAX_FILE_BYTES >> 20) + " MiB)";
			return false;
		}
		data.insert(data.end(), chunk, chunk + in.gcount());
	}
	if (in.bad()) {
		data = {};
		error = "read error";
		return false;
	}
	return true;
}

bool LoadImage(const std::string& path, LoadedImage& out, std::string& error, int64_t maxPixels)
{
	out = {};
	std::error_code ec;
	if (std::filesystem::is_directory(path, ec)) {
		error = "is a directory";
		return false;
	}
	std::ifstream file(path, std::ios::binary);
	if (!file) {
		error = std::string("cannot open file: ") + std::strerror(errno);
		return false;
	}
	// A regular file's size is known up front: refuse a huge one without reading it.
	if (auto size = std::filesystem::file_size(path, ec); !ec && size > uint64_t(MAX_FILE_BYTES)) {
		error = "file too large (more than " + std::to_string(MAX_FILE_BYTES >> 20) + " MiB)";
		return false;
	}
	std::vector<uint8_t> data;
	if (!ReadStream(file, data, error)) return false;
	return DecodeImage(data, out, error, maxPixels);
}

namespace {

Image ToImage(const LoadedImage& loaded)
{
	Image image(loaded.width, loaded.height, loaded.channels == 3 ? ImageFormat::RGB : ImageFormat::Lum, false);
	std::memcpy(image.data(), loaded.pixels.data(), loaded.pixels.size());
	return image;
}

} // namespace

Image ReadImage(const std::string& path)
{
	LoadedImage loaded;
	std::string error;
	if (!LoadImage(path, loaded, error)) throw std::runtime_error(path + ": " + error);
	return ToImage(loaded);
}

Image DecodeImage(const std::vector<uint8_t>& data)
{
	LoadedImage loaded;
	std::string error;
	if (!DecodeImage(data, loaded, error)) throw std::runtime_error(error);
	return ToImage(loaded);
}

} // namespace Symbra::ImageIO
