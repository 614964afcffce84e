#pragma once

#include "Export.h"
#include "ImageView.h"

#include <cstdint>
#include <memory>

namespace Symbra {

/// An ImageView that owns its pixels. Movable, not copyable.
class SB_EXPORT Image : public ImageView {
	std::unique_ptr<uint8_t[]> _memory;

	Image(std::unique_ptr<uint8_t[]>&& memory, int width, int height, ImageFormat format)
		: ImageView(memory.get(), width, height, format)
		, _memory(std::move(memory))
	{
	}

	static std::unique_ptr<uint8_t[]> Allocate(int width, int height, ImageFormat format, bool zeroFill);

public:
	/// An empty image.
	Image() = default;
	/// A zero-filled, packed image of `width` x `height` pixels of `format`.
	/// Throws std::invalid_argument for a width or height below 1.
	Image(int width, int height, ImageFormat format = ImageFormat::Lum)
		: Image(width, height, format, true)
	{
	}
	/// As above; without `zeroFill` the pixels are left uninitialised, for callers that overwrite all of them.
	Image(int width, int height, ImageFormat format, bool zeroFill)
		: Image(Allocate(width, height, format, zeroFill), width, height, format)
	{
	}

	///@{
	/// Moves the pixels; the source is left empty.
	Image(Image&&) noexcept = default;
	Image& operator=(Image&&) noexcept = default;
	///@}
	Image(const Image&) = delete;
	Image& operator=(const Image&) = delete;

	/// Pixel (x, y) for writing.
	uint8_t* data(int x, int y) noexcept { return const_cast<uint8_t*>(ImageView::data(x, y)); }
	/// The first pixel, for writing.
	uint8_t* data() noexcept { return _memory.get(); }
	using ImageView::data;
};

/// An owning 8-bit luminance image.
class LumImage : public Image {
public:
	/// An empty image.
	LumImage() = default;
	/// A packed `width` x `height` gray image, zero-filled unless `zeroFill` is false. Throws
	/// std::invalid_argument for a width or height below 1.
	LumImage(int width, int height, bool zeroFill = true)
		: Image(width, height, ImageFormat::Lum, zeroFill)
	{
	}
};

} // namespace Symbra
