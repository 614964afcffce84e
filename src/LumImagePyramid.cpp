#include "LumImagePyramid.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace Symbra {

namespace {

// (306 R + 601 G + 117 B + 512) >> 10, the weights summing to 1024 so that grey keeps its value, computed exactly
// in 16 bits so that vectorised loops handle twice as many pixels per instruction: with 306 = 256 + 50,
// 601 = 512 + 89 and 50 + 89 + 117 = 256, the sum is 256 (R + 2 G + 2) + low with low = 50 R + 89 G + 117 B
// <= 65280, and floor(sum / 1024) = (R + 2 G + 2 + (low >> 8)) >> 2.
inline uint8_t RGBToLum(unsigned r, unsigned g, unsigned b)
{
	auto low = static_cast<uint16_t>(50 * r + 89 * g + 117 * b);
	return static_cast<uint8_t>(static_cast<uint16_t>(r + 2 * g + 2 + (low >> 8)) >> 2);
}

// One row of a layout with constant pixel stride and channel offsets, as a plain counted loop over restrict
// pointers so that the compiler can vectorise it.
template<int PS, int R, int G, int B>
[[gnu::always_inline]] inline void ConvertRow(const uint8_t* __restrict src, uint8_t* __restrict dst, int width)
{
	for (int x = 0; x < width; ++x) dst[x] = RGBToLum(src[PS * x + R], src[PS * x + G], src[PS * x + B]);
}

// GCC vectorises these loops at -O2 only when allowed to weigh the cost of the vector code (clang does so by
// default). On x86-64 the 3-byte layouts need SSSE3 shuffles to vectorise, so the rows get one clone for the
// baseline and one each for SSSE3, AVX2 and AVX-512BW, picked once when the library is loaded. Not under
// ThreadSanitizer: the clone resolvers run while the program is relocated, before the sanitizer's runtime is
// set up, and its instrumentation of them crashes at start.
#if defined(__GNUC__) && !defined(__clang__)
#if defined(__x86_64__) && !defined(__AVX2__) && !defined(__SANITIZE_THREAD__)
#define SB_CONVERT_ROW_ATTRIBUTES                                                                                      \
	__attribute__((target_clones("default", "ssse3", "avx2", "arch=x86-64-v4"),                                        \
				   optimize("tree-vectorize", "vect-cost-model=dynamic")))
#else
#define SB_CONVERT_ROW_ATTRIBUTES __attribute__((optimize("tree-vectorize", "vect-cost-model=dynamic")))
#endif
#else
#define SB_CONVERT_ROW_ATTRIBUTES
#endif

SB_CONVERT_ROW_ATTRIBUTES void ConvertRowRGB(const uint8_t* src, uint8_t* dst, int width)
{
	ConvertRow<3, 0, 1, 2>(src, dst, width);
}

SB_CONVERT_ROW_ATTRIBUTES void ConvertRowBGR(const uint8_t* src, uint8_t* dst, int width)
{
	ConvertRow<3, 2, 1, 0>(src, dst, width);
}

SB_CONVERT_ROW_ATTRIBUTES void ConvertRowRGBX(const uint8_t* src, uint8_t* dst, int width)
{
	ConvertRow<4, 0, 1, 2>(src, dst, width);
}

using ConvertRowFunc = void (*)(const uint8_t*, uint8_t*, int);

void ConvertRows(const ImageView& iv, LumImage& lum, ConvertRowFunc convertRow)
{
	for (int y = 0; y < iv.height(); ++y) convertRow(iv.data(0, y), lum.data(0, y), iv.width());
}

void ConvertGeneric(const ImageView& iv, LumImage& lum)
{
	const int r = RedIndex(iv.format()), g = GreenIndex(iv.format()), b = BlueIndex(iv.format());
	const ptrdiff_t ps = iv.pixelStride();
	for (int y = 0; y < iv.height(); ++y) {
		const uint8_t* src = iv.data(0, y);
		uint8_t* dst = lum.data(0, y);
		for (int x = 0; x < iv.width(); ++x, src += ps) dst[x] = RGBToLum(src[r], src[g], src[b]);
	}
}

void CopyLum(const ImageView& iv, LumImage& lum)
{
	const ptrdiff_t ps = iv.pixelStride();
	for (int y = 0; y < iv.height(); ++y) {
		const uint8_t* src = iv.data(0, y);
		uint8_t* dst = lum.data(0, y);
		for (int x = 0; x < iv.width(); ++x, src += ps) dst[x] = *src;
	}
}

// A format is usable when its pixels have at least one byte and all three channel indices lie inside a pixel;
// otherwise reading a channel would address bytes outside the pixel (and possibly outside the caller's buffer).
bool IsValid(ImageFormat format)
{
	int bpp = PixStride(format);
	return bpp > 0 && RedIndex(format) < bpp && GreenIndex(format) < bpp && BlueIndex(format) < bpp;
}

} // namespace

