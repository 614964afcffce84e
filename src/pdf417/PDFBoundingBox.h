#pragma once

#include "Nullable.h"
#include "ResultPoint.h"

namespace Symbra::Pdf417 {

/// The image area of a symbol between its row indicator columns, from the corners the detector found. A
/// missing side is taken as the image border.
class BoundingBox {
	int _imgWidth = 0;
	int _imgHeight = 0;
	Nullable<ResultPoint> _topLeft;
	Nullable<ResultPoint> _bottomLeft;
	Nullable<ResultPoint> _topRight;
	Nullable<ResultPoint> _bottomRight;
	int _minX = 0;
	int _maxX = 0;
	int _minY = 0;
	int _maxY = 0;

public:
	BoundingBox() = default;

	int minX() const { return _minX; }
	int maxX() const { return _maxX; }
	int minY() const { return _minY; }
	int maxY() const { return _maxY; }
	int imageWidth() const { return _imgWidth; }
	int imageHeight() const { return _imgHeight; }
	const Nullable<ResultPoint>& topLeft() const { return _topLeft; }
	const Nullable<ResultPoint>& topRight() const { return _topRight; }
	const Nullable<ResultPoint>& bottomLeft() const { return _bottomLeft; }
	const Nullable<ResultPoint>& bottomRight() const { return _bottomRight; }

	/// Valid with both left corners (and then the bottom-right one if the top-right one is there) or without the
	/// top-left corner but with both right ones.
	static bool Create(int imgWidth, int imgHeight, const Nullable<ResultPoint>& topLeft,
					   const Nullable<ResultPoint>& bottomLeft, const Nullable<ResultPoint>& topRight,
					   const Nullable<ResultPoint>& bottomRight, BoundingBox& result);

	/// The box from the left corners of `leftBox` and the right corners of `rightBox`, or the one that is there.
	static bool Merge(const Nullable<BoundingBox>& leftBox, const Nullable<BoundingBox>& rightBox,
					  Nullable<BoundingBox>& result);

	/// The box with the top corner of one side moved up by `missingStartRows` and the bottom corner moved down
	/// by `missingEndRows` pixel rows, within the image.
	static bool AddMissingRows(const BoundingBox& box, int missingStartRows, int missingEndRows, bool isLeft,
							   BoundingBox& result);

private:
	void calculateMinMaxValues();
};

} // namespace Symbra::Pdf417
