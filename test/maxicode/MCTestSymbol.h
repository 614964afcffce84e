#pragma once

// Helpers for MaxiCode tests: module grids from an encoder's dump or from hand-made data codewords (with the
// error correction the decoder expects), and a rendering of a grid as an image.

#include "BitMatrix.h"
#include "ByteArray.h"
#include "GenericGF.h"
#include "ReedSolomonEncoder.h"
#include "maxicode/MCBitMatrixParser.h"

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

} // namespace Symbra::MaxiCode::Testing
