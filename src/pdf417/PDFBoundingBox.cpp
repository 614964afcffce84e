/*
 * Builds boxes from corner points that may be partly absent. Merge and AddMissingRows choose new
 * corners and pass them to Create, which checks them, fills in an absent side and derives the
 * integer limits. A box made by Create therefore has all four corners, which the other two
 * functions rely on when they dereference them.
 */
#include "pdf417/PDFBoundingBox.h"

#include <algorithm>

namespace Symbra::Pdf417 {

bool BoundingBox::Create(int imgWidth, int imgHeight, const Nullable<ResultPoint>& topLeft,
						 const Nullable<ResultPoint>& bottomLeft, const Nullable<ResultPoint>& topRight,
						 const Nullable<ResultPoint>& bottomRight, BoundingBox& result)
{
	const bool valid = (!topLeft && topRight && bottomRight) || (topLeft && bottomLeft && (!topRight || bottomRight));
	// On failure `result` keeps its previous content.
	if (!valid) return false;
	// The corners arrive by reference, so they must not be members of `result`: this reset would
	// clear them before they are copied.
	result = BoundingBox();
	result._imgWidth = imgWidth;
	result._imgHeight = imgHeight;
	result._topLeft = topLeft;
	result._bottomLeft = bottomLeft;
	result._topRight = topRight;
	result._bottomRight = bottomRight;
	result.calculateMinMaxValues();
	return true;
}

void BoundingBox::calculateMinMaxValues()
{
	// An absent top corner replaces its whole side, even if the bottom corner of that side was
	// given. The heights come from the opposite side, so the substituted edge is vertical at the
	// image border.
	if (!_topLeft) {
		_topLeft = ResultPoint(0.0, _topRight->y);
		_bottomLeft = ResultPoint(0.0, _bottomRight->y);
	} else if (!_topRight) {
		_topRight = ResultPoint(static_cast<double>(_imgWidth - 1), _topLeft->y);
		_bottomRight = ResultPoint(static_cast<double>(_imgWidth - 1), _bottomLeft->y);
	}
	_minX = static_cast<int>(std::min(_topLeft->x, _bottomLeft->x));
	_maxX = static_cast<int>(std::max(_topRight->x, _bottomRight->x));
	_minY = static_cast<int>(std::min(_topLeft->y, _topRight->y));
	_maxY = static_cast<int>(std::max(_bottomLeft->y, _bottomRight->y));
}

bool BoundingBox::Merge(const Nullable<BoundingBox>& leftBox, const Nullable<BoundingBox>& rightBox,
						Nullable<BoundingBox>& result)
{
	// With both boxes absent this still returns true and leaves `result` null, so callers must
	// test the result as well.
	if (!leftBox) {
		result = rightBox;
		return true;
	}
	if (!rightBox) {
		result = leftBox;
		return true;
	}
	BoundingBox box;
	if (!Create(leftBox->_imgWidth, leftBox->_imgHeight, leftBox->_topLeft, leftBox->_bottomLeft, rightBox->_topRight,
				rightBox->_bottomRight, box))
		return false;
	result = box;
	return true;
}

bool BoundingBox::AddMissingRows(const BoundingBox& box, int missingStartRows, int missingEndRows, bool isLeft,
								 BoundingBox& result)
{
	// Working on copies keeps the corners intact when `result` is the same object as `box`.
	auto newTopLeft = box._topLeft;
	auto newBottomLeft = box._bottomLeft;
	auto newTopRight = box._topRight;
	auto newBottomRight = box._bottomRight;

	if (missingStartRows > 0) {
		const auto& top = isLeft ? box._topLeft : box._topRight;
		// A top corner at y = 12 with 20 missing rows would land at -8 and is held at 0.
		const int newMinY = std::max(0, static_cast<int>(top->y) - missingStartRows);
		ResultPoint newTop(top->x, static_cast<double>(newMinY));
		if (isLeft)
			newTopLeft = newTop;
		else
			newTopRight = newTop;
	}
	if (missingEndRows > 0) {
		const auto& bottom = isLeft ? box._bottomLeft : box._bottomRight;
		const int newMaxY = std::min(static_cast<int>(bottom->y) + missingEndRows, box._imgHeight - 1);
		ResultPoint newBottom(bottom->x, static_cast<double>(newMaxY));
		if (isLeft)
			newBottomLeft = newBottom;
		else
			newBottomRight = newBottom;
	}
	return Create(box._imgWidth, box._imgHeight, newTopLeft, newBottomLeft, newTopRight, newBottomRight, result);
}

} // namespace Symbra::Pdf417
