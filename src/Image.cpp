#include "Image.h"

#include <limits>
#include <memory>
#include <stdexcept>

namespace Symbra {

std::unique_ptr<uint8_t[]> Image::Allocate(int width, int height, ImageFormat format, bool zeroFill)
{
	// The view's own checks run after the allocation; size errors must not turn into a huge or negative request.
	if (width <= 0 || height <= 0)
		throw std::invalid_argument("Neither width nor height of ImageView can be less or equal to 0");
	long long rowBytes = static_cast<long long>(width) * PixStride(format);
	if (rowBytes > std::numeric_limits<int>::max()) throw std::invalid_argument("Maximum image width/height is 65535");
	auto size = static_cast<size_t>(rowBytes) * height;
	if (zeroFill) return std::make_unique<uint8_t[]>(size);
#if defined(__cpp_lib_smart_ptr_for_overwrite)
	return std::make_unique_for_overwrite<uint8_t[]>(size);
#else
	// The same uninitialised array for standard libraries without make_unique_for_overwrite (libc++ 14).
	return std::unique_ptr<uint8_t[]>(new uint8_t[size]);
#endif
}

} // namespace Symbra
