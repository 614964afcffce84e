#pragma once

// Harness of the image loader of the command-line tool (PNG, JPEG, PNM) on arbitrary bytes. Same contract as
// FuzzHarness.h: "" when the loader behaved, else a description of the broken property.

#include "ImageLoader.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

namespace Symbra::Fuzz {

inline std::string FuzzImageLoader(const uint8_t* data, size_t size)
{
	const std::vector<uint8_t> bytes(data, data + size);
	Support::LoadedImage img;
	std::string error;
	bool ok = false;
	try {
		ok = Support::DecodeImage(bytes, img, error);
	} catch (const std::exception& e) {
		return std::string("image loader threw: ") + e.what();
	}
	if (!ok) return error.empty() ? "image refused without a reason" : "";
	if (img.channels != 1 && img.channels != 3) return "image with " + std::to_string(img.channels) + " channels";
	if (img.width <= 0 || img.height <= 0 || img.width > Support::MAX_IMAGE_SIDE ||
		img.height > Support::MAX_IMAGE_SIDE ||
		static_cast<int64_t>(img.width) * img.height > Support::MAX_IMAGE_PIXELS)
		return "image of " + std::to_string(img.width) + "x" + std::to_string(img.height) + " pixels";
	if (img.pixels.size() != static_cast<size_t>(img.width) * img.height * img.channels)
		return "pixel buffer does not match the image size";
	return {};
}

} // namespace Symbra::Fuzz
