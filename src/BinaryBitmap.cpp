#include "BinaryBitmap.h"

#include "BinarizerKernels.h"

#include <mutex>
#include <vector>

namespace Symbra {

struct BinaryBitmap::Cache {
	std::once_flag once;
	std::shared_ptr<const BitMatrix> matrix;
	bool computed = false;
	// invert() and close() requested before the matrix existed, applied in order once it is computed.
	std::vector<char> pendingOps;
};

namespace {

void CloseMatrix(BitMatrix& matrix)
{
	const int w = matrix.width();
	const int h = matrix.height();
	const int64_t first = w + 1;
	const int64_t last = static_cast<int64_t>(w) * (h - 1) - 2;
	if (w < 1 || last < first) return;

	uint8_t* m = matrix.data();
	std::vector<uint8_t> tmp(static_cast<size_t>(w) * h, 0);

	// Dilation, then erosion, over the flat sequence: the neighbourhood of a first or last column wraps to the
	// adjacent row.
	for (int64_t i = first; i <= last; ++i) {
		bool any = false;
		for (int dy = -1; dy <= 1 && !any; ++dy)
			for (int dx = -1; dx <= 1; ++dx)
				if (m[i + dy * w + dx]) {
					any = true;
					break;
				}
		tmp[i] = any ? BitMatrix::SET_V : BitMatrix::UNSET_V;
	}
	for (int64_t i = first; i <= last; ++i) {
		bool all = true;
		for (int dy = -1; dy <= 1 && all; ++dy)
			for (int dx = -1; dx <= 1; ++dx)
				if (tmp[i + dy * w + dx] != BitMatrix::SET_V) {
					all = false;
					break;
				}
		m[i] = all ? BitMatrix::SET_V : BitMatrix::UNSET_V;
	}
}

void ApplyOp(BitMatrix& matrix, char op)
{
	if (op == 'i')
		matrix.flipAll();
	else
		CloseMatrix(matrix);
}

} // namespace

BinaryBitmap::BinaryBitmap(const ImageView& buffer)
	: _cache(new Cache)
	, _buffer(buffer)
{
}

BinaryBitmap::~BinaryBitmap() = default;

int BinaryBitmap::width() const { return _buffer.width(); }

int BinaryBitmap::height() const { return _buffer.height(); }

BinaryBitmap::Pixels BinaryBitmap::PixelsOf(const ImageView& view)
{
	return {view.data() + GreenIndex(view.format()), view.width(), view.height(), view.rowStride(), view.pixelStride()};
}

const BitMatrix* BinaryBitmap::getBitMatrix() const
{
	std::call_once(_cache->once, [this] {
		auto matrix = getBlackMatrix();
		// The binarizers create the matrix non-const and hand over the only reference.
		if (matrix)
			for (char op : _cache->pendingOps) ApplyOp(const_cast<BitMatrix&>(*matrix), op);
		_cache->matrix = std::move(matrix);
		_cache->computed = true;
	});
	return _cache->matrix.get();
}

void BinaryBitmap::invert()
{
	if (_cache->computed) {
		if (_cache->matrix)
			// The cached matrix was created non-const by this bitmap's binarizer and is owned by it.
			const_cast<BitMatrix*>(_cache->matrix.get())->flipAll();
	} else {
		_cache->pendingOps.push_back('i');
	}
	_inverted = true;
}

void BinaryBitmap::close()
{
	if (_cache->computed) {
		if (_cache->matrix) CloseMatrix(const_cast<BitMatrix&>(*_cache->matrix));
	} else {
		_cache->pendingOps.push_back('c');
	}
	_closed = true;
}

BitMatrix BinaryBitmap::UninitialisedMatrix(int width, int height)
{
	return BitMatrix(width, height, BitMatrix::Uninitialised{});
}

BitMatrix BinaryBitmap::binarize(uint8_t threshold) const
{
	const Pixels px = PixelsOf(_buffer);
	// Every module is written below.
	BitMatrix res = UninitialisedMatrix(px.width, px.height);
	if (px.pixStride == 1 && px.rowStride == px.width) {
		Kernels::ThresholdBytes(px.data, res.data(), static_cast<size_t>(px.width) * px.height, threshold);
	} else {
		for (int y = 0; y < px.height; ++y) {
			const uint8_t* src = px.row(y);
			uint8_t* dst = res.row(y).begin();
			if (px.pixStride == 1)
				Kernels::ThresholdBytes(src, dst, px.width, threshold);
			else if (px.pixStride == 4)
				for (int x = 0; x < px.width; ++x)
					dst[x] = src[4 * x] <= threshold ? BitMatrix::SET_V : BitMatrix::UNSET_V;
			else
				for (int x = 0; x < px.width; ++x)
					dst[x] = src[x * px.pixStride] <= threshold ? BitMatrix::SET_V : BitMatrix::UNSET_V;
		}
	}
	return res;
}

} // namespace Symbra
