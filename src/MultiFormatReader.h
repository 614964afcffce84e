#pragma once

#include "Barcode.h"
#include "Export.h"
#include "ReaderOptions.h"

#include <memory>
#include <vector>

namespace Symbra {

class BinaryBitmap;
class Reader;

/// Runs the reader of every enabled symbology family on a bitmap, in a fixed order.
class SB_EXPORT MultiFormatReader {
	std::vector<std::unique_ptr<Reader>> _readers;
	const ReaderOptions& _opts;

public:
	/// The options are referenced, not copied: they must outlive the reader.
	explicit MultiFormatReader(const ReaderOptions& opts);
	explicit MultiFormatReader(ReaderOptions&& opts) = delete;
	~MultiFormatReader();

	MultiFormatReader(const MultiFormatReader&) = delete;
	MultiFormatReader& operator=(const MultiFormatReader&) = delete;

	/// The first valid symbol any reader finds. When none is found, the last reader's result if invalid
	/// results are to be kept, else an empty Result.
	Result read(const BinaryBitmap& image) const;

	/// Up to `maxSymbols` symbols (0: no limit), sorted by their top-left corner: top to bottom, then
	/// left to right. When no reader finds anything, the costlier further attempts follow (the linear codes
	/// measured on the grey image and, when searching hard, along lines at further angles).
	std::vector<Result> readMultiple(const BinaryBitmap& image, int maxSymbols = 0) const;

	/// As readMultiple(image, maxSymbols), with the further attempts only when `furtherAttempts` is true. When
	/// `unread` is given, the places of symbols that were located but did not decode are appended to it.
	std::vector<Result> readMultiple(const BinaryBitmap& image, int maxSymbols, bool furtherAttempts,
									 std::vector<CornerQuad>* unread = nullptr) const;

	/// As readMultiple(image, maxSymbols, furtherAttempts, unread), where `taken` holds the places (in the
	/// bitmap's pixels) of symbols already found there, e.g. on the upright bitmap when this is the inverted
	/// one: readers may pass over candidates inside them.
	std::vector<Result> readMultiple(const BinaryBitmap& image, int maxSymbols, bool furtherAttempts,
									 std::vector<CornerQuad>* unread, const std::vector<CornerQuad>& taken) const;
};

} // namespace Symbra
