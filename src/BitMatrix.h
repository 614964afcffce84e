#pragma once

#include "Export.h"
#include "Matrix.h"
#include "PatternRow.h"
#include "Point.h"
#include "Range.h"

#include <climits>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

namespace Symbra {

class BinaryBitmap;

namespace Detail {

/// Allocator that leaves default-constructed elements uninitialised, so that a buffer about to be
/// overwritten completely is not cleared first.
template<typename T>
struct DefaultInitAllocator : std::allocator<T> {
	template<typename U>
	struct rebind {
		using other = DefaultInitAllocator<U>;
	};
	using std::allocator<T>::allocator;

	template<typename U>
	void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>)
	{
		::new (static_cast<void*>(p)) U;
	}
	template<typename U, typename... Args>
	void construct(U* p, Args&&... args)
	{
		::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
	}
};

} // namespace Detail

/// A two-dimensional grid of modules, one byte per module: 0 is white (unset), 255 black (set). Every
/// reader treats any non-zero byte as set. Movable; copying is explicit through copy().
class SB_EXPORT BitMatrix {
public:
	using data_t = uint8_t; ///< the byte of one module

	static constexpr data_t SET_V = 0xff; ///< byte of a set (black) module
	static constexpr data_t UNSET_V = 0;  ///< byte of an unset (white) module

private:
	int _width = 0;
	int _height = 0;
	std::vector<data_t, Detail::DefaultInitAllocator<data_t>> _bits;

	BitMatrix(const BitMatrix&) = default;
	BitMatrix& operator=(const BitMatrix&) = delete;

	// Checked read of the linear index y * width + x; throws std::out_of_range outside the element range.
	bool getChecked(int x, int y) const;

	// A matrix whose modules are left undefined, for binarizers that write every module anyway.
	struct Uninitialised {};
	BitMatrix(int width, int height, Uninitialised);
	friend class BinaryBitmap;

public:
	/// An empty 0 x 0 matrix.
	BitMatrix() = default;
	/// A `width` x `height` matrix of unset modules. Throws std::invalid_argument "Invalid size: width * height
	/// is too big" for a negative size or more than INT_MAX modules.
	BitMatrix(int width, int height);
	/// A square `dimension` x `dimension` matrix of unset modules.
	explicit BitMatrix(int dimension)
		: BitMatrix(dimension, dimension)
	{
	}

	///@{
	/// Moves the modules; the source is left empty.
	BitMatrix(BitMatrix&&) noexcept = default;
	BitMatrix& operator=(BitMatrix&&) noexcept = default;
	///@}

	/// A deep copy (the copy constructor is private so that copies are never made by accident).
	BitMatrix copy() const { return *this; }

	/// Width in modules.
	int width() const { return _width; }
	/// Height in modules.
	int height() const { return _height; }
	/// True for a matrix without modules.
	bool empty() const { return _bits.empty(); }

	/// Module (x, y), unchecked: the caller keeps 0 <= x < width() and 0 <= y < height().
	bool get(int x, int y) const { return _bits[static_cast<size_t>(y) * _width + x] != 0; }
	/// Sets (or with `val` false clears) module (x, y), unchecked.
	void set(int x, int y, bool val = true) { _bits[static_cast<size_t>(y) * _width + x] = val ? SET_V : UNSET_V; }

	/// Checked access: throws std::out_of_range when the linear index is outside the matrix.
	template<typename T>
	bool get(PointT<T> p) const
	{
		// The int conversion below is defined only inside (INT_MIN - 1, INT_MAX + 1); 2^31 is exact in any
		// floating-point type, INT_MAX is not (in float). The comparisons are false for NaN too.
		if constexpr (std::is_floating_point_v<T>) {
			constexpr T limit = T(2147483648.0);
			if (!((p.x > -limit) && (p.x < limit) && (p.y > -limit) && (p.y < limit)))
				throw std::out_of_range("BitMatrix: position outside the matrix");
		}
		return getChecked(static_cast<int>(p.x), static_cast<int>(p.y));
	}

