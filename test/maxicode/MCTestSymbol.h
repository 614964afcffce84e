#pragma once

// Helpers for MaxiCode tests: module grids from an encoder's dump or from hand-made data codewords (with the
// error correction the decoder expects), and a rendering of a grid as an image.

#include "BitMatrix.h"
#include "ByteArray.h"
#include "Canvas.h"
#include "GenericGF.h"
#include "Point.h"
#include "Quadrilateral.h"
#include "ReedSolomonEncoder.h"
#include "maxicode/MCBitMatrixParser.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace Symbra::MaxiCode::Testing {

/// A grid from a hex dump: 33 lines of four bytes, the first 30 bits of each line being the modules of a row.
inline BitMatrix FromDump(const std::string& dump)
{
	BitMatrix res(MATRIX_WIDTH, MATRIX_HEIGHT);
	std::istringstream in(dump);
	for (int y = 0; y < MATRIX_HEIGHT; ++y) {
		uint32_t row = 0;
		for (int i = 0; i < 4; ++i) {
			unsigned byte = 0;
			in >> std::hex >> byte;
			row = (row << 8) | byte;
		}
		for (int x = 0; x < MATRIX_WIDTH; ++x)
			if ((row >> (31 - x)) & 1) res.set(x, y);
	}
	return res;
}

/// The 144 codewords of a symbol whose data codewords (primary 10 and secondary 84, or 68 in mode 5) are
/// `data`, padded with PAD codewords (33), with their Reed-Solomon check codewords.
inline ByteArray WithErrorCorrection(std::vector<int> data)
{
	const int secondaryData = (data.at(0) & 0x0F) == 5 ? 68 : 84;
	data.resize(10 + secondaryData, 33);
	ReedSolomonEncoder encoder(GenericGF::MaxiCodeField64());

	std::vector<int> primary(data.begin(), data.begin() + 10);
	primary.resize(20);
	encoder.encode(primary, 10);

	const int secondaryEC = CODEWORD_COUNT - 20 - secondaryData;
	std::vector<int> secondary(secondaryData + secondaryEC);
	for (int parity = 0; parity < 2; ++parity) {
		std::vector<int> block;
		for (int i = parity; i < secondaryData; i += 2) block.push_back(data[10 + i]);
		block.resize((secondaryData + secondaryEC) / 2);
		encoder.encode(block, secondaryEC / 2);
		for (std::size_t j = 0; j < block.size(); ++j) secondary[parity + 2 * j] = block[j];
	}

	ByteArray res;
	for (int v : primary) res.push_back(static_cast<uint8_t>(v));
	for (int v : secondary) res.push_back(static_cast<uint8_t>(v));
	return res;
}

/// Places 144 codewords in a module grid.
inline BitMatrix ToGrid(const ByteArray& codewords)
{
	BitMatrix res(MATRIX_WIDTH, MATRIX_HEIGHT);
	for (int y = 0; y < MATRIX_HEIGHT; ++y)
		for (int x = 0; x < MATRIX_WIDTH; ++x) {
			const int bit = MODULE_BIT_INDEX[y][x];
			if (bit >= 0 && ((codewords.at(bit / 6) >> (5 - bit % 6)) & 1)) res.set(x, y);
			if (bit == -2) res.set(x, y);
		}
	return res;
}

/// A symbol from its data codewords (see WithErrorCorrection).
inline BitMatrix Symbol(const std::vector<int>& data) { return ToGrid(WithErrorCorrection(data)); }

/// The data codewords of a mode 4 (or 5, 6) symbol with a message in code set A or B characters only.
inline std::vector<int> Message(int mode, const std::string& text)
{
	std::vector<int> res = {mode};
	for (char c : text) {
		if (c >= 'A' && c <= 'Z')
			res.push_back(c - 'A' + 1);
		else if (c == ' ')
			res.push_back(32);
		else if (c >= '0' && c <= '9')
			res.push_back(c);
		else
			throw std::invalid_argument("not a code set A letter, digit or space");
	}
	return res;
}

