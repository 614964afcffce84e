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
	const ImageView _buffer; ///< the luminance image

	/// Raw pixel addressing of the view: value of (x, y) is data[y * rowStride + x * pixStride], data
	/// already pointing at the green channel of pixel (0, 0).
	struct Pixels {
		const uint8_t* data; ///< the green byte of pixel (0, 0)
		int width;           ///< pixels per row
		int height;          ///< number of rows
		ptrdiff_t rowStride; ///< bytes from one row to the next
		ptrdiff_t pixStride; ///< bytes from one pixel to the next

		/// The first value of row `y`.
		const uint8_t* row(int y) const { return data + y * rowStride; }
	};
	/// The raw addressing of `view`.
	static Pixels PixelsOf(const ImageView& view);

	/// Computes the black matrix, or returns null when this binarizer cannot produce one.
	virtual std::shared_ptr<const BitMatrix> getBlackMatrix() const = 0;

	/// A matrix of the view's size, set where the pixel value is <= threshold.
	BitMatrix binarize(uint8_t threshold) const;

	/// A width x height matrix with undefined modules, for binarizers that write every module.
	static BitMatrix UninitialisedMatrix(int width, int height);

public:
	/// A bitmap over `buffer` (the view is kept, the pixels are not copied and must outlive the bitmap).
	explicit BinaryBitmap(const ImageView& buffer);
	virtual ~BinaryBitmap();

	BinaryBitmap(const BinaryBitmap&) = delete;
	BinaryBitmap& operator=(const BinaryBitmap&) = delete;

	/// Fills res with the run lengths of row `row` of the view turned by `rotation` degrees clockwise.
	/// Returns false when no row could be produced.
	virtual bool getPatternRow(int row, int rotation, RunRow& res) const = 0;

	/// Width of the image in pixels.
	int width() const;
	/// Height of the image in pixels.
	int height() const;

	/// The luminance image this bitmap binarizes.
	const ImageView& luminance() const { return _buffer; }

	/// The black matrix, or null if the binarizer failed. Computed on the first call (from any thread).
	const BitMatrix* getBitMatrix() const;

	/// Inverts the black matrix (now if it has been computed, else as soon as it is).
	void invert();
	/// True after an odd number of invert() calls.
	bool inverted() const { return _inverted; }

	/// Applies a 3 x 3 morphological closing to the black matrix (now, or as soon as it is computed).
	void close();
	/// True after close().
	bool isClosed() const { return _closed; }
};

} // namespace Symbra
