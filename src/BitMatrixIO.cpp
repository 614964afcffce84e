/*
 * Renders a BitMatrix as plain text, half-block text, SVG or a greymap file, and parses the plain
 * text form back. The functions share no state. Text from the first ToString goes back through
 * ParseBitMatrix if expectSpace equals addSpace, the same character is used for set modules and
 * printAsCString is off.
 */
#include "BitMatrixIO.h"

#include <climits>
#include <fstream>
#include <stdexcept>

namespace Symbra {

std::string ToString(const BitMatrix& matrix, char one, char zero, bool addSpace, bool printAsCString)
{
	std::string result;
	// The product is formed in size_t so that large dimensions cannot overflow int.
	result.reserve((addSpace ? 2 : 1) * (static_cast<size_t>(matrix.width()) * matrix.height()) + matrix.height());
	for (int y = 0; y < matrix.height(); ++y) {
		if (printAsCString) result += '"';
		for (int x = 0; x < matrix.width(); ++x) {
			result += matrix.get(x, y) ? one : zero;
			if (addSpace) result += ' ';
		}
		if (printAsCString) result += "\\n\"";
		result += '\n';
	}
	return result;
}

std::string ToString(const BitMatrix& matrix, bool inverted)
{
	// Indexed by top + 2 * bottom: 0 blank, 1 upper half, 2 lower half, 3 full block.
	static constexpr const char* BLOCKS[4] = {" ", "\u2580", "\u2584", "\u2588"};
	std::string result;
	for (int y = 0; y < matrix.height(); y += 2) {
		for (int x = 0; x < matrix.width(); ++x) {
			int top = matrix.get(x, y) ^ inverted;
			// With an odd height the last line has no lower row, so its lower half stays blank
			// even when inverted. A matrix of height 1 repeats its row instead and draws full
			// blocks.
			int bottom = matrix.height() == 1 ? top : (y + 1 < matrix.height() ? matrix.get(x, y + 1) ^ inverted : 0);
			result += BLOCKS[top + 2 * bottom];
		}
		result += '\n';
	}
	return result;
}

std::string ToSVG(const BitMatrix& matrix)
{
	std::string result = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
						 "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" viewBox=\"0 0 " +
						 std::to_string(matrix.width()) + " " + std::to_string(matrix.height()) +
						 "\" stroke=\"none\">\n<path d=\"";
	for (int y = 0; y < matrix.height(); ++y)
		for (int x = 0; x < matrix.width(); ++x)
			if (matrix.get(x, y)) result += "M" + std::to_string(x) + "," + std::to_string(y) + "h1v1h-1z";
	result += "\"/>\n</svg>";
	return result;
}

BitMatrix ParseBitMatrix(std::string_view str, char one, bool expectSpace)
{
	auto lineLength = str.find('\n');
	if (lineLength == std::string_view::npos) return {};

	const size_t strStride = expectSpace ? 2 : 1;
	const size_t width = lineLength / strStride;
	// The first line fixes the geometry: "X   \n  X \n" has lineLength 4, so width is 4 / 2 = 2
	// and height is 10 / 5 = 2. The division drops a last line without a line feed.
	const size_t height = str.length() / (lineLength + 1);
	if (width > INT_MAX || height > INT_MAX) throw std::invalid_argument("Invalid size: width * height is too big");

	BitMatrix mat(static_cast<int>(width), static_cast<int>(height));
	for (size_t y = 0; y < height; ++y) {
		size_t offset = y * (lineLength + 1);
		for (size_t x = 0; x < width; ++x, offset += strStride)
			if (str[offset] == one) mat.set(static_cast<int>(x), static_cast<int>(y));
	}
	return mat;
}

void SaveAsPBM(const BitMatrix& matrix, const std::string& filename, int quietZone)
{
	auto out = ToMatrix<uint8_t>(Inflate(matrix.copy(), 0, 0, quietZone), 0, 255);
	std::ofstream file(filename, std::ios::binary | std::ios::trunc);
	if (!file) return;
	// A maximum value of 255 means one byte per pixel, so the raw bytes can follow the header
	// directly.
	file << "P5\n" << out.width() << ' ' << out.height() << "\n255\n";
	file.write(reinterpret_cast<const char*>(out.data()), out.size());
}

} // namespace Symbra
