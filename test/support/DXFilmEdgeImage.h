#pragma once

// Test-only generator of DX film edge images. No independent encoder of this symbology is available to the
// project, so these renders, made from the published layout of the film edge code, are the only source of
// DX film edge test images (unit tests and the committed samples alike).
//
// Layout: two tracks of equal length lie one above the other. The clock track is a 5-module bar, one-module
// spaces and bars (23 of them with frame numbers, 15 without) and a 3-module bar: 31 or 23 modules. The data
// track is the start 10101, the data bits and the stop 101, again 31 or 23 modules. Data bits, first to last:
//   with frame numbers (23): 0, product (7 bits), 0, generation (4 bits), frame (6 bits), half frame, 0,
//                            parity, 0
//   without (15):            0, product (7 bits), 0, generation (4 bits), parity, 0
// The parity bit makes the number of set bits in front of it, parity included, even.

#include "ImageView.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Symbra::Testing {

struct DXCode {
	int product = 1;        // 1 ... 127
	int generation = 0;     // 0 ... 15
	int frame = -1;         // 0 ... 63, or -1 for the short form without frame numbers
	bool halfFrame = false; // the "A" frames between whole frame numbers
};

/// The data bits of `code` (23 with a frame number, 15 without), parity included.
std::vector<bool> DXDataBits(const DXCode& code);

/// The text the reader gives for `code`: "product-generation", plus "/frame" and "A" with frame numbers.
std::string DXText(const DXCode& code);

/// The modules (true = mark) of a data track holding `bits` between its start and stop patterns.
std::vector<bool> DXDataTrack(const std::vector<bool>& bits);

/// The modules of the clock track, 31 with frame numbers, 23 without.
std::vector<bool> DXClockTrack(bool withFrameNumber);

struct DXStyle {
	int module = 4;         // pixels per module
	int trackHeight = 8;    // height of each track in modules
	int quiet = 10;         // film base left and right of the tracks, in modules
	int margin = 8;         // film base above and below the tracks, in modules
	bool clockAbove = true; // the clock track lies above the data track
	bool inverted = false;  // light marks on a dark film base, as on a scanned negative
	double skewDegrees = 0; // the strip turned by this angle about the image centre
	int blurRadius = 0;     // box blur radius in pixels
	int quarterTurns = 0;   // the finished image turned counter-clockwise by this many quarter turns
};

/// An 8-bit gray image owned by value.
struct GrayImage {
	std::vector<uint8_t> pixels;
	int width = 0, height = 0;

	ImageView view() const { return {pixels.data(), width, height, ImageFormat::Lum}; }
};

/// Renders the tracks as a film strip. An empty track is left out (film base only).
GrayImage RenderDXFilmEdge(const std::vector<bool>& clockTrack, const std::vector<bool>& dataTrack,
						   const DXStyle& style = {});

/// The image after compression to JPEG at `quality` (1 ... 100) and decompression.
GrayImage JpegRoundTrip(const GrayImage& image, int quality);

/// Writes the image as an 8-bit gray PNG, or as JPEG at `quality` when `path` ends in ".jpg".
bool WriteImage(const GrayImage& image, const std::string& path, int quality = 75);

} // namespace Symbra::Testing
