#pragma once

#include "Export.h"
#include "Range.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace Symbra {

namespace Detail {

/// Number of elements of a width x height grid; throws when the product does not fit a 32-bit int.
inline int CheckedGridSize(int width, int height)
{
	if (width < 0 || height < 0 || static_cast<int64_t>(width) * height > INT_MAX)
		throw std::invalid_argument("Invalid size: width * height is too big");
	return width * height;
}

} // namespace Detail

/// A generic row-major two-dimensional grid. Movable; copying is explicit through copy().
template<class T>
class Matrix {
	int _width = 0;
	int _height = 0;
	std::vector<T> _data;

	Matrix(const Matrix&) = default;
	Matrix& operator=(const Matrix&) = default;

public:
	using value_t = T;

	Matrix() = default;
	Matrix(int width, int height, value_t val = {})
		: _width(width)
		, _height(height)
		, _data(Detail::CheckedGridSize(width, height), val)
	{
	}
	Matrix(Matrix&&) noexcept = default;
	Matrix& operator=(Matrix&&) noexcept = default;

	Matrix copy() const { return *this; }

	int width() const { return _width; }
	int height() const { return _height; }
	int size() const { return static_cast<int>(_data.size()); }
	bool empty() const { return _data.empty(); }

	bool isIn(int x, int y) const { return x >= 0 && x < _width && y >= 0 && y < _height; }

	value_t& operator()(int x, int y) { return _data[static_cast<size_t>(y) * _width + x]; }
	const value_t& operator()(int x, int y) const { return _data[static_cast<size_t>(y) * _width + x]; }
	const value_t& get(int x, int y) const { return operator()(x, y); }
	void set(int x, int y, value_t value) { operator()(x, y) = value; }

	/// Bounds-checked access; throws std::out_of_range.
	const value_t& at(int x, int y) const
	{
		if (!isIn(x, y)) throw std::out_of_range("Matrix::at(): position outside the matrix");
		return operator()(x, y);
	}

	void clear(value_t value = {}) { std::fill(_data.begin(), _data.end(), value); }

	const value_t* data() const { return _data.data(); }
	value_t* data() { return _data.data(); }
	auto begin() const { return _data.begin(); }
	auto end() const { return _data.end(); }
	auto begin() { return _data.begin(); }
	auto end() { return _data.end(); }

	Range<const value_t*> row(int y) const { return {data() + y * _width, data() + (y + 1) * _width}; }
	Range<value_t*> row(int y) { return {data() + y * _width, data() + (y + 1) * _width}; }

	bool operator==(const Matrix& other) const
	{
		return _width == other._width && _height == other._height && _data == other._data;
	}
};

} // namespace Symbra
