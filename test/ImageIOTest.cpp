// libSymbraImageIO, the image loader of library users, the command-line tool, the tests and the benchmarks:
// every malformed file must give an error message, never a crash or a half-filled image.

#include "ImageIO.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>
#include <sstream>
#include <stdexcept>
#include <string>

#include <jpeglib.h>
#include <png.h>
#include <unistd.h>

using namespace Symbra::ImageIO;

// This test replaces the global allocation functions to see what the loader asks for: the largest single request
// since the last ResetLargestAllocation(), and requests above a limit fail as if memory had run out.
namespace {

std::atomic<size_t> g_largestAllocation{0};
std::atomic<size_t> g_failAllocationsAbove{SIZE_MAX};

} // namespace

void* operator new(size_t size)
{
	if (size > g_failAllocationsAbove) throw std::bad_alloc();
	for (size_t largest = g_largestAllocation;
		 size > largest && !g_largestAllocation.compare_exchange_weak(largest, size);)
		;
	if (void* p = std::malloc(size ? size : 1)) return p;
	throw std::bad_alloc();
}
// gcc pairs the free() below with the inlined `new` expressions of the callers and would warn.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

void ResetLargestAllocation() { g_largestAllocation = 0; }

std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

std::vector<uint8_t> EncodePng(int width, int height, uint32_t format, const std::vector<uint8_t>& pixels)
{
	png_image image;
	std::memset(&image, 0, sizeof(image));
	image.version = PNG_IMAGE_VERSION;
	image.width = width;
	image.height = height;
	image.format = format;
	png_alloc_size_t size = 0;
	EXPECT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr));
	std::vector<uint8_t> out(size);
	EXPECT_TRUE(png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, nullptr));
	out.resize(size);
	return out;
}

// Encodes `samples` (1 byte per pixel for grey, 4 for CMYK) as a baseline or progressive JPEG.
std::vector<uint8_t> EncodeJpeg(int width, int height, const std::vector<uint8_t>& samples,
								J_COLOR_SPACE space = JCS_GRAYSCALE, bool progressive = false)
{
	jpeg_compress_struct cinfo;
	jpeg_error_mgr jerr;
	cinfo.err = jpeg_std_error(&jerr);
	jpeg_create_compress(&cinfo);
	unsigned char* mem = nullptr;
	unsigned long size = 0;
	jpeg_mem_dest(&cinfo, &mem, &size);
	cinfo.image_width = width;
	cinfo.image_height = height;
	const int components = space == JCS_CMYK ? 4 : 1;
	cinfo.input_components = components;
	cinfo.in_color_space = space;
	jpeg_set_defaults(&cinfo); // CMYK gets an Adobe marker: samples are stored inverted (255 = no ink)
	jpeg_set_quality(&cinfo, 95, TRUE);
	if (progressive) jpeg_simple_progression(&cinfo);
	jpeg_start_compress(&cinfo, TRUE);
	while (cinfo.next_scanline < cinfo.image_height) {
		JSAMPROW row = const_cast<uint8_t*>(samples.data()) + cinfo.next_scanline * width * components;
		jpeg_write_scanlines(&cinfo, &row, 1);
	}
	jpeg_finish_compress(&cinfo);
	std::vector<uint8_t> out(mem, mem + size);
	jpeg_destroy_compress(&cinfo);
	std::free(mem);
	return out;
}

std::string DecodeError(const std::vector<uint8_t>& data)
{
	LoadedImage img;
	std::string error;
	EXPECT_FALSE(DecodeImage(data, img, error));
	EXPECT_TRUE(img.pixels.empty());
	return error;
}

} // namespace

TEST(ImageIOTest, Png)
{
	const std::vector<uint8_t> gray = {0, 50, 100, 150, 200, 250};
	LoadedImage img;
	std::string error;
	ASSERT_TRUE(DecodeImage(EncodePng(3, 2, PNG_FORMAT_GRAY, gray), img, error)) << error;
	EXPECT_EQ(img.width, 3);
	EXPECT_EQ(img.height, 2);
	EXPECT_EQ(img.channels, 1);
	EXPECT_EQ(img.pixels, gray);

	const std::vector<uint8_t> rgb = {255, 0, 0, 0, 255, 0};
	ASSERT_TRUE(DecodeImage(EncodePng(2, 1, PNG_FORMAT_RGB, rgb), img, error)) << error;
	EXPECT_EQ(img.channels, 3);
	EXPECT_EQ(img.pixels, rgb);

	// Transparent pixels are shown on white.
	const std::vector<uint8_t> ga = {0, 255, 0, 0};
	ASSERT_TRUE(DecodeImage(EncodePng(2, 1, PNG_FORMAT_GA, ga), img, error)) << error;
	EXPECT_EQ(img.pixels, (std::vector<uint8_t>{0, 255}));

	auto png = EncodePng(3, 2, PNG_FORMAT_GRAY, gray);
	EXPECT_NE(DecodeError({png.begin(), png.begin() + png.size() / 2}), "");
	EXPECT_NE(DecodeError({png.begin(), png.begin() + 12}), "");
}

