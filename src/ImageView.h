#pragma once

#include "Export.h"

#include <cstddef>
#include <cstdint>

namespace Symbra {

/// Pixel layout code: bits 24-31 bytes per pixel, 16-23 byte index of red, 8-15 of green, 0-7 of blue.
enum class ImageFormat : uint32_t {
	None = 0,          ///< no pixels; refused by the read functions
	Lum = 0x01000000,  ///< one byte of luminance (gray) per pixel
	RGB = 0x03000102,  ///< three bytes per pixel: red, green, blue
	BGR = 0x03020100,  ///< three bytes per pixel: blue, green, red
	RGBX = 0x04000102, ///< four bytes per pixel: red, green, blue and one ignored
};

/// Bytes per pixel of `format` (1, 3 or 4; 0 for None).
constexpr inline int PixStride(ImageFormat format) { return (static_cast<uint32_t>(format) >> 24) & 0xFF; }
/// Offset of the red byte within a pixel of `format`.
constexpr inline int RedIndex(ImageFormat format) { return (static_cast<uint32_t>(format) >> 16) & 0xFF; }
/// Offset of the green byte within a pixel of `format`.
constexpr inline int GreenIndex(ImageFormat format) { return (static_cast<uint32_t>(format) >> 8) & 0xFF; }
/// Offset of the blue byte within a pixel of `format`.
constexpr inline int BlueIndex(ImageFormat format) { return static_cast<uint32_t>(format) & 0xFF; }

/// A non-owning view on pixels in caller-owned memory. The byte of pixel (x, y) starts at
/// data + y * rowStride + x * pixelStride; both strides may be negative.
///
/// The view neither copies nor frees the pixels: they must stay valid and unchanged while a read that uses
/// the view runs. A gray (Lum) view with a pixel stride of 1 is read in place; other layouts are converted
/// to gray first (one copy of the image). Strides let a view describe a plane inside a larger buffer, such as
/// the luminance plane of a YUV camera frame, a region of interest, or a mirrored or rotated image.
///
/// @code
/// // The Y (luminance) plane of an NV21 frame is its first width * height bytes, row after row
/// // (rowStride: the camera's row pitch in bytes, often larger than the width).
/// Symbra::ImageView y(frame, width, height, Symbra::ImageFormat::Lum, rowStride);
/// // A region of interest: the middle third of the rows, without copying.
/// Symbra::ImageView band(y.data(0, height / 3), width, height / 3, Symbra::ImageFormat::Lum, rowStride);
/// // An RGB buffer whose rows are padded to 4 bytes.
/// Symbra::ImageView rgb(pixels, w, h, Symbra::ImageFormat::RGB, (3 * w + 3) / 4 * 4);
/// auto results = Symbra::ReadBarcodes(band.rotated(90));
/// @endcode
class SB_EXPORT ImageView {
protected:
	const uint8_t* _data = nullptr;
	ImageFormat _format = ImageFormat::None;
	int _width = 0, _height = 0, _pixStride = 0, _rowStride = 0;

public:
	/// An empty view.
	ImageView() = default;

	/// A view of `width` x `height` pixels of `format` at `data`. A stride of 0 means the default: the format's
	/// bytes per pixel, and width * pixelStride for the row stride.
	/// Throws std::invalid_argument for a null `data` (unless everything else is 0 too, which gives an empty
	/// view and a deprecation warning on stderr) and for a width or height below 1.
	ImageView(const uint8_t* data, int width, int height, ImageFormat format, int rowStride = 0, int pixStride = 0);

	/// The first byte of pixel (0, 0).
	const uint8_t* data() const noexcept { return _data; }
	/// The pixel layout.
	ImageFormat format() const noexcept { return _format; }
	/// Width in pixels.
	int width() const noexcept { return _width; }
	/// Height in pixels.
	int height() const noexcept { return _height; }
	/// Bytes from one pixel to the next in a row (may be negative).
	int pixelStride() const noexcept { return _pixStride; }
	/// Bytes from one row to the next (may be negative).
	int rowStride() const noexcept { return _rowStride; }

	/// The first byte of pixel (x, y).
	const uint8_t* data(int x, int y) const noexcept
	{
		return _data + static_cast<ptrdiff_t>(y) * _rowStride + static_cast<ptrdiff_t>(x) * _pixStride;
	}

	/// The same pixels turned clockwise by `degrees` (90, 180 or 270, modulo 360; other angles give an unchanged
	/// view). No pixels are copied: only the start address and the strides change.
	ImageView rotated(int degrees) const;
};

} // namespace Symbra
