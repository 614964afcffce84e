#include "GlobalHistogramBinarizer.h"

#include <cstring>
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

// Histogram of n contiguous bytes, counted into four partial histograms so that runs of similar values do
// not wait on the same counter.
static Histogram RowHistogram(const uint8_t* src, int n)
{
	std::array<std::array<int, LUMINANCE_BUCKETS>, 4> partial = {};
	int x = 0;
	for (; x + 4 <= n; x += 4) {
		partial[0][src[x] >> LUMINANCE_SHIFT]++;
		partial[1][src[x + 1] >> LUMINANCE_SHIFT]++;
		partial[2][src[x + 2] >> LUMINANCE_SHIFT]++;
		partial[3][src[x + 3] >> LUMINANCE_SHIFT]++;
	}
	for (; x < n; ++x) partial[0][src[x] >> LUMINANCE_SHIFT]++;
	Histogram res;
	for (int i = 0; i < LUMINANCE_BUCKETS; ++i) res[i] = partial[0][i] + partial[1][i] + partial[2][i] + partial[3][i];
	return res;
}

// RowHistogram of n bytes `stride` apart, which are copied to `dst` on the way.
static Histogram GatherRowHistogram(const uint8_t* src, ptrdiff_t stride, int n, uint8_t* __restrict dst)
{
	std::array<std::array<int, LUMINANCE_BUCKETS>, 4> partial = {};
	int x = 0;
	for (; x + 4 <= n; x += 4) {
		const uint8_t a = src[x * stride], b = src[(x + 1) * stride], c = src[(x + 2) * stride],
					  d = src[(x + 3) * stride];
		dst[x] = a, dst[x + 1] = b, dst[x + 2] = c, dst[x + 3] = d;
		partial[0][a >> LUMINANCE_SHIFT]++;
		partial[1][b >> LUMINANCE_SHIFT]++;
		partial[2][c >> LUMINANCE_SHIFT]++;
		partial[3][d >> LUMINANCE_SHIFT]++;
	}
	for (; x < n; ++x) partial[0][(dst[x] = src[x * stride]) >> LUMINANCE_SHIFT]++;
	Histogram res;
	for (int i = 0; i < LUMINANCE_BUCKETS; ++i) res[i] = partial[0][i] + partial[1][i] + partial[2][i] + partial[3][i];
	return res;
}

// line[x] = black where the pixel, sharpened against its neighbours as (4 * centre - left - right) / 2, is
// below the black point; the end pixels are compared as they are.
static void SharpenedRow(const uint8_t* src, int n, int blackPoint, uint8_t* line)
{
	using I16x8 = int16_t __attribute__((vector_size(16)));
	using U8x8 = uint8_t __attribute__((vector_size(8)));
	using M8x8 = int8_t __attribute__((vector_size(8)));

	// With a positive black point, v / 2 < blackPoint (division toward zero) is v < 2 * blackPoint.
	const int limit = 2 * blackPoint;
	const I16x8 limits = I16x8{} + static_cast<int16_t>(limit);
	auto load = [](const uint8_t* p) {
		U8x8 v;
		std::memcpy(&v, p, 8);
		return __builtin_convertvector(v, I16x8);
	};

	line[0] = src[0] < blackPoint ? BitMatrix::SET_V : BitMatrix::UNSET_V;
	int x = 1;
	for (; x + 9 <= n; x += 8) {
		I16x8 v = 4 * load(src + x) - load(src + x - 1) - load(src + x + 1);
		M8x8 black = __builtin_convertvector(v < limits, M8x8);
		std::memcpy(line + x, &black, 8);
	}
	for (; x < n - 1; ++x) {
		int v = 4 * src[x] - src[x - 1] - src[x + 1];
		line[x] = v < limit ? BitMatrix::SET_V : BitMatrix::UNSET_V;
	}
	line[n - 1] = src[n - 1] < blackPoint ? BitMatrix::SET_V : BitMatrix::UNSET_V;
}

bool GlobalHistogramBinarizer::getPatternRow(int row, int rotation, RunRow& res) const
{
	const auto buffer = _buffer.rotated(rotation);
	const Pixels px = PixelsOf(buffer);
	const int width = px.width;
	if (width < 3 || row < 0 || row >= px.height) return false;

	// Per-thread scratch rows, reused from call to call.
	thread_local std::vector<uint8_t> pixels;
	thread_local std::vector<uint8_t> line;

	// Columns and other strided rows are gathered into contiguous bytes while their histogram is taken.
	// The thread-local vectors are reached through local references: a byte store could alias anything, so
	// indexing them directly would look up their thread's address again for every pixel.
	auto& pixelBuf = pixels;
	auto& lineBuf = line;
	const uint8_t* src = px.row(row);
	Histogram histogram;
	if (px.pixStride != 1) {
		if (pixelBuf.size() < static_cast<size_t>(width)) pixelBuf.resize(width);
		uint8_t* dst = pixelBuf.data();
		histogram = GatherRowHistogram(src, px.pixStride, width, dst);
		src = dst;
	} else {
		histogram = RowHistogram(src, width);
	}

	const int blackPoint = EstimateBlackPoint(histogram);
	if (blackPoint <= 1) return false;

	if (lineBuf.size() < static_cast<size_t>(width)) lineBuf.resize(width);
	uint8_t* sharpened = lineBuf.data();
	SharpenedRow(src, width, blackPoint, sharpened);
	GetPatternRow(Range<const uint8_t*>{sharpened, sharpened + width}, res);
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
