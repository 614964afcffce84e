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
	using value_t = T; ///< the element type

	/// An empty 0 x 0 matrix.
	Matrix() = default;
	/// A `width` x `height` matrix filled with `val`. Throws std::invalid_argument "Invalid size: width * height is
	/// too big" for a negative size or more than INT_MAX elements.
	Matrix(int width, int height, value_t val = {})
		: _width(width)
		, _height(height)
		, _data(Detail::CheckedGridSize(width, height), val)
	{
	}
	///@{
	/// Moves the elements; the source is left empty.
	Matrix(Matrix&&) noexcept = default;
	Matrix& operator=(Matrix&&) noexcept = default;
	///@}

	/// A deep copy.
	Matrix copy() const { return *this; }

	/// Number of columns.
	int width() const { return _width; }
	/// Number of rows.
	int height() const { return _height; }
	/// Number of elements (width x height).
	int size() const { return static_cast<int>(_data.size()); }
	/// True without elements.
	bool empty() const { return _data.empty(); }

	/// True when (x, y) is an element of the matrix.
	bool isIn(int x, int y) const { return x >= 0 && x < _width && y >= 0 && y < _height; }

	///@{
	/// Element (x, y), unchecked: the caller keeps the position inside the matrix (see at() for a checked read).
	value_t& operator()(int x, int y) { return _data[static_cast<size_t>(y) * _width + x]; }
	const value_t& operator()(int x, int y) const { return _data[static_cast<size_t>(y) * _width + x]; }
	const value_t& get(int x, int y) const { return operator()(x, y); }
	void set(int x, int y, value_t value) { operator()(x, y) = value; }
	///@}

	/// Bounds-checked access; throws std::out_of_range.
	const value_t& at(int x, int y) const
	{
		if (!isIn(x, y)) throw std::out_of_range("Matrix::at(): position outside the matrix");
		return operator()(x, y);
	}

	/// Sets every element to `value`.
	void clear(value_t value = {}) { std::fill(_data.begin(), _data.end(), value); }

	///@{
	/// The elements, row after row.
	const value_t* data() const { return _data.data(); }
	value_t* data() { return _data.data(); }
	auto begin() const { return _data.begin(); }
	auto end() const { return _data.end(); }
	auto begin() { return _data.begin(); }
	auto end() { return _data.end(); }
	///@}

	///@{
	/// Row `y` (unchecked) as a range.
	Range<const value_t*> row(int y) const { return {data() + y * _width, data() + (y + 1) * _width}; }
	Range<value_t*> row(int y) { return {data() + y * _width, data() + (y + 1) * _width}; }
	///@}

	/// Same size and equal elements.
	bool operator==(const Matrix& other) const
	{
		return _width == other._width && _height == other._height && _data == other._data;
	}
};

} // namespace Symbra
