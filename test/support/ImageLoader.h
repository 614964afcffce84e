#pragma once

// Loads PNG, JPEG and PGM/PPM/PBM files into 8-bit pixel buffers (gray or RGB) for the command-line
// tool, the tests and the benchmarks. PNG and JPEG decoding is done by libpng and libjpeg.

#include <cstdint>
#include <string>
#include <vector>

namespace Symbra::Support {

struct LoadedImage {
	std::vector<uint8_t> pixels; // packed rows, `channels` bytes per pixel
	int width = 0;
	int height = 0;
	int channels = 0; // 1 (gray) or 3 (R, G, B)
};

// Images larger than this in either dimension, or with more pixels in total, are refused.
inline constexpr int MAX_IMAGE_SIDE = 65535;
inline constexpr int64_t MAX_IMAGE_PIXELS = int64_t(1) << 28;

// Decodes the image held in `data`. Returns false and sets `error` to a short reason ("truncated PNG
// data", "unsupported file type", ...) when the data cannot be decoded.
bool DecodeImage(const std::vector<uint8_t>& data, LoadedImage& out, std::string& error);

// Reads the file at `path` and decodes it; `error` gets the reason on failure (the file name is not
// part of it).
bool LoadImage(const std::string& path, LoadedImage& out, std::string& error);

} // namespace Symbra::Support
