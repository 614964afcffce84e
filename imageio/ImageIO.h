#pragma once

// libSymbraImageIO: loads PNG, JPEG and PGM/PPM/PBM files into images that the reader takes. A small library of
// its own (libpng and libjpeg do the decoding), so that libSymbra itself keeps no dependencies.
//
//     auto image = Symbra::ImageIO::ReadImage("label.png");
//     for (const auto& result : Symbra::ReadBarcodes(image)) ...
//
// Installed as <Symbra/ImageIO.h>; link Symbra::ImageIO (CMake: find_package(Symbra COMPONENTS ImageIO)) or
// `pkg-config symbra-imageio`.

#include "Image.h"

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace Symbra::ImageIO {

/// A decoded image: 8-bit samples in packed rows.
struct LoadedImage {
	std::vector<uint8_t> pixels; ///< `channels` bytes per pixel, rows without padding
	int width = 0;
	int height = 0;
	int channels = 0; ///< 1 (grey) or 3 (R, G, B)
};

/// Images larger than this in either dimension, or with more pixels in total, are refused.
inline constexpr int MAX_IMAGE_SIDE = 65535;
inline constexpr int64_t MAX_IMAGE_PIXELS = int64_t(1) << 28;
/// Files (and standard input) longer than this are refused before they are read.
inline constexpr int64_t MAX_FILE_BYTES = int64_t(1) << 30;

/// Decodes the PNG, JPEG or PNM file held in `data`. Colour images keep R, G, B; grey, grey+alpha
/// and CMYK images become grey (transparent pixels are shown on white). Returns false and sets `error` to a short
/// reason ("invalid PNG: ...", "unsupported file type ...", "image too large ...") when the data cannot be
/// decoded; `out` is then empty. Images of more than `maxPixels` pixels (at most MAX_IMAGE_PIXELS) are refused from
/// their header, before any pixel memory is taken.
bool DecodeImage(const std::vector<uint8_t>& data, LoadedImage& out, std::string& error,
				 int64_t maxPixels = MAX_IMAGE_PIXELS);

/// Reads the file at `path` and decodes it as DecodeImage does; `error` gets the reason on failure (without the
/// file name).
bool LoadImage(const std::string& path, LoadedImage& out, std::string& error, int64_t maxPixels = MAX_IMAGE_PIXELS);

/// Reads all of `in` into `data`, refusing more than MAX_FILE_BYTES; `error` gets the reason on failure.
bool ReadStream(std::istream& in, std::vector<uint8_t>& data, std::string& error);

/// Reads the image file at `path` into an owning image of format Lum (grey) or RGB, ready for ReadBarcodes.
/// Throws std::runtime_error("<path>: <reason>") when the file cannot be read or decoded.
Image ReadImage(const std::string& path);

/// As ReadImage, for file content held in memory. Throws std::runtime_error("<reason>").
Image DecodeImage(const std::vector<uint8_t>& data);

} // namespace Symbra::ImageIO