ImageView SetupLumImageView(ImageView iv, LumImage& lum, const ReaderOptions& options)
{
	if (iv.format() == ImageFormat::None || !IsValid(iv.format())) throw std::invalid_argument("Invalid image format");

	// The threshold binarizers read the green channel of each pixel directly.
	if (static_cast<int>(options.binarizerKind()) & 2) return iv;

	if (iv.format() == ImageFormat::Lum && iv.pixelStride() == 1) return iv;

	lum = LumImage(iv.width(), iv.height(), false); // every pixel is written below
	const int ps = iv.pixelStride();
	if (iv.format() == ImageFormat::Lum)
		CopyLum(iv, lum);
	else if (iv.format() == ImageFormat::RGB && ps == 3)
		ConvertRows(iv, lum, ConvertRowRGB);
	else if (iv.format() == ImageFormat::RGBX && ps == 4)
		ConvertRows(iv, lum, ConvertRowRGBX);
	else if (iv.format() == ImageFormat::BGR && ps == 3)
		ConvertRows(iv, lum, ConvertRowBGR);
	else
		ConvertGeneric(iv, lum);

	return lum;
}

LumImagePyramid::LumImagePyramid(const ImageView& iv, int threshold, int factor)
{
	if (factor < 2) throw std::invalid_argument("Invalid ReaderOptions::downscaleFactor");

	layers.push_back(iv);
	if (threshold <= 0) return;

	while (std::max(layers.back().width(), layers.back().height()) > threshold &&
		   std::min(layers.back().width(), layers.back().height()) >= factor)
		addLayer(factor);
}

void LumImagePyramid::addLayer(int factor)
{
	switch (factor) {
	case 2:
		addLayer<2>();
		break;
	case 3:
		addLayer<3>();
		break;
	case 4:
		addLayer<4>();
		break;
	default:
		throw std::invalid_argument("Invalid ReaderOptions::downscaleFactor");
	}
}

template<int N>
void LumImagePyramid::addLayer()
{
	const ImageView siv = layers.back();
	LumImage div(siv.width() / N, siv.height() / N, false); // every pixel is written below

	// The N rows of a block row are first added column by column, then N column sums make one output pixel.
	const ptrdiff_t ps = siv.pixelStride();
	const int width = div.width() * N;
	std::vector<uint16_t> columns(width);
	for (int dy = 0; dy < div.height(); ++dy) {
		const uint8_t* rows[N];
		for (int i = 0; i < N; ++i) rows[i] = siv.data(0, N * dy + i);
		uint16_t* __restrict col = columns.data();
		int x = 0;
		if (ps == 1) {
			// Packed rows: eight columns per step.
			using U8x8 = uint8_t __attribute__((vector_size(8)));
			using U16x8 = uint16_t __attribute__((vector_size(16)));
			for (; x + 8 <= width; x += 8) {
				U16x8 sum = {};
				for (int i = 0; i < N; ++i) {
					U8x8 v;
					std::memcpy(&v, rows[i] + x, 8);
					sum += __builtin_convertvector(v, U16x8);
				}
				std::memcpy(col + x, &sum, sizeof(sum));
			}
		}
		for (; x < width; ++x) {
			int sum = 0;
			for (int i = 0; i < N; ++i) sum += rows[i][x * ps];
			col[x] = static_cast<uint16_t>(sum);
		}
		uint8_t* dst = div.data(0, dy);
		for (int dx = 0; dx < div.width(); ++dx) {
			int sum = (N * N) / 2;
			for (int j = 0; j < N; ++j) sum += col[N * dx + j];
			dst[dx] = static_cast<uint8_t>(sum / (N * N));
		}
	}

	buffers.push_back(std::move(div));
	layers.push_back(buffers.back());
}

} // namespace Symbra
