#pragma once

// Minimal PNG input and output for the examples, through libpng's simplified API. A real application
// would use the image library it already has (or Symbra's optional image-file library); all Symbra needs
// is a pointer to the pixels, the size and the layout.

#include <png.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace Example {

/// An 8-bit gray image, one byte per pixel, rows packed.
struct GrayImage {
	std::vector<uint8_t> pixels;
	int width = 0;
	int height = 0;
};

/// Loads any PNG as 8-bit gray (libpng converts colour, palette and 16-bit images). Throws
/// std::runtime_error with libpng's message when the file cannot be read.
inline GrayImage LoadPng(const std::string& path)
{
	png_image png{};
	png.version = PNG_IMAGE_VERSION;
	if (!png_image_begin_read_from_file(&png, path.c_str())) throw std::runtime_error(path + ": " + png.message);
	png.format = PNG_FORMAT_GRAY;
	GrayImage img;
	img.width = static_cast<int>(png.width);
	img.height = static_cast<int>(png.height);
	img.pixels.resize(PNG_IMAGE_SIZE(png));
	if (!png_image_finish_read(&png, nullptr, img.pixels.data(), 0, nullptr))
		throw std::runtime_error(path + ": " + png.message);
	return img;
}

/// Writes 8-bit gray pixels (rows packed) as a PNG file. Throws std::runtime_error on failure.
inline void SavePng(const std::string& path, const uint8_t* pixels, int width, int height)
{
	png_image png{};
	png.version = PNG_IMAGE_VERSION;
	png.width = static_cast<png_uint_32>(width);
	png.height = static_cast<png_uint_32>(height);
	png.format = PNG_FORMAT_GRAY;
	if (!png_image_write_to_file(&png, path.c_str(), 0, pixels, width, nullptr))
		throw std::runtime_error(path + ": " + png.message);
}

} // namespace Example
