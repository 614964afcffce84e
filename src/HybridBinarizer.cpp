#include "HybridBinarizer.h"

#include "BinarizerKernels.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace Symbra {

// Blocks of BLOCK_SIZE x BLOCK_SIZE pixels get their own threshold; views smaller than MINIMUM_DIMENSION
// either way are left to the histogram method.
static constexpr int BLOCK_SIZE = 8;
static constexpr int MINIMUM_DIMENSION = BLOCK_SIZE * 5;
// A block whose luminance range is no larger than this has no contrast of its own.
static constexpr int MIN_DYNAMIC_RANGE = 24;

HybridBinarizer::HybridBinarizer(const ImageView& buffer)
	: GlobalHistogramBinarizer(buffer)
{
}

HybridBinarizer::~HybridBinarizer() = default;

namespace {

// sum / n for the window averages (sum <= n * 255, n <= 27; 0 when n is 0), by multiplication with a
// rounded-up reciprocal, which is exact in this range.
constexpr int MAX_WINDOW_COUNT = 2 + 25;
constexpr int RECIPROCAL_SHIFT = 18; // 13 bits of dividend + 5 bits of divisor
constexpr auto RECIPROCALS = [] {
	std::array<uint32_t, MAX_WINDOW_COUNT + 1> r = {};
	for (uint32_t n = 1; n <= MAX_WINDOW_COUNT; ++n) r[n] = ((1u << RECIPROCAL_SHIFT) + n - 1) / n;
	return r;
}();

constexpr uint8_t Average(uint32_t sum, uint32_t n)
{
	return static_cast<uint8_t>((sum * RECIPROCALS[n]) >> RECIPROCAL_SHIFT);
}

constexpr bool AverageIsExact()
{
	for (uint32_t n = 1; n <= MAX_WINDOW_COUNT; ++n)
		for (uint32_t sum = 0; sum <= n * 255; ++sum) // an average of values up to 255
			if (Average(sum, n) != sum / n) return false;
	return Average(0, 0) == 0;
}
static_assert(AverageIsExact());

struct LumRows {
	const uint8_t* data;
	ptrdiff_t rowStride;
	int width;
	int height;

