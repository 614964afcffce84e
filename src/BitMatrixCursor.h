#pragma once

#include "BitMatrix.h"
#include "Point.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace Symbra {

/// A quarter turn relative to a cursor's direction (y pointing down, so TurnRight is clockwise on screen).
enum Direction : signed char {
	TurnLeft = -1,
	TurnRight = 1,
};

inline Direction opposite(Direction dir) noexcept { return dir == TurnLeft ? TurnRight : TurnLeft; }

/// A position and a step vector on a BitMatrix, for walking the binarized image pixel by pixel.
/// POINT is PointI or PointF; a PointF cursor keeps its direction as a Bresenham step (the larger
/// component is +-1) and reads the pixel at the truncated position.
template<typename POINT>
class BitMatrixCursor {
public:
	using value_t = typename POINT::value_t;

	/// The colour at a position. OffImage (-1) also means "no edge" for edgeAt(); note that White is 0,
	/// so compare with OffImage rather than testing a Value for truth.
	enum Value : signed char {
		OffImage = -1,
		White = 0,
		Black = 1,
	};

	const BitMatrix* image;
	POINT pos;
	POINT dir;

	BitMatrixCursor(const BitMatrix& image, POINT pos, POINT dir)
		: image(&image)
		, pos(pos)
	{
		setDir(dir);
	}

	bool isIn(POINT q) const { return 0 <= q.x && q.x < image->width() && 0 <= q.y && q.y < image->height(); }
	bool inImage() const { return isIn(pos); }

	Value testAt(POINT q) const
	{
		if (!isIn(q)) return OffImage;
		return image->get(static_cast<int>(q.x), static_cast<int>(q.y)) ? Black : White;
	}

	bool blackAt(POINT q) const { return testAt(q) == Black; }
	bool whiteAt(POINT q) const { return testAt(q) == White; }
	bool isBlack() const { return blackAt(pos); }
	bool isWhite() const { return whiteAt(pos); }

	POINT front() const noexcept { return dir; }
	POINT back() const noexcept { return {-dir.x, -dir.y}; }
	POINT left() const noexcept { return {dir.y, -dir.x}; }
	POINT right() const noexcept { return {-dir.y, dir.x}; }
	POINT direction(Direction d) const noexcept { return d == TurnRight ? right() : left(); }

	/// The colour at pos if the pixel at pos + v differs from it (an edge), else OffImage.
	Value edgeAt(POINT v) const
	{
		Value here = testAt(pos);
		return testAt(pos + v) != here ? here : OffImage;
	}
	Value edgeAt(Direction d) const { return edgeAt(direction(d)); }
	Value edgeAtFront() const { return edgeAt(front()); }
	Value edgeAtBack() const { return edgeAt(back()); }
	Value edgeAtLeft() const { return edgeAt(left()); }
	Value edgeAtRight() const { return edgeAt(right()); }

	void setDir(POINT d)
	{
		if constexpr (std::is_floating_point_v<value_t>)
			dir = bresenhamDirection(d);
		else
			dir = d;
	}

	void turn(Direction d) noexcept { dir = direction(d); }
	void turnLeft() noexcept { dir = left(); }
	void turnRight() noexcept { dir = right(); }
	void reverse() noexcept { dir = back(); }

	BitMatrixCursor turned(Direction d) const noexcept
	{
		auto res = *this;
		res.turn(d);
		return res;
	}
	BitMatrixCursor reversed() const noexcept
	{
		auto res = *this;
		res.reverse();
		return res;
	}
	BitMatrixCursor movedBy(POINT d) const noexcept
	{
		auto res = *this;
		res.pos += d;
		return res;
	}

	/// Moves s steps along dir; returns whether the new position is in the image.
	bool step(value_t s = 1)
	{
		pos += s * dir;
		return inImage();
	}

	/// Steps until the nth colour change (leaving the image counts as one), looking at most range
	/// steps ahead (0: no limit). With backup, stops one step short, on the last pixel before the
	/// edge. Returns the number of steps taken, or 0 if the nth edge was not found (the cursor then
	/// still moves by the steps taken).
	int stepToEdge(int nth = 1, int range = 0, bool backup = false)
	{
		int steps = 0;
		Value lv = testAt(pos);
		while (nth > 0 && (range == 0 || steps < range) && lv != OffImage) {
			++steps;
			Value v = testAt(pos + steps * dir);
			if (v != lv) {
				lv = v;
				--nth;
			}
		}
		if (backup) --steps;
		pos += steps * dir;
		return nth == 0 ? steps : 0;
	}

