/*
 * Checks and stores the layout of caller-owned pixels, and turns a view by choosing another corner
 * as its start and exchanging or negating the strides.
 */
#include "ImageView.h"

#include <cstdio>
#include <limits>
#include <stdexcept>

namespace Symbra {

ImageView::ImageView(const uint8_t* data, int width, int height, ImageFormat format, int rowStride, int pixStride)
	: _data(data)
	, _format(format)
	, _width(width)
	, _height(height)
{
	// Must precede the null check, which would throw for this all-zero call too.
	if (!data && width == 0 && height == 0 && rowStride == 0 && pixStride == 0) {
		fprintf(stderr,
				"symbra deprecation warning: ImageView(nullptr, ...) will throw in the future, use ImageView()\n");
		_pixStride = PixStride(format);
		return;
	}
	if (!data) throw std::invalid_argument("Can not construct an ImageView from a NULL pointer");
	if (width <= 0 || height <= 0)
		throw std::invalid_argument("Neither width nor height of ImageView can be less or equal to 0");

	_pixStride = pixStride ? pixStride : PixStride(format);
	if (rowStride) {
		_rowStride = rowStride;
	} else {
		// The default row stride must be representable; this only fails for widths far beyond what the reader
		// accepts, so report it as such.
		long long defaultRowStride = static_cast<long long>(width) * _pixStride;
		// A negative pixel stride makes the default negative too, hence the lower bound: width 100
		// with stride -1 gives -100.
		if (defaultRowStride > std::numeric_limits<int>::max() || defaultRowStride < std::numeric_limits<int>::min())
			throw std::invalid_argument("Maximum image width/height is 65535");
		_rowStride = static_cast<int>(defaultRowStride);
	}
}

ImageView ImageView::rotated(int degrees) const
{
	// Turning an empty view gives the same empty view.
	if (!_data) return *this;
	const ptrdiff_t W = _width, H = _height, P = _pixStride, R = _rowStride;
	switch ((static_cast<long long>(degrees) + 360) % 360) {
	case 90:
		// The bottom-left pixel comes first; x then climbs the old rows and y follows the old
		// columns. A packed 4 x 3 gray view starts at byte 8, with row stride 1 and pixel stride
		// -4.
		return {_data + R * (H - 1), _height, _width, _format, _pixStride, -_rowStride};
	case 180:
		return {_data + R * (H - 1) + P * (W - 1), _width, _height, _format, -_rowStride, -_pixStride};
	case 270:
		return {_data + P * (W - 1), _height, _width, _format, -_pixStride, _rowStride};
	default:
		return *this;
	}
}

} // namespace Symbra