TEST(ImageIOTest, Jpeg)
{
	std::vector<uint8_t> gray(16 * 16);
	for (size_t i = 0; i < gray.size(); ++i) gray[i] = (i % 16) < 8 ? 20 : 230;
	auto jpeg = EncodeJpeg(16, 16, gray);
	LoadedImage img;
	std::string error;
	ASSERT_TRUE(DecodeImage(jpeg, img, error)) << error;
	EXPECT_EQ(img.width, 16);
	EXPECT_EQ(img.channels, 1);
	EXPECT_LT(img.pixels[0], 60);
	EXPECT_GT(img.pixels[15], 190);

	EXPECT_NE(DecodeError({jpeg.begin(), jpeg.begin() + jpeg.size() / 2}), "");
	EXPECT_NE(DecodeError({jpeg.begin(), jpeg.begin() + 4}), "");
}

// The offset of the first marker `code` (0xFF `code`) in `jpeg`.
size_t FindMarker(const std::vector<uint8_t>& jpeg, uint8_t code, size_t from = 0)
{
	for (size_t i = from; i + 1 < jpeg.size(); ++i)
		if (jpeg[i] == 0xff && jpeg[i + 1] == code) return i;
	ADD_FAILURE() << "no marker " << int(code);
	return 0;
}

TEST(ImageIOTest, JpegLimits)
{
	const std::vector<uint8_t> cmyk(8 * 8 * 4, 128);
	const auto progressive = EncodeJpeg(8, 8, cmyk, JCS_CMYK, true);
	LoadedImage img;
	std::string error;
	ASSERT_TRUE(DecodeImage(progressive, img, error)) << error;

	// A header claiming a huge progressive image: libjpeg would keep all its coefficients in memory.
	auto withSize = [&](int width, int height) {
		auto jpeg = progressive;
		const size_t sof = FindMarker(jpeg, 0xc2);
		jpeg[sof + 5] = uint8_t(height >> 8), jpeg[sof + 6] = uint8_t(height);
		jpeg[sof + 7] = uint8_t(width >> 8), jpeg[sof + 8] = uint8_t(width);
		return jpeg;
	};
	EXPECT_EQ(DecodeError(withSize(65500, 65500)), "image too large (65500x65500)");
	EXPECT_EQ(DecodeError(withSize(4096, 65500)), "JPEG needs more than 1024 MiB to decode"); // 2 GiB

	// Each scan is a pass over the whole image: a few hundred scans are allowed, more are refused.
	auto withScans = [&](int repeats) {
		auto jpeg = progressive;
		const uint8_t SOS_REVERSED[] = {0xda, 0xff};
		const size_t lastScan =
			jpeg.rend() - std::search(jpeg.rbegin(), jpeg.rend(), SOS_REVERSED, SOS_REVERSED + 2) - 2;
		const size_t eoi = jpeg.size() - 2;
		const std::vector<uint8_t> scan(jpeg.begin() + lastScan, jpeg.begin() + eoi);
		for (int i = 0; i < repeats; ++i) jpeg.insert(jpeg.begin() + eoi, scan.begin(), scan.end());
		return jpeg;
	};
	EXPECT_TRUE(DecodeImage(withScans(400), img, error)) << error;
	EXPECT_EQ(DecodeError(withScans(600)), "invalid JPEG: more than 500 scans");
}

