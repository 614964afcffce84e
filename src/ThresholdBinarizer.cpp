/*
 * Makes pixels black or white by one fixed threshold, for the whole image as a matrix or for one
 * row of a rotated view as alternating run lengths.
 */
#include "ThresholdBinarizer.h"

namespace Symbra {

ThresholdBinarizer::ThresholdBinarizer(const ImageView& buffer, uint8_t threshold)
	: BinaryBitmap(buffer)
	, _threshold(threshold)
{
}

std::shared_ptr<const BitMatrix> ThresholdBinarizer::getBlackMatrix() const
{
	return std::make_shared<BitMatrix>(binarize(_threshold));
}

bool ThresholdBinarizer::getPatternRow(int row, int rotation, RunRow& res) const
{
	const auto buffer = _buffer.rotated(rotation);
	const Pixels px = PixelsOf(buffer);
	if (row < 0 || row >= px.height || px.width < 1) return false;

	const uint8_t* src = px.row(row);
	const ptrdiff_t ps = px.pixStride;
	const int width = px.width;

	// With B black and W white, BBW gives 0 2 1 and WB gives 1 1 0: both ends are white runs, so
	// the count is odd.
	res.clear();
	bool black = src[0] <= _threshold;
	if (black) res.push_back(0); // a row starting black has an empty leading white run
	for (int x = 0; x < width; black = !black) {
		int start = x;
		while (x < width && (src[x * ps] <= _threshold) == black) ++x;
		res.push_back(static_cast<uint16_t>(x - start));
	}
	if (!black) // the last run was black
		res.push_back(0);
	return true;
}

} // namespace Symbra
