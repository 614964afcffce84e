#pragma once

// The module grid of a pure Micro QR Code or rMQR Code sample image, for tests that draw the symbol anew.

#include "BitMatrix.h"
#include "ImageLoader.h"
#include "TestPaths.h"
#include "qrcode/QRDetector.h"

#include <gtest/gtest.h>

#include <string>

namespace Symbra::QRCode::Testing {

/// The module grid of the sample `file` (upright, with a quiet zone) as its pure-symbol detector reads it; empty
/// (with a test failure) when the file does not load or hold such a symbol.
inline BitMatrix SampleModules(const std::string& file, bool rectangular)
{
	Support::LoadedImage img;
	std::string error;
	EXPECT_TRUE(Support::LoadImage(std::string(Symbra::Test::SamplesDir()) + "/" + file, img, error)) << error;
	BitMatrix black(img.width, img.height);
	for (int y = 0; y < img.height; ++y)
		for (int x = 0; x < img.width; ++x)
			if (img.pixels[(static_cast<size_t>(y) * img.width + x) * static_cast<size_t>(img.channels)] < 128)
				black.set(x, y);
	auto d = rectangular ? DetectPureRMQR(black) : DetectPureMQR(black);
	EXPECT_TRUE(d.isValid()) << file;
	return d.isValid() ? d.bits().copy() : BitMatrix();
}

} // namespace Symbra::QRCode::Testing
