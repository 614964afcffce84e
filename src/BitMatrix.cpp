/*
 * Stores a grid of modules as one byte each in a flat row-major array, where module (x, y) is byte
 * y * width + x and any nonzero byte counts as set. Inversion, the half turn and the searches for
 * set modules run straight over that array, while a quarter turn or a non-square reflection fills
 * a second matrix and moves it over this one. The free functions extract run lengths, enlarge a
 * symbol with a margin, or sample a grid down.
 */
#include "BitMatrix.h"

#include "ByteScan.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace Symbra {

BitMatrix::BitMatrix(int width, int height)
	: _width(width)
	, _height(height)
	, _bits(Detail::CheckedGridSize(width, height), UNSET_V)
{
}

// The tag skips the UNSET_V fill, so whoever uses this constructor must write every module before
// reading any.
BitMatrix::BitMatrix(int width, int height, Uninitialised)
	: _width(width)
	, _height(height)
	, _bits(Detail::CheckedGridSize(width, height))
{
}

bool BitMatrix::getChecked(int x, int y) const
{
	// Widened before multiplying, so a large y cannot overflow int ahead of the range check.
	int64_t i = static_cast<int64_t>(y) * _width + x;
	if (i < 0 || i >= static_cast<int64_t>(_bits.size()))
		throw std::out_of_range("BitMatrix: position outside the matrix");
	return _bits[i] != 0;
}

void BitMatrix::flip(int x, int y)
{
	// Called only for its exception; it must come before the unchecked access below.
	getChecked(x, y);
	auto& b = _bits[static_cast<size_t>(y) * _width + x];
	// Stores 1 rather than SET_V for a set module, so code reading the bytes must test for
	// nonzero, not for SET_V.
	b = !b;
}

void BitMatrix::flipAll()
{
	// 16 bytes at a time: a lane comparison yields all ones (SET_V) where the byte is 0 and 0 (UNSET_V) elsewhere.
	using U8x16 = uint8_t __attribute__((vector_size(16)));
	static_assert(SET_V == 0xff && UNSET_V == 0);
	uint8_t* p = _bits.data();
	const size_t n = _bits.size();
	size_t i = 0;
	for (; i + 16 <= n; i += 16) {
		U8x16 v;
		std::memcpy(&v, p + i, 16);
		v = reinterpret_cast<U8x16>(v == 0);
		std::memcpy(p + i, &v, 16);
	}
	for (; i < n; ++i) p[i] = p[i] == 0 ? SET_V : UNSET_V;
}

void BitMatrix::setRegion(int left, int top, int width, int height)
{
	if (top < 0 || left < 0) throw std::invalid_argument("BitMatrix::setRegion(): Left and top must be nonnegative");
	if (height < 1 || width < 1)
		throw std::invalid_argument("BitMatrix::setRegion(): Height and width must be at least 1");
	// The sums are taken in 64 bits so that values near INT_MAX cannot wrap and pass the test.
	if (static_cast<int64_t>(top) + height > _height || static_cast<int64_t>(left) + width > _width)
		throw std::invalid_argument("BitMatrix::setRegion(): The region must fit inside the matrix");
	for (int y = top; y < top + height; ++y)
		std::fill_n(_bits.begin() + static_cast<size_t>(y) * _width + left, width, SET_V);
}

// Turns counterclockwise: (x, y) moves to column y, row width - 1 - x. In a 3 x 2 matrix the top
// right module (2, 0) lands at (0, 0) of the 2 x 3 result.
void BitMatrix::rotate90()
{
	BitMatrix result(_height, _width);
	for (int y = 0; y < _height; ++y)
		for (int x = 0; x < _width; ++x)
			result._bits[static_cast<size_t>(_width - 1 - x) * _height + y] =
				_bits[static_cast<size_t>(y) * _width + x];
	*this = std::move(result);
}

void BitMatrix::rotate180() { std::reverse(_bits.begin(), _bits.end()); }

void BitMatrix::mirror()
{
	if (_width == _height) {
		// Visits each pair across the main diagonal once, since y starts at x + 1; a second visit
		// would swap the pair back.
		for (int x = 0; x < _width; ++x)
			for (int y = x + 1; y < _height; ++y)
				if (get(x, y) != get(y, x)) {
					flip(y, x);
					flip(x, y);
				}
		return;
	}
	// Not square: the reflection is a transposition with swapped sizes.
	BitMatrix result(_height, _width);
	for (int y = 0; y < _height; ++y)
		for (int x = 0; x < _width; ++x)
			result._bits[static_cast<size_t>(x) * _height + y] = _bits[static_cast<size_t>(y) * _width + x];
	*this = std::move(result);
}

// The first set byte in row-major order gives the topmost set row, but left is the leftmost module
// of that row only. The outputs stay untouched when nothing is set.
bool BitMatrix::getTopLeftOnBit(int& left, int& top) const
{
	const ptrdiff_t i = FirstNonZero(_bits.data(), static_cast<ptrdiff_t>(_bits.size()));
	if (i < 0) return false;
	top = static_cast<int>(i / _width);
	left = static_cast<int>(i % _width);
	return true;
}

bool BitMatrix::getBottomRightOnBit(int& right, int& bottom) const
{
	const ptrdiff_t i = LastNonZero(_bits.data(), static_cast<ptrdiff_t>(_bits.size()));
	if (i < 0) return false;
	bottom = static_cast<int>(i / _width);
	right = static_cast<int>(i % _width);
	return true;
}