TEST(ImageIOTest, CmykJpegBecomesGrey)
{
	// Left half: full black ink; right half: no ink at all; bottom rows: full cyan only (a mid grey).
	// Stored inverted as CMYK JPEGs with an Adobe marker are.
	const int W = 16, H = 16;
	std::vector<uint8_t> cmyk(W * H * 4);
	for (int y = 0; y < H; ++y)
		for (int x = 0; x < W; ++x) {
			uint8_t* p = &cmyk[(y * W + x) * 4];
			const bool cyan = y >= 12, black = !cyan && x < W / 2;
			p[0] = cyan ? 0 : 255;
			p[1] = p[2] = 255;
			p[3] = black ? 0 : 255;
		}
	auto jpeg = EncodeJpeg(W, H, cmyk, JCS_CMYK);
	LoadedImage img;
	std::string error;
	ASSERT_TRUE(DecodeImage(jpeg, img, error)) << error;
	EXPECT_EQ(img.width, W);
	EXPECT_EQ(img.height, H);
	EXPECT_EQ(img.channels, 1);
	ASSERT_EQ(img.pixels.size(), size_t(W * H));
	EXPECT_LT(img.pixels[2 * W + 1], 30);         // black ink
	EXPECT_GT(img.pixels[2 * W + W - 2], 225);    // paper
	EXPECT_NEAR(img.pixels[14 * W + 1], 179, 20); // cyan: no red, full green and blue

	// Truncated CMYK data is an error, not a half-filled image.
	EXPECT_NE(DecodeError({jpeg.begin(), jpeg.begin() + jpeg.size() / 2}), "");
}

TEST(ImageIOTest, ReadImageForLibraryUsers)
{
	const std::vector<uint8_t> gray = {0, 50, 100, 150, 200, 250};
	const auto path =
		std::filesystem::temp_directory_path() / ("symbra-imageio-" + std::to_string(::getpid()) + ".png");
	{
		auto png = EncodePng(3, 2, PNG_FORMAT_GRAY, gray);
		std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), png.size());
	}
	Symbra::Image image = ReadImage(path.string());
	std::filesystem::remove(path);
	EXPECT_EQ(image.width(), 3);
	EXPECT_EQ(image.height(), 2);
	EXPECT_EQ(image.format(), Symbra::ImageFormat::Lum);
	EXPECT_EQ(*image.data(2, 1), 250);

	const std::vector<uint8_t> rgb = {255, 0, 0, 0, 0, 255};
	Symbra::Image colour = DecodeImage(EncodePng(2, 1, PNG_FORMAT_RGB, rgb));
	EXPECT_EQ(colour.format(), Symbra::ImageFormat::RGB);
	EXPECT_EQ(colour.data(1, 0)[2], 255);

	// Failures throw with the reason (and the file name when there is one).
	try {
		ReadImage("/nonexistent/label.png");
		ADD_FAILURE() << "no exception";
	} catch (const std::runtime_error& e) {
		EXPECT_EQ(std::string(e.what()).rfind("/nonexistent/label.png: cannot open file", 0), 0u) << e.what();
	}
	EXPECT_THROW(DecodeImage(std::vector<uint8_t>{'P', '5'}), std::runtime_error);
}

TEST(ImageIOTest, PortableAnymaps)
{
	struct Case {
		std::string data;
		int width, height, channels;
		std::vector<uint8_t> pixels;
	} const GOOD[] = {
		{"P2\n# comment\n3 1\n255\n0 128 255\n", 3, 1, 1, {0, 128, 255}},
		{"P2 2 1 15 0 15", 2, 1, 1, {0, 255}},
		{"P5\n2 1\n255\n\x10\x20", 2, 1, 1, {0x10, 0x20}},
		{std::string("P5\n2 1\n65535\n\xff\xff\x00\x00", 18), 2, 1, 1, {255, 0}},
		{"P6\n1 1\n255\nabc", 1, 1, 3, {'a', 'b', 'c'}},
		{"P3\n1 1\n255\n1 2 3\n", 1, 1, 3, {1, 2, 3}},
		{"P1\n3 1\n1 0 1\n", 3, 1, 1, {0, 255, 0}},
		{"P1\n3 1\n101", 3, 1, 1, {0, 255, 0}},
		{"P4\n9 1\n\x80\x80", 9, 1, 1, {0, 255, 255, 255, 255, 255, 255, 255, 0}},
	};
	for (const auto& c : GOOD) {
		LoadedImage img;
		std::string error;
		ASSERT_TRUE(DecodeImage(Bytes(c.data), img, error)) << c.data << ": " << error;
		EXPECT_EQ(img.width, c.width);
		EXPECT_EQ(img.height, c.height);
		EXPECT_EQ(img.channels, c.channels);
		EXPECT_EQ(img.pixels, c.pixels) << c.data;
	}

	const std::string BAD[] = {
		"P5\n10 10\n255\nabc",      // truncated raster
		"P2\n3 1\n255\n0 128",      // too few samples
		"P5\n0 10\n255\n",          // no pixels
		"P5\n70000 1\n255\n",       // wider than any image the library reads
		"P5\n60000 60000\n255\n",   // too many pixels
		"P5\n99999999999 1\n255\n", // number overflow
		"P5\n2 1\n0\nab",           // maxval 0
		"P5\n2 1\n",                // header ends early
		"P4\n9 1\n\x80",            // short bitmap row
	};
	for (const auto& b : BAD) EXPECT_NE(DecodeError(Bytes(b)), "") << b;
}

