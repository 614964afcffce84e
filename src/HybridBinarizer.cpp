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

// Computes the black matrix one block row at a time, so that the pixels of a block row are compared with
// their thresholds while they are still in the cache from computing the block thresholds (two block
// rows ahead, as the smoothing window reaches that far).
//
// Per block: threshold = (min + max) / 2 of its 8 x 8 pixels, or 0 without contrast; smoothed = average
// of the threshold (weighted twice) with the non-zero thresholds of the 5 x 5 blocks around it (the
// window kept inside the grid); then every zero takes the next non-zero smoothed value in row-major
// order (the last non-zero value after the end).
class BlockPipeline {
	const LumRows& _img;
	const int _blocksX, _blocksY;

	// Block thresholds as (threshold << 8) + (threshold != 0), so that sums of them carry the count of
	// non-zero thresholds in their low byte (at most 27 of them: no carry).
	std::vector<uint32_t> _packed;
	std::vector<uint32_t> _hSum; // horizontal 5-wide sums of _packed around columns 2 .. blocksX - 3
	std::vector<uint8_t> _smoothed;
	int _thresholdRows = 0;
	int _smoothedRows = 0;

	std::vector<uint8_t> _colMin, _colMax;
	std::vector<uint32_t> _vSum;
	int _vSumCentre = -1;

	uint32_t* packedRow(int by) { return _packed.data() + static_cast<size_t>(by) * _blocksX; }
	uint32_t* hSumRow(int by) { return _hSum.data() + static_cast<size_t>(by) * _blocksX; }
	uint8_t* smoothedRow(int by) { return _smoothed.data() + static_cast<size_t>(by) * _blocksX; }

	static uint32_t Pack(int mn, int mx)
	{
		if (mx - mn <= MIN_DYNAMIC_RANGE) return 0;
		return (static_cast<uint32_t>((mn + mx) >> 1) << 8) | 1;
	}

	void computeThresholdRow(int by)
	{
		using namespace Kernels;
		const int w = _img.width;
		const int top = std::min(by * BLOCK_SIZE, _img.height - BLOCK_SIZE);

		// Column-wise minimum and maximum over the block row's 8 pixel rows, 16 columns at a time.
		std::memcpy(_colMin.data(), _img.row(top), w);
		std::memcpy(_colMax.data(), _img.row(top), w);
		for (int dy = 1; dy < BLOCK_SIZE; ++dy) {
			const uint8_t* src = _img.row(top + dy);
			int x = 0;
			for (; x + 16 <= w; x += 16) {
				U8x16 v = Load16(src + x);
				Store16(_colMin.data() + x, Min16(Load16(_colMin.data() + x), v));
				Store16(_colMax.data() + x, Max16(Load16(_colMax.data() + x), v));
			}
			for (; x < w; ++x) {
				_colMin[x] = std::min(_colMin[x], src[x]);
				_colMax[x] = std::max(_colMax[x], src[x]);
			}
		}

		// Then across the 8 columns of each block, two blocks at a time; the last block overlaps its
		// neighbour instead of running past the right edge.
		uint32_t* out = packedRow(by);
		const int alignedBlocks = _blocksX - 1; // all but the last one start at 8 * bx
		int bx = 0;
		for (; bx + 2 <= alignedBlocks; bx += 2) {
			U8x16 mn = Load16(_colMin.data() + bx * BLOCK_SIZE);
			U8x16 mx = Load16(_colMax.data() + bx * BLOCK_SIZE);
			MinMaxOfHalves(mn, mx);
			out[bx] = Pack(mn[0], mx[0]);
			out[bx + 1] = Pack(mn[8], mx[8]);
		}
		for (; bx < _blocksX; ++bx) {
			const int left = std::min(bx * BLOCK_SIZE, w - BLOCK_SIZE);
			const uint8_t* mins = _colMin.data() + left;
			const uint8_t* maxs = _colMax.data() + left;
			uint8_t mn = mins[0], mx = maxs[0];
			for (int i = 1; i < BLOCK_SIZE; ++i) {
				mn = std::min(mn, mins[i]);
				mx = std::max(mx, maxs[i]);
			}
			out[bx] = Pack(mn, mx);
		}

		uint32_t* sum = hSumRow(by);
		for (int cx = 2; cx < _blocksX - 2; ++cx)
			sum[cx] = out[cx - 2] + out[cx - 1] + out[cx] + out[cx + 1] + out[cx + 2];
	}