	/// One step along an edge that is kept on side edgeSide, turning round convex and concave corners.
	/// With passCorner, a convex corner is passed in the same call.
	bool stepAlongEdge(Direction edgeSide, bool passCorner = false)
	{
		if (edgeAt(edgeSide) == OffImage) {
			turn(edgeSide);
		} else if (edgeAtFront() != OffImage) {
			turn(opposite(edgeSide));
			if (edgeAtFront() != OffImage) {
				turn(opposite(edgeSide));
				if (edgeAtFront() != OffImage) return false;
			}
		}

		bool ok = step();

		if (ok && passCorner && edgeAt(edgeSide) == OffImage) {
			turn(edgeSide);
			ok = step();
		}

		return ok;
	}

	/// The lengths of the next N runs, each measured with stepToEdge(1, range).
	template<typename ARRAY>
	ARRAY readPattern(int range = 0)
	{
		ARRAY res = {};
		for (auto& e : res) e = static_cast<typename ARRAY::value_type>(stepToEdge(1, range));
		return res;
	}

	/// As readPattern, but first skips up to maxLeadWhite white pixels when the cursor is on white
	/// (all zeros when no black is found within that distance).
	template<typename ARRAY>
	ARRAY readPatternFromBlack(int maxLeadWhite, int range = 0)
	{
		if (maxLeadWhite && isWhite() && !stepToEdge(1, maxLeadWhite)) return {};
		return readPattern<ARRAY>(range);
	}
};

using BitMatrixCursorI = BitMatrixCursor<PointI>;
using BitMatrixCursorF = BitMatrixCursor<PointF>;

/// Counts run lengths along a straight line directly in the byte storage of a BitMatrix, with a
/// precomputed stride and the number of steps left before the image border, so that each step is a
/// single unchecked byte compare.
class FastEdgeToEdgeCounter {
	const BitMatrix::data_t* _data = nullptr;
	std::ptrdiff_t _index = 0; // current pixel, as an offset into _data
	int _stride = 0;
	int _stepsLeft = 0; // steps until the last pixel before the border; negative when off the image

public:
	explicit FastEdgeToEdgeCounter(const BitMatrixCursorI& cur)
		: _data(cur.image->data())
		, _stride(cur.dir.x + cur.dir.y * cur.image->width())
	{
		if (!cur.inImage()) {
			_stepsLeft = -1; // nothing can be read
			return;
		}
		_index = static_cast<std::ptrdiff_t>(cur.pos.y) * cur.image->width() + cur.pos.x;
		// (A unit step, the common case, needs no division.)
		auto stepsTo = [](int pos, int d, int size) {
			if (d == 1) return size - 1 - pos;
			if (d == -1) return pos;
			return d > 0 ? (size - 1 - pos) / d : d < 0 ? pos / -d : INT_MAX;
		};
		_stepsLeft = std::min(stepsTo(cur.pos.x, cur.dir.x, cur.image->width()),
							  stepsTo(cur.pos.y, cur.dir.y, cur.image->height()));
	}

	/// The number of steps to the next colour change within range. Stepping past the image border
	/// counts as an edge, as in BitMatrixCursor::stepToEdge. Returns 0 (and does not move) if there is
	/// no edge within range.
	int stepToNextEdge(int range)
	{
		int maxSteps = std::max(0, std::min(range, _stepsLeft));
		for (int s = 1; s <= maxSteps; ++s) {
			if (_data[_index + static_cast<std::ptrdiff_t>(s) * _stride] != _data[_index]) {
				_index += static_cast<std::ptrdiff_t>(s) * _stride;
				_stepsLeft -= s;
				return s;
			}
		}
		if (range < _stepsLeft) return 0;
		// The border was reached within range.
		_index += static_cast<std::ptrdiff_t>(maxSteps + 1) * _stride;
		_stepsLeft -= maxSteps + 1;
		return maxSteps + 1;
	}
};

} // namespace Symbra