	/// True when `p` lies inside the matrix with at least `border` modules to spare on every side.
	template<typename T>
	bool isIn(PointT<T> p, int border = 0) const
	{
		return border <= p.x && p.x < _width - border && border <= p.y && p.y < _height - border;
	}
	/// True when (x, y) is a module of the matrix.
	bool isIn(int x, int y) const { return x >= 0 && x < _width && y >= 0 && y < _height; }

	/// Replaces the module by its logical negation (set -> 0, unset -> 1); checked like get(PointT).
	void flip(int x, int y);

	/// Replaces every byte by 255 if it is 0, else by 0.
	void flipAll();

	/// Sets the rectangle of width x height modules at (left, top); throws std::invalid_argument for a
	/// negative corner, an empty size or a rectangle that does not fit.
	void setRegion(int left, int top, int width, int height);

	/// Quarter turn counter-clockwise (y pointing down): module (x, y) moves to (y, width - 1 - x).
	void rotate90();
	/// Half turn: module (x, y) moves to (width - 1 - x, height - 1 - y).
	void rotate180();

	/// Reflects the matrix about its main diagonal: (x, y) and (y, x) swap.
	void mirror();

	/// First set module in row-major order; false if there is none.
	bool getTopLeftOnBit(int& left, int& top) const;
	/// Last set module in row-major order; false if there is none.
	bool getBottomRightOnBit(int& right, int& bottom) const;
	/// Smallest rectangle holding all set modules; false if none or when smaller than minSize either way.
	bool findBoundingBox(int& left, int& top, int& width, int& height, int minSize = 1) const;

	///@{
	/// Row `y` (unchecked) as a range of module bytes.
	Range<data_t*> row(int y) { return {_bits.data() + y * _width, _bits.data() + (y + 1) * _width}; }
	Range<const data_t*> row(int y) const { return {_bits.data() + y * _width, _bits.data() + (y + 1) * _width}; }
	///@}

	/// Column x from top to bottom.
	Range<StrideIter<const data_t*>> col(int x) const
	{
		return {{_bits.data() + x, _width}, {_bits.data() + x + _height * _width, _width}};
	}

	///@{
	/// The module bytes, row after row, width() bytes per row.
	const data_t* data() const { return _bits.data(); }
	data_t* data() { return _bits.data(); }
	///@}

	/// Equal size and equal set modules (bytes are compared by their set state).
	bool operator==(const BitMatrix& other) const;
};

/// Fills res with the run lengths of row r, or with transpose of column r read from the bottom to the top.
SB_EXPORT void GetPatternRow(const BitMatrix& matrix, int r, RunRow& res, bool transpose);

/// Scales a symbol up to at least width x height with at least quietZone white modules on each side.
/// Returns the input unchanged when no scaling or margin is needed.
SB_EXPORT BitMatrix Inflate(BitMatrix&& input, int width, int height, int quietZone);

/// Samples a width x height grid out of a larger matrix: module (x, y) is read at
/// (left + x * subSampling, top + y * subSampling). Throws std::out_of_range when a sample is outside.
SB_EXPORT BitMatrix Deflate(const BitMatrix& input, int width, int height, float top, float left, float subSampling);

/// A matrix of the same size with black where set and white elsewhere.
template<typename T>
Matrix<T> ToMatrix(const BitMatrix& in, T black = 0, T white = ~0)
{
	Matrix<T> res(in.width(), in.height());
	for (int y = 0; y < in.height(); ++y)
		for (int x = 0; x < in.width(); ++x) res.set(x, y, in.get(x, y) ? black : white);
	return res;
}

/// Set where the cell equals 1, when on equals 1; else set where the cell does not equal 1.
template<typename T>
BitMatrix ToBitMatrix(const Matrix<T>& in, T on)
{
	const bool onIsOne = on == static_cast<T>(1);
	BitMatrix res(in.width(), in.height());
	for (int y = 0; y < in.height(); ++y)
		for (int x = 0; x < in.width(); ++x) res.set(x, y, (in.get(x, y) == static_cast<T>(1)) == onIsOne);
	return res;
}

} // namespace Symbra