	void computeSmoothedRow(int by)
	{
		const int cy = std::clamp(by, 2, _blocksY - 3);
		while (_thresholdRows < cy + 3) computeThresholdRow(_thresholdRows++);

		// Vertical sums of the horizontal ones give the 5 x 5 window sums around (cx, cy).
		if (cy != _vSumCentre) {
			_vSumCentre = cy;
			const uint32_t* r0 = hSumRow(cy - 2);
			const uint32_t* r1 = hSumRow(cy - 1);
			const uint32_t* r2 = hSumRow(cy);
			const uint32_t* r3 = hSumRow(cy + 1);
			const uint32_t* r4 = hSumRow(cy + 2);
			for (int cx = 2; cx < _blocksX - 2; ++cx) _vSum[cx] = r0[cx] + r1[cx] + r2[cx] + r3[cx] + r4[cx];
		}

		const uint32_t* p = packedRow(by);
		uint8_t* out = smoothedRow(by);
		for (int bx = 0; bx < _blocksX; ++bx) {
			const uint32_t total = _vSum[std::clamp(bx, 2, _blocksX - 3)] + 2 * p[bx];
			out[bx] = Average(total >> 8, total & 0xFF);
		}
	}

	uint8_t* smoothedRowReady(int by)
	{
		while (_smoothedRows <= by) computeSmoothedRow(_smoothedRows++);
		return smoothedRow(by);
	}

	// The first non-zero smoothed value in the rows after `by` (computing them as far as needed), or
	// 0 if there is none.
	int _nextNonZeroRow = -1;
	uint8_t _nextNonZero = 0;
	uint8_t firstNonZeroAfter(int by)
	{
		if (_nextNonZeroRow > by) return _nextNonZero;
		for (int r = std::max(by, _nextNonZeroRow) + 1; r < _blocksY; ++r) {
			const uint8_t* row = smoothedRowReady(r);
			auto it = std::find_if(row, row + _blocksX, [](uint8_t v) { return v != 0; });
			if (it != row + _blocksX) {
				_nextNonZeroRow = r;
				_nextNonZero = *it;
				return _nextNonZero;
			}
		}
		_nextNonZeroRow = _blocksY; // none: remembered for all later rows
		_nextNonZero = 0;
		return 0;
	}

public:
	BlockPipeline(const LumRows& img, int blocksX, int blocksY)
		: _img(img)
		, _blocksX(blocksX)
		, _blocksY(blocksY)
		, _packed(static_cast<size_t>(blocksX) * blocksY)
		, _hSum(_packed.size())
		, _smoothed(_packed.size())
		, _colMin(img.width)
		, _colMax(img.width)
		, _vSum(blocksX)
	{
	}

	BitMatrix run()
	{
		const int w = _img.width;
		const int h = _img.height;
		BitMatrix matrix(w, h);
		std::vector<uint8_t> columnThresholds(w);
		uint8_t lastNonZero = 0; // last non-zero smoothed value of the rows done so far

		for (int by = 0; by < _blocksY; ++by) {
			uint8_t* t = smoothedRowReady(by);

			// Fill the gaps of this row, walking backwards so that each zero sees the next non-zero value.
			auto last = std::find_if(std::make_reverse_iterator(t + _blocksX), std::make_reverse_iterator(t),
									 [](uint8_t v) { return v != 0; });
			const uint8_t rowLastNonZero = last != std::make_reverse_iterator(t) ? *last : 0;
			uint8_t next = 0;
			if (t[_blocksX - 1] == 0) {
				next = firstNonZeroAfter(by);
				if (next == 0) // nothing follows: the trailing zeros take the last non-zero value
					next = rowLastNonZero ? rowLastNonZero : lastNonZero;
			}
			for (int bx = _blocksX - 1; bx >= 0; --bx) {
				if (t[bx] == 0)
					t[bx] = next;
				else
					next = t[bx];
			}
			if (rowLastNonZero) lastNonZero = rowLastNonZero;

			// Threshold this block row's pixels. Where blocks overlap (last row and column), the later block
			// in row-major order decides, so the last block row owns the last 8 pixel rows.
			for (int bx = 0; bx < _blocksX - 1; ++bx) Kernels::Fill8(columnThresholds.data() + bx * BLOCK_SIZE, t[bx]);
			Kernels::Fill8(columnThresholds.data() + w - BLOCK_SIZE, t[_blocksX - 1]);
			const bool lastRow = by == _blocksY - 1;
			const int yBegin = lastRow ? h - BLOCK_SIZE : by * BLOCK_SIZE;
			const int yEnd = lastRow ? h : std::min(by * BLOCK_SIZE + BLOCK_SIZE, h - BLOCK_SIZE);
			for (int y = yBegin; y < yEnd; ++y)
				Kernels::ThresholdBytes(_img.row(y), columnThresholds.data(), matrix.row(y).begin(), w);
		}
		return matrix;
	}
};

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
	return std::make_shared<BitMatrix>(BlockPipeline(img, blocksX, blocksY).run());
}

} // namespace Symbra