	const uint8_t* row(int y) const { return data + y * rowStride; }
};

// Threshold of every block: (min + max) / 2, or 0 where the block has no contrast.
std::vector<uint8_t> BlockThresholds(const LumRows& img, int blocksX, int blocksY)
{
	static_assert(BLOCK_SIZE == 8, "the block kernel works on 8 x 8 blocks");
	std::vector<uint8_t> thresholds(static_cast<size_t>(blocksX) * blocksY);
	Kernels::ForEachBlockMinMax(img.data, img.rowStride, img.width, img.height, [&](int bx, int by, int mn, int mx) {
		thresholds[static_cast<size_t>(by) * blocksX + bx] =
			mx - mn > MIN_DYNAMIC_RANGE ? static_cast<uint8_t>((mn + mx) >> 1) : 0;
	});
	return thresholds;
}

// Average of each block's threshold (weighted twice) with the non-zero thresholds of the 5 x 5 blocks
// around it (the window is kept inside the grid), then every zero takes the next non-zero value in
// row-major order (the last non-zero value after the end).
std::vector<uint8_t> SmoothedThresholds(const std::vector<uint8_t>& thresholds, int blocksX, int blocksY)
{
	// Sums and non-zero counts travel together as (sum << 8) + count: at most 27 counts, no carry.
	std::vector<uint32_t> packed(thresholds.size());
	for (size_t i = 0; i < thresholds.size(); ++i) packed[i] = thresholds[i] ? (uint32_t(thresholds[i]) << 8) | 1 : 0;

	// Horizontal 5-wide sums around every window centre column (2 .. blocksX - 3).
	std::vector<uint32_t> hSum(thresholds.size());
	for (int by = 0; by < blocksY; ++by) {
		const uint32_t* p = packed.data() + static_cast<size_t>(by) * blocksX;
		uint32_t* sum = hSum.data() + static_cast<size_t>(by) * blocksX;
		for (int cx = 2; cx < blocksX - 2; ++cx) sum[cx] = p[cx - 2] + p[cx - 1] + p[cx] + p[cx + 1] + p[cx + 2];
	}

	std::vector<uint8_t> smoothed(thresholds.size());
	std::vector<uint32_t> vSum(blocksX);
	for (int by = 0; by < blocksY; ++by) {
		// Vertical sums of the horizontal ones give the 5 x 5 window around (cx, cy).
		const int cy = std::clamp(by, 2, blocksY - 3);
		if (by == 0 || cy != std::clamp(by - 1, 2, blocksY - 3)) {
			const uint32_t* rows[5];
			for (int dy = -2; dy <= 2; ++dy) rows[dy + 2] = hSum.data() + static_cast<size_t>(cy + dy) * blocksX;
			for (int cx = 2; cx < blocksX - 2; ++cx)
				vSum[cx] = rows[0][cx] + rows[1][cx] + rows[2][cx] + rows[3][cx] + rows[4][cx];
		}
		const uint32_t* p = packed.data() + static_cast<size_t>(by) * blocksX;
		uint8_t* out = smoothed.data() + static_cast<size_t>(by) * blocksX;
		for (int bx = 0; bx < blocksX; ++bx) {
			const uint32_t total = vSum[std::clamp(bx, 2, blocksX - 3)] + 2 * p[bx];
			out[bx] = Average(total >> 8, total & 0xFF);
		}
	}

	// Fill the gaps, walking backwards so that each zero sees the next non-zero value.
	auto lastNonZero = std::find_if(smoothed.rbegin(), smoothed.rend(), [](uint8_t v) { return v != 0; });
	uint8_t next = lastNonZero != smoothed.rend() ? *lastNonZero : 0;
	for (auto it = smoothed.rbegin(); it != smoothed.rend(); ++it) {
		if (*it == 0)
			*it = next;
		else
			next = *it;
	}
	return smoothed;
}

// Writes every row of matrix (of the image's size).
BitMatrix ApplyThresholds(BitMatrix matrix, const LumRows& img, const std::vector<uint8_t>& thresholds, int blocksX,
						  int blocksY)
{
	const int w = img.width;
	const int h = img.height;
	std::vector<uint8_t> columnThresholds(w);
	int currentBlockRow = -1;

	for (int y = 0; y < h; ++y) {
		// Where blocks overlap (last row and column), the later block in row-major order decides.
		const int by = y >= h - BLOCK_SIZE ? blocksY - 1 : y / BLOCK_SIZE;
		if (by != currentBlockRow) {
			currentBlockRow = by;
			const uint8_t* t = thresholds.data() + static_cast<size_t>(by) * blocksX;
			for (int bx = 0; bx < blocksX - 1; ++bx) Kernels::Fill8(columnThresholds.data() + bx * BLOCK_SIZE, t[bx]);
			Kernels::Fill8(columnThresholds.data() + w - BLOCK_SIZE, t[blocksX - 1]);
		}
		Kernels::ThresholdBytes(img.row(y), columnThresholds.data(), matrix.row(y).begin(), w);
	}
	return matrix;
}

} // namespace

std::shared_ptr<const BitMatrix> HybridBinarizer::getBlackMatrix() const
{
	const Pixels px = PixelsOf(_buffer);
	if (px.width < MINIMUM_DIMENSION || px.height < MINIMUM_DIMENSION)
		return GlobalHistogramBinarizer::getBlackMatrix();

	// The block loops step through consecutive bytes; any other layout is packed first.
	std::vector<uint8_t> packed;
	ptrdiff_t rowStride = px.rowStride;
	const uint8_t* data = Kernels::PackedRows(px.data, rowStride, px.pixStride, px.width, px.height, packed);
	LumRows img{data, rowStride, px.width, px.height};

	const int blocksX = (img.width + BLOCK_SIZE - 1) / BLOCK_SIZE;
	const int blocksY = (img.height + BLOCK_SIZE - 1) / BLOCK_SIZE;
	auto thresholds = SmoothedThresholds(BlockThresholds(img, blocksX, blocksY), blocksX, blocksY);
	return std::make_shared<BitMatrix>(
		ApplyThresholds(UninitialisedMatrix(img.width, img.height), img, thresholds, blocksX, blocksY));
}

} // namespace Symbra
