#pragma once

// A grey image for tests and benchmarks: symbols are drawn into it at a module size, turned, tilted in
// perspective or mirrored, and the picture can then be inverted, blurred and made noisy.

#include "BitMatrix.h"
#include "ImageView.h"
#include "PatternRow.h"
#include "Quadrilateral.h"

#include <cstdint>
#include <random>
#include <vector>

namespace Symbra::Testing {

struct Canvas {
	int width = 0, height = 0;
	std::vector<uint8_t> pixels; ///< row by row, 0 black, 255 white

	Canvas() = default;
	Canvas(int w, int h, uint8_t fill = 255)
		: width(w)
		, height(h)
		, pixels(static_cast<size_t>(w) * h, fill)
	{
	}

	uint8_t& at(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }
	uint8_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
	ImageView view() const { return {pixels.data(), width, height, ImageFormat::Lum}; }

	/// Draws the module grid black so that its outer corners (top-left, top-right, bottom-right, bottom-left of
	/// the grid) land on `corners`; each pixel takes the module under its centre. Throws std::invalid_argument
	/// when the corners do not form a convex quadrilateral.
	void draw(const BitMatrix& modules, const QuadrilateralF& corners);

	/// Draws the module grid at `scale` pixels per module turned clockwise by `degrees` about (cx, cy).
	void drawTurned(const BitMatrix& modules, double cx, double cy, double scale, double degrees);

	/// Draws the module grid upright at `module` pixels per module with its top-left corner at (x0, y0); what
	/// falls outside the canvas is cut off.
	void draw(const BitMatrix& modules, int x0, int y0, int module);

	/// Draws `height` rows of bars from the run lengths of `row` (a space first) starting at (x0, y0).
	void drawBars(const RunRow& row, int x0, int y0, int height);

	/// Copies `src` with its top-left corner at (x0, y0); what falls outside the canvas is cut off.
	void paste(const Canvas& src, int x0, int y0);

	/// Light on dark.
	void invert();

	/// A 3 x 3 box blur, as from a slightly soft lens; the outermost pixels keep their values.
	void blur();

	/// Adds normally distributed noise of deviation `sigma` to every pixel (clamped to 0..255).
	void addNoise(std::mt19937& rng, double sigma);

	/// The picture turned a quarter turn clockwise.
	Canvas turned90() const;

	/// Pixels darker than `threshold` set.
	BitMatrix bits(int threshold = 128) const;
};

/// The corners of the module grid at `scale` pixels per module, turned clockwise by `degrees` about (cx, cy).
QuadrilateralF Turned(const BitMatrix& modules, double cx, double cy, double scale, double degrees);

/// The module grid mirrored left to right.
BitMatrix Mirrored(const BitMatrix& modules);

/// A canvas just large enough for the grid turned by `degrees` at `scale` pixels per module with `margin` pixels
/// around it, the grid drawn at its centre.
Canvas Picture(const BitMatrix& modules, double scale, double degrees, int margin = 40);

} // namespace Symbra::Testing