TEST(ImageIOTest, PortableAnymapHeaderAloneAllocatesNoRaster)
{
	// A header of a few bytes may claim a raster of hundreds of megabytes (here 805 MB): the data must be there
	// before the pixels are allocated.
	const struct {
		std::string data, error;
	} CASES[] = {
		{"P6 65535 4096 255 ", "truncated PNM data"},
		{"P5 65535 4096 65535 " + std::string(1000, 'x'), "truncated PNM data"},
		{"P4 65535 4096 " + std::string(8191, 'x'), "truncated PBM data"},
		{"P3 65535 4096 255 1 2 3", "truncated or invalid PNM data"},
		{"P1 65535 4096 0 1 1 0", "truncated or invalid PNM data"},
		// Truncated by one byte or one sample.
		{"P5 3 2 255 abcde", "truncated PNM data"},
		{"P6 1 1 65535 abcde", "truncated PNM data"},
		{"P4 9 2 abc", "truncated PBM data"},
		{"P2 3 2 255 1 2 3 4 5", "truncated or invalid PNM data"},
	};
	for (const auto& c : CASES) {
		ResetLargestAllocation();
		EXPECT_EQ(DecodeError(Bytes(c.data)), c.error) << c.data.substr(0, 24);
		EXPECT_LT(g_largestAllocation.load(), size_t(1) << 20) << c.data.substr(0, 24);
	}
}

TEST(ImageIOTest, UnknownAndMissingFiles)
{
	EXPECT_EQ(DecodeError({}), "empty file");
	EXPECT_NE(DecodeError(Bytes("GIF89a....")).find("unsupported"), std::string::npos);

	LoadedImage img;
	std::string error;
	EXPECT_FALSE(LoadImage("/nonexistent/file.png", img, error));
	EXPECT_NE(error.find("cannot open"), std::string::npos);
	EXPECT_FALSE(LoadImage("/", img, error));
	EXPECT_EQ(error, "is a directory");
}

TEST(ImageIOTest, PixelLimitRefusesFromTheHeader)
{
	// One image of 100 x 40 pixels in each file type; a limit below 4000 pixels refuses all three.
	const std::vector<uint8_t> grey(100 * 40, 200);
	const std::vector<std::vector<uint8_t>> files = {EncodePng(100, 40, PNG_FORMAT_GRAY, grey),
													 EncodeJpeg(100, 40, grey),
													 Bytes("P5 100 40 255\n" + std::string(4000, 'x'))};
	for (const auto& file : files) {
		LoadedImage img;
		std::string error;
		EXPECT_TRUE(DecodeImage(file, img, error, 4000)) << error;
		EXPECT_FALSE(DecodeImage(file, img, error, 3999));
		EXPECT_EQ(error, "image too large (100x40)");
		EXPECT_TRUE(img.pixels.empty());
	}
}

TEST(ImageIOTest, HugeFileIsRefusedUnread)
{
	// A sparse file: its size is known without a byte of it being stored or read.
	const auto path = std::filesystem::temp_directory_path() / ("symbra-huge-" + std::to_string(::getpid()) + ".png");
	{
		std::ofstream(path).put('x');
	}
	std::filesystem::resize_file(path, MAX_FILE_BYTES + 1);
	LoadedImage img;
	std::string error;
	EXPECT_FALSE(LoadImage(path.string(), img, error));
	EXPECT_EQ(error, "file too large (more than 1024 MiB)");
	std::filesystem::remove(path);

	std::istringstream small("P5 1 1 255\n\x7f");
	std::vector<uint8_t> data;
	ASSERT_TRUE(ReadStream(small, data, error)) << error;
	EXPECT_EQ(data.size(), 12u);
}
