#include "GlobalHistogramBinarizer.h"

#include <vector>

namespace Symbra {

static constexpr int LUMINANCE_SHIFT = 3;
static constexpr int LUMINANCE_BUCKETS = 1 << (8 - LUMINANCE_SHIFT);

using Histogram = std::array<int, LUMINANCE_BUCKETS>;

int EstimateBlackPoint(const Histogram& buckets)
{
	// The tallest peak.
	int firstPeak = 0;
	int firstPeakSize = 0;
	for (int x = 0; x < LUMINANCE_BUCKETS; x++)
		if (buckets[x] > firstPeakSize) {
			firstPeak = x;
			firstPeakSize = buckets[x];
		}

	// The second peak: tall and far from the first one.
	int secondPeak = 0;
	int64_t secondPeakScore = 0;
	for (int x = 0; x < LUMINANCE_BUCKETS; x++) {
		int64_t distance = x - firstPeak;
		int64_t score = buckets[x] * distance * distance;
		if (score > secondPeakScore) {
			secondPeak = x;
			secondPeakScore = score;
		}
	}

	if (firstPeak > secondPeak) std::swap(firstPeak, secondPeak);

	// Too close together: most likely no ink at all, or a page without enough contrast.
	if (secondPeak - firstPeak < 3) return -1;

	// The valley between them, biased towards the white peak.
	int bestValley = secondPeak - 1;
	int64_t bestValleyScore = -1;
	for (int x = secondPeak - 1; x > firstPeak; x--) {
		int64_t fromFirst = x - firstPeak;
		int64_t score = fromFirst * fromFirst * (secondPeak - x) * (firstPeakSize - buckets[x]);
		if (score > bestValleyScore) {
			bestValley = x;
			bestValleyScore = score;
		}
	}

	return bestValley << LUMINANCE_SHIFT;
}

GlobalHistogramBinarizer::GlobalHistogramBinarizer(const ImageView& buffer)
	: BinaryBitmap(buffer)
{
}

GlobalHistogramBinarizer::~GlobalHistogramBinarizer() = default;

bool GlobalHistogramBinarizer::getPatternRow(int row, int rotation, RunRow& res) const
{
	const auto buffer = _buffer.rotated(rotation);
	const Pixels px = PixelsOf(buffer);
	const int width = px.width;
	if (width < 3 || row < 0 || row >= px.height) return false;

	const uint8_t* src = px.row(row);
	const ptrdiff_t ps = px.pixStride;

	Histogram buckets = {};
	for (int x = 0; x < width; ++x) buckets[src[x * ps] >> LUMINANCE_SHIFT]++;
	const int blackPoint = EstimateBlackPoint(buckets);
	if (blackPoint <= 1) return false;

	// Sharpen each pixel against its neighbours before thresholding: (4 * centre - left - right) / 2.
	thread_local std::vector<uint8_t> line;
	line.resize(width);
	int left = src[0];
	int center = src[ps];
	line[0] = left < blackPoint ? BitMatrix::SET_V : BitMatrix::UNSET_V;
	for (int x = 1; x < width - 1; x++) {
		int right = src[(x + 1) * ps];
		line[x] = ((center * 4) - left - right) / 2 < blackPoint ? BitMatrix::SET_V : BitMatrix::UNSET_V;
		left = center;
		center = right;
	}
	line[width - 1] = center < blackPoint ? BitMatrix::SET_V : BitMatrix::UNSET_V;

	GetPatternRow(Range<const uint8_t*>{line.data(), line.data() + width}, res);
	return true;
}

std::shared_ptr<const BitMatrix> GlobalHistogramBinarizer::getBlackMatrix() const
{
	const Pixels px = PixelsOf(_buffer);
	const ptrdiff_t ps = px.pixStride;

	// Sample four rows, from the middle three fifths of each, for the histogram.
	Histogram buckets = {};
	const int left = px.width / 5;
	const int right = (px.width * 4) / 5;
	for (int y = 1; y <= 4; y++) {
		const uint8_t* row = px.row(static_cast<int>(static_cast<int64_t>(px.height) * y / 5));
		for (int x = left; x < right; x++) buckets[row[x * ps] >> LUMINANCE_SHIFT]++;
	}

	int blackPoint = EstimateBlackPoint(buckets);
	if (blackPoint <= 0) return {};

	return std::make_shared<BitMatrix>(binarize(static_cast<uint8_t>(blackPoint)));
}

} // namespace Symbra
