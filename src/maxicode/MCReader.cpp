#include "maxicode/MCReader.h"

#include "BinaryBitmap.h"
#include "BitMatrix.h"
#include "DecoderResult.h"
#include "DetectorResult.h"
#include "maxicode/MCBitMatrixParser.h"
#include "maxicode/MCDecoder.h"

#include <utility>

namespace Symbra::MaxiCode {

namespace {

// Samples the module grid from the bounding box of all black pixels; odd rows are offset by half a module.
// A position right of the image (the missing last module of an odd row) reads as white.
BitMatrix SampleBoundingBox(const BitMatrix& image, int left, int top, int width, int height)
{
	BitMatrix res(MATRIX_WIDTH, MATRIX_HEIGHT);
	for (int y = 0; y < MATRIX_HEIGHT; ++y) {
		const int iy = top + (y * height + height / 2) / MATRIX_HEIGHT;
		for (int x = 0; x < MATRIX_WIDTH; ++x) {
			const int ix = left + (x * width + width / 2 + (y % 2 ? width / 2 : 0)) / MATRIX_WIDTH;
			if (ix < image.width() && iy < image.height() && image.get(ix, iy)) res.set(x, y);
		}
	}
	return res;
}

} // namespace

Result Reader::decode(const BinaryBitmap& image) const
{
	const BitMatrix* bits = image.getBitMatrix();
	if (!bits) return {};

	int left, top, width, height;
	if (!bits->findBoundingBox(left, top, width, height, MATRIX_WIDTH)) return {};

	auto decoderResult = Decode(SampleBoundingBox(*bits, left, top, width, height));
	if (!decoderResult.isValid()) return {};

	const int right = left + width - 1;
	const int bottom = top + height - 1;
	CornerQuad corners{PointI(left, top), PointI(right, top), PointI(right, bottom), PointI(left, bottom)};
	return Result(std::move(decoderResult), DetectorResult({}, corners), BarcodeFormat::MaxiCode);
}

} // namespace Symbra::MaxiCode
