#pragma once

#include "BitMatrix.h"
#include "Export.h"
#include "ImageView.h"
#include "PatternRow.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace Symbra {

/// A black-and-white view of a luminance image. Readers ask it either for the whole black matrix (computed
/// at most once per bitmap and then shared, also between threads) or for single rows as run lengths.
class SB_EXPORT BinaryBitmap {
	struct Cache;
	std::unique_ptr<Cache> _cache;
	bool _inverted = false;
	bool _closed = false;

protected:
	const ImageView _buffer;

	/// Raw pixel addressing of the view: value of (x, y) is data[y * rowStride + x * pixStride], data
	/// already pointing at the green channel of pixel (0, 0).
	struct Pixels {
		const uint8_t* data;
		int width;
		int height;
		ptrdiff_t rowStride;
		ptrdiff_t pixStride;

		const uint8_t* row(int y) const { return data + y * rowStride; }
	};
	static Pixels PixelsOf(const ImageView& view);

	/// Computes the black matrix, or returns null when this binarizer cannot produce one.
	virtual std::shared_ptr<const BitMatrix> getBlackMatrix() const = 0;

	/// A matrix of the view's size, set where the pixel value is <= threshold.
	BitMatrix binarize(uint8_t threshold) const;

	/// A width x height matrix with undefined modules, for binarizers that write every module.
	static BitMatrix UninitialisedMatrix(int width, int height);

public:
	explicit BinaryBitmap(const ImageView& buffer);
	virtual ~BinaryBitmap();

	BinaryBitmap(const BinaryBitmap&) = delete;
	BinaryBitmap& operator=(const BinaryBitmap&) = delete;

	/// Fills res with the run lengths of row `row` of the view turned by `rotation` degrees clockwise.
	/// Returns false when no row could be produced.
	virtual bool getPatternRow(int row, int rotation, RunRow& res) const = 0;

	int width() const;
	int height() const;

	/// The luminance image this bitmap binarizes.
	const ImageView& luminance() const { return _buffer; }

	/// The black matrix, or null if the binarizer failed. Computed on the first call (from any thread).
	const BitMatrix* getBitMatrix() const;

	/// Inverts the black matrix (now if it has been computed, else as soon as it is).
	void invert();
	bool inverted() const { return _inverted; }

	/// Applies a 3 x 3 morphological closing to the black matrix (now, or as soon as it is computed).
	void close();
	bool isClosed() const { return _closed; }
};

} // namespace Symbra