/// Renders a grid as an 8-bit image: square modules of `size` pixels, odd rows shifted right by half a module,
/// the bullseye around the centre module, `quiet` white pixels around the symbol.
inline std::vector<uint8_t> Render(const BitMatrix& grid, int size, int quiet, int& width, int& height)
{
	width = MATRIX_WIDTH * size + 2 * quiet;
	height = MATRIX_HEIGHT * size + 2 * quiet;
	std::vector<uint8_t> img(width * height, 255);
	for (int y = 0; y < MATRIX_HEIGHT; ++y)
		for (int x = 0; x < MATRIX_WIDTH; ++x)
			if (grid.get(x, y)) {
				const int x0 = quiet + x * size + (y % 2 ? size / 2 : 0);
				for (int py = quiet + y * size; py < quiet + (y + 1) * size; ++py)
					for (int px = x0; px < x0 + size && px < width; ++px) img[py * width + px] = 0;
			}
	// Three black rings around a white disc, centred on the middle of row 16, column 14.
	const double cx = quiet + 14.5 * size, cy = quiet + 16.5 * size;
	for (int py = 0; py < height; ++py)
		for (int px = 0; px < width; ++px) {
			const double r = std::hypot(px + 0.5 - cx, py + 0.5 - cy) / size;
			if (r < 0.6 || r >= 4.55) continue;
			img[py * width + px] = static_cast<int>((r - 0.6) / 0.79) % 2 ? 255 : 0;
		}
	return img;
}

/// How a hexagonal symbol is drawn by RenderHexagonal: modules `size` pixels wide, rows sqrt(3)/2 module widths
/// apart, turned clockwise by `degrees` about the bullseye, which lands on (cx, cy), and seen at a slant that
/// makes the bottom of the upright symbol `slant` times as wide as its top.
struct HexView {
	double size = 4, degrees = 0, slant = 1, cx = 0, cy = 0;

	static constexpr double ROW = 0.8660254037844386; // row pitch in module widths

	// The projective map from symbol coordinates (module widths from the bullseye centre, v downwards) to the
	// image and back.
	double k() const { return (slant - 1) / (slant + 1) / (16.5 * ROW); }
	PointF toImage(double u, double v) const
	{
		const double a = degrees * 3.14159265358979323846 / 180, w = 1 - k() * v;
		const double x = size * u / w, y = size * v / w;
		return {cx + x * std::cos(a) - y * std::sin(a), cy + x * std::sin(a) + y * std::cos(a)};
	}
	PointF toSymbol(PointF p) const
	{
		const double a = degrees * 3.14159265358979323846 / 180;
		const double dx = p.x - cx, dy = p.y - cy;
		const double du = (dx * std::cos(a) + dy * std::sin(a)) / size,
					 dv = (-dx * std::sin(a) + dy * std::cos(a)) / size;
		const double v = dv / (1 + k() * dv);
		return {du * (1 - k() * v), v};
	}
	/// The outer corners of the upright symbol's module grid in the image (top-left, top-right, bottom-right,
	/// bottom-left).
	QuadrilateralF corners() const
	{
		const double top = -16.5 * ROW, bottom = 16.5 * ROW;
		return {toImage(-14.5, top), toImage(15.5, top), toImage(15.5, bottom), toImage(-14.5, bottom)};
	}
};

/// Whether symbol point (u, v) is dark: within 0.48 module widths of the centre of a dark module, or on one of
/// the bullseye's three rings.
inline bool HexDark(const BitMatrix& grid, double u, double v)
{
	const double r = std::hypot(u, v);
	if (r < 4.57) return (r >= 0.58 && r < 1.37) || (r >= 2.17 && r < 2.97) || r >= 3.77;
	const int row = static_cast<int>(std::lround(v / HexView::ROW)) + 16;
	for (int y = row - 1; y <= row + 1; ++y) {
		if (y < 0 || y >= MATRIX_HEIGHT) continue;
		const double shift = 0.5 * (y & 1), dv = v - (y - 16) * HexView::ROW;
		const int x = static_cast<int>(std::lround(u + 14 - shift));
		for (int xx = x - 1; xx <= x + 1; ++xx)
			if (xx >= 0 && xx < MATRIX_WIDTH && grid.get(xx, y) && std::hypot(u - (xx - 14 + shift), dv) < 0.48)
				return true;
	}
	return false;
}

