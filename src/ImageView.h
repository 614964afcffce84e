#pragma once

#include "Export.h"

#include <cstddef>
#include <cstdint>

namespace Symbra {

/// Pixel layout code: bits 24-31 bytes per pixel, 16-23 byte index of red, 8-15 of green, 0-7 of blue.
enum class ImageFormat : uint32_t {
	None = 0,
	Lum = 0x01000000,
	RGB = 0x03000102,
	BGR = 0x03020100,
	RGBX = 0x04000102,
};

constexpr inline int PixStride(ImageFormat format) { return (static_cast<uint32_t>(format) >> 24) & 0xFF; }
constexpr inline int RedIndex(ImageFormat format) { return (static_cast<uint32_t>(format) >> 16) & 0xFF; }
constexpr inline int GreenIndex(ImageFormat format) { return (static_cast<uint32_t>(format) >> 8) & 0xFF; }
constexpr inline int BlueIndex(ImageFormat format) { return static_cast<uint32_t>(format) & 0xFF; }

/// A non-owning view on pixels in caller-owned memory. The byte of pixel (x, y) starts at
/// data + y * rowStride + x * pixelStride; both strides may be negative.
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

	const uint8_t* data() const noexcept { return _data; }
	ImageFormat format() const noexcept { return _format; }
	int width() const noexcept { return _width; }
	int height() const noexcept { return _height; }
	int pixelStride() const noexcept { return _pixStride; }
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