// The corner searches fix top and bottom for good, while left and right are mere starting values
// that the row loop widens. On a false return, left and top may already have been overwritten.
bool BitMatrix::findBoundingBox(int& left, int& top, int& width, int& height, int minSize) const
{
	int right, bottom;
	if (!getTopLeftOnBit(left, top) || !getBottomRightOnBit(right, bottom) || bottom - top + 1 < minSize) return false;

	for (int y = top; y <= bottom; y++) {
		const uint8_t* row = _bits.data() + static_cast<size_t>(y) * _width;
		if (const ptrdiff_t x = FirstNonZero(row, left); x >= 0) left = static_cast<int>(x);
		// The hit is relative to column right + 1. With right = 4 and a set module in column 7, x
		// is 2 and right becomes 4 + 1 + 2 = 7.
		if (const ptrdiff_t x = LastNonZero(row + right + 1, _width - right - 1); x >= 0)
			right += 1 + static_cast<int>(x);
	}

	width = right - left + 1;
	height = bottom - top + 1;
	return width >= minSize && height >= minSize;
}

// Compares set against unset instead of raw bytes, because flip() leaves 1 where other methods
// write SET_V.
bool BitMatrix::operator==(const BitMatrix& other) const
{
	return _width == other._width && _height == other._height &&
		   std::equal(_bits.begin(), _bits.end(), other._bits.begin(), other._bits.end(),
					  [](data_t a, data_t b) { return (a != 0) == (b != 0); });
}

void GetPatternRow(const BitMatrix& matrix, int r, RunRow& res, bool transpose)
{
	if (transpose) {
		const int w = matrix.width();
		const int h = matrix.height();
		if (r < 0 || r >= w || h <= 0) return res.assign(1, 0);
		// A column is read from the bottom row upwards by stepping back one row width at a time.
		const auto* bottom = matrix.data() + static_cast<size_t>(h - 1) * w + r;
		// The end sits one stride in front of the column top; it is only compared, never dereferenced.
		GetPatternRow(Range<StrideIter<const uint8_t*>>{{bottom, -w}, {bottom - static_cast<ptrdiff_t>(h) * w, -w}},
					  res);
	} else {
		if (r < 0 || r >= matrix.height()) return res.assign(1, 0);
		GetPatternRow(matrix.row(r), res);
	}
}

// The quiet zone counts output pixels and is not scaled. A 21 module symbol with quietZone 4 and
// width and height 100 gets scale (100 - 8) / 21 = 4 and padding (100 - 84) / 2 = 8.
BitMatrix Inflate(BitMatrix&& input, int width, int height, int quietZone)
{
	const int codeWidth = input.width();
	const int codeHeight = input.height();
	// Sizes in 64 bits: a huge quiet zone must not overflow, it gives an output too big to create.
	const int64_t quiet2 = 2 * int64_t(quietZone);
	const int64_t outputWidth64 = std::max<int64_t>(width, codeWidth + quiet2);
	const int64_t outputHeight64 = std::max<int64_t>(height, codeHeight + quiet2);
	if (outputWidth64 > INT_MAX || outputHeight64 > INT_MAX)
		throw std::invalid_argument("Invalid size: width * height is too big");
	const int outputWidth = static_cast<int>(outputWidth64);
	const int outputHeight = static_cast<int>(outputHeight64);

	if (input.width() == outputWidth && input.height() == outputHeight) return std::move(input);

	BitMatrix result(outputWidth, outputHeight);
	// An empty symbol has no modules to scale: just the blank canvas.
	if (codeWidth == 0 || codeHeight == 0) return result;

	// Rounds down to a whole factor, the smaller of both directions, so modules stay square. The
	// empty check above keeps the divisors nonzero.
	const int64_t scale64 = std::min((outputWidth - quiet2) / codeWidth, (outputHeight - quiet2) / codeHeight);
	// A negative quiet zone can ask for a symbol larger than the output: setRegion refuses it.
	if (scale64 < 1 || scale64 * std::max(codeWidth, codeHeight) > INT_MAX)
		throw std::invalid_argument("BitMatrix::setRegion(): The region must fit inside the matrix");
	const int scale = static_cast<int>(scale64);
	const int paddingLeft = static_cast<int>((outputWidth - int64_t(codeWidth) * scale) / 2);
	const int paddingTop = static_cast<int>((outputHeight - int64_t(codeHeight) * scale) / 2);

	for (int y = 0; y < codeHeight; ++y)
		for (int x = 0; x < codeWidth; ++x)
			if (input.get(x, y)) result.setRegion(paddingLeft + x * scale, paddingTop + y * scale, scale, scale);

	return result;
}

// Takes one sample per output module, without averaging: with left = 2 and subSampling = 4, column
// 3 reads input column 14.
BitMatrix Deflate(const BitMatrix& input, int width, int height, float top, float left, float subSampling)
{
	BitMatrix result(width, height);

	for (int y = 0; y < result.height(); y++) {
		const float yOffset = std::fma(static_cast<float>(y), subSampling, top);
		for (int x = 0; x < result.width(); x++) {
			const float xOffset = std::fma(static_cast<float>(x), subSampling, left);
			// The floating-point form of get() truncates toward zero and rejects positions beyond int.
			if (input.get(PointT<float>{xOffset, yOffset})) result.set(x, y);
		}
	}

	return result;
}

} // namespace Symbra
