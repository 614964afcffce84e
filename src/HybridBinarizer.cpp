#include "HybridBinarizer.h"

#include "BinarizerKernels.h"

#include <algorithm>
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
	using namespace Kernels;
	const int w = img.width;
	std::vector<uint8_t> thresholds(static_cast<size_t>(blocksX) * blocksY);
	std::vector<uint8_t> colMin(w), colMax(w);

	for (int by = 0; by < blocksY; ++by) {
		const int top = std::min(by * BLOCK_SIZE, img.height - BLOCK_SIZE);

		// Column-wise minimum and maximum over the block row's 8 pixel rows, 16 columns at a time.
		std::memcpy(colMin.data(), img.row(top), w);
		std::memcpy(colMax.data(), img.row(top), w);
		for (int dy = 1; dy < BLOCK_SIZE; ++dy) {
			const uint8_t* src = img.row(top + dy);
			int x = 0;
			for (; x + 16 <= w; x += 16) {
				U8x16 v = Load16(src + x);
				Store16(colMin.data() + x, Min16(Load16(colMin.data() + x), v));
				Store16(colMax.data() + x, Max16(Load16(colMax.data() + x), v));
			}
			for (; x < w; ++x) {
				colMin[x] = std::min(colMin[x], src[x]);
				colMax[x] = std::max(colMax[x], src[x]);
			}
		}

		// Then across the 8 columns of each block; the last block overlaps its neighbour instead of
		// running past the right edge.
		uint8_t* out = thresholds.data() + static_cast<size_t>(by) * blocksX;
		for (int bx = 0; bx < blocksX; ++bx) {
			const int left = std::min(bx * BLOCK_SIZE, w - BLOCK_SIZE);
			const uint8_t* mins = colMin.data() + left;
			const uint8_t* maxs = colMax.data() + left;
			uint8_t mn = mins[0], mx = maxs[0];
			for (int i = 1; i < BLOCK_SIZE; ++i) {
				mn = std::min(mn, mins[i]);
				mx = std::max(mx, maxs[i]);
			}
			out[bx] = mx - mn > MIN_DYNAMIC_RANGE ? static_cast<uint8_t>((mn + mx) >> 1) : 0;
		}
	}
	return thresholds;
}

// Average of each block's threshold (weighted twice) with the non-zero thresholds of the 5 x 5 blocks
// around it (the window is kept inside the grid), then every zero takes the next non-zero value in
// row-major order (the last non-zero value after the end).
std::vector<uint8_t> SmoothedThresholds(const std::vector<uint8_t>& thresholds, int blocksX, int blocksY)
{
	// Horizontal 5-wide sums and non-zero counts around every window centre column (2 .. blocksX - 3).
	std::vector<int> hSum(thresholds.size()), hCount(thresholds.size());
	for (int by = 0; by < blocksY; ++by) {
		const uint8_t* t = thresholds.data() + static_cast<size_t>(by) * blocksX;
		int* sum = hSum.data() + static_cast<size_t>(by) * blocksX;
		int* count = hCount.data() + static_cast<size_t>(by) * blocksX;
		for (int cx = 2; cx < blocksX - 2; ++cx) {
			int s = 0, n = 0;
			for (int dx = -2; dx <= 2; ++dx) {
				s += t[cx + dx];
				n += t[cx + dx] != 0;
			}
			sum[cx] = s;
			count[cx] = n;
		}
	}

	std::vector<uint8_t> smoothed(thresholds.size());
	for (int by = 0; by < blocksY; ++by) {
		const int cy = std::clamp(by, 2, blocksY - 3);
		for (int bx = 0; bx < blocksX; ++bx) {
			const int cx = std::clamp(bx, 2, blocksX - 3);
			const int c = thresholds[static_cast<size_t>(by) * blocksX + bx];
			int sum = 2 * c;
			int n = c != 0 ? 2 : 0;
			for (int dy = -2; dy <= 2; ++dy) {
				size_t i = static_cast<size_t>(cy + dy) * blocksX + cx;
				sum += hSum[i];
				n += hCount[i];
			}
			smoothed[static_cast<size_t>(by) * blocksX + bx] = n ? static_cast<uint8_t>(sum / n) : 0;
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

BitMatrix ApplyThresholds(const LumRows& img, const std::vector<uint8_t>& thresholds, int blocksX, int blocksY)
{
	const int w = img.width;
	const int h = img.height;
	BitMatrix matrix(w, h);
	std::vector<uint8_t> columnThresholds(w);
	int currentBlockRow = -1;

	for (int y = 0; y < h; ++y) {
		// Where blocks overlap (last row and column), the later block in row-major order decides.
		const int by = y >= h - BLOCK_SIZE ? blocksY - 1 : y / BLOCK_SIZE;
		if (by != currentBlockRow) {
			currentBlockRow = by;
			const uint8_t* t = thresholds.data() + static_cast<size_t>(by) * blocksX;
			for (int bx = 0; bx < blocksX - 1; ++bx)
				std::memset(columnThresholds.data() + bx * BLOCK_SIZE, t[bx], BLOCK_SIZE);
			std::memset(columnThresholds.data() + w - BLOCK_SIZE, t[blocksX - 1], BLOCK_SIZE);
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
	LumRows img{px.data, px.rowStride, px.width, px.height};
	if (px.pixStride != 1) {
		packed.resize(static_cast<size_t>(px.width) * px.height);
		for (int y = 0; y < px.height; ++y)
			for (int x = 0; x < px.width; ++x)
				packed[static_cast<size_t>(y) * px.width + x] = px.row(y)[x * px.pixStride];
		img = {packed.data(), px.width, px.width, px.height};
	}

	const int blocksX = (img.width + BLOCK_SIZE - 1) / BLOCK_SIZE;
	const int blocksY = (img.height + BLOCK_SIZE - 1) / BLOCK_SIZE;
	auto thresholds = SmoothedThresholds(BlockThresholds(img, blocksX, blocksY), blocksX, blocksY);
	return std::make_shared<BitMatrix>(ApplyThresholds(img, thresholds, blocksX, blocksY));
}

} // namespace Symbra