/// A `width` x `height` picture of the grid drawn as a hexagonal symbol, on a white background: `toSymbol`
/// takes an image point to symbol coordinates (module widths from the bullseye centre, v downwards), or to a
/// point far outside the symbol for image points it does not show. Each pixel is the mean of 3 x 3 samples.
template<typename ToSymbol>
Symbra::Testing::Canvas RenderHexagonalThrough(const BitMatrix& grid, int width, int height, ToSymbol toSymbol)
{
	Symbra::Testing::Canvas img(width, height);
	for (int y = 0; y < height; ++y)
		for (int x = 0; x < width; ++x) {
			int dark = 0;
			for (int sy = 0; sy < 3; ++sy)
				for (int sx = 0; sx < 3; ++sx) {
					const PointF s = toSymbol(PointF(x + (sx + 0.5) / 3, y + (sy + 0.5) / 3));
					dark += std::abs(s.x) < 20 && std::abs(s.y) < 20 && HexDark(grid, s.x, s.y);
				}
			img.at(x, y) = static_cast<uint8_t>(255 - dark * 255 / 9);
		}
	return img;
}

/// A `width` x `height` picture of the grid drawn as a hexagonal symbol in `view`, on a white background.
inline Symbra::Testing::Canvas RenderHexagonal(const BitMatrix& grid, const HexView& view, int width, int height)
{
	return RenderHexagonalThrough(grid, width, height, [&view](PointF p) { return view.toSymbol(p); });
}

/// The picture of the grid in `view` printed on a label wrapped around an upright cylinder of `radius` pixels
/// whose axis is at image column `axis`: an image column x shows the label at arc length
/// radius * asin((x - axis) / radius) from the axis, so that columns squeeze towards the rims. Beyond the rims
/// the image shows `background`.
inline Symbra::Testing::Canvas RenderOnCylinder(const BitMatrix& grid, const HexView& view, int width, int height,
												double axis, double radius, uint8_t background = 255)
{
	auto img = RenderHexagonalThrough(grid, width, height, [&](PointF p) {
		const double s = (p.x - axis) / radius;
		if (std::abs(s) >= 1) return PointF(100, 100);
		return view.toSymbol(PointF(axis + radius * std::asin(s), p.y));
	});
	for (int y = 0; y < height; ++y)
		for (int x = 0; x < width; ++x)
			if (std::abs(x + 0.5 - axis) >= radius) img.at(x, y) = background;
	return img;
}

/// A Gaussian blur of standard deviation `sigma` pixels (the border pixels repeated beyond the image).
inline void GaussianBlur(Symbra::Testing::Canvas& img, double sigma)
{
	const int r = static_cast<int>(std::ceil(3 * sigma));
	std::vector<double> kernel(2 * r + 1);
	double sum = 0;
	for (int i = -r; i <= r; ++i) sum += kernel[i + r] = std::exp(-0.5 * i * i / (sigma * sigma));
	for (auto& k : kernel) k /= sum;
	std::vector<double> tmp(img.pixels.size()), out(img.pixels.size());
	const int w = img.width, h = img.height;
	for (int y = 0; y < h; ++y)
		for (int x = 0; x < w; ++x) {
			double v = 0;
			for (int i = -r; i <= r; ++i) v += kernel[i + r] * img.at(std::clamp(x + i, 0, w - 1), y);
			tmp[static_cast<size_t>(y) * w + x] = v;
		}
	for (int y = 0; y < h; ++y)
		for (int x = 0; x < w; ++x) {
			double v = 0;
			for (int i = -r; i <= r; ++i)
				v += kernel[i + r] * tmp[static_cast<size_t>(std::clamp(y + i, 0, h - 1)) * w + x];
			img.at(x, y) = static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L));
		}
}

/// A glossy highlight: `peak` x 255 grey levels added at (cx, cy), falling off as a Gaussian of `sigma` pixels
/// (the dark ink is lifted with the paper; values clip at white).
inline void AddGlare(Symbra::Testing::Canvas& img, double cx, double cy, double sigma, double peak)
{
	for (int y = 0; y < img.height; ++y)
		for (int x = 0; x < img.width; ++x) {
			const double d2 = (x + 0.5 - cx) * (x + 0.5 - cx) + (y + 0.5 - cy) * (y + 0.5 - cy);
			const double v = img.at(x, y) + 255 * peak * std::exp(-0.5 * d2 / (sigma * sigma));
			img.at(x, y) = static_cast<uint8_t>(std::min(255.0, v));
		}
}

} // namespace Symbra::MaxiCode::Testing
