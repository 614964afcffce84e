/*
 * Finds Aztec symbols in a black matrix and decodes them, retrying failures on refitted and
 * resampled grids; the list-returning decode looks at even bullseye rows, decodeHarder at odd ones
 * before costlier searches.
 */
#pragma once

#include "Reader.h"
#include "aztec/AZDetector.h"

#include <vector>

namespace Symbra::Aztec {

/// Reader of Aztec symbols (compact, full-range and runes). Light-on-dark symbols are read on the inverted
/// bitmap.
class Reader : public Symbra::Reader {
public:
	explicit Reader(const ReaderOptions& options)
		: Symbra::Reader(options, true)
	{
	}

	Result decode(const BinaryBitmap& image) const override;
	std::vector<Result> decode(const BinaryBitmap& image, int maxSymbols) const override;
	// Positions of symbols that fail every retry are appended to unread, which is not cleared
	// first.
	std::vector<Result> decode(const BinaryBitmap& image, int maxSymbols,
							   std::vector<CornerQuad>& unread) const override;
	std::vector<Result> decode(const BinaryBitmap& image, int maxSymbols, std::vector<CornerQuad>& unread,
							   const std::vector<CornerQuad>& taken) const override;
	std::vector<Result> decodeHarder(const BinaryBitmap& image, int maxSymbols) const override;
	// Returns nothing unless searching hard without pureSymbol; later passes run only while no
	// result exists and the image is not inverted.
	std::vector<Result> decodeHarder(const BinaryBitmap& image, int maxSymbols,
									 std::vector<CornerQuad>& unread) const override;

private:
	std::vector<Result> read(const BinaryBitmap& image, int maxSymbols, std::vector<CornerQuad>& unread,
							 const std::vector<CornerQuad>& taken, BullseyeRows rows) const;
	// With damaged set, rows is ignored; runes are then skipped, as they are when bits is not the
	// image's own matrix.
	std::vector<Result> read(const BinaryBitmap& image, const BitMatrix& bits, int maxSymbols,
							 std::vector<CornerQuad>& unread, const std::vector<CornerQuad>& taken, BullseyeRows rows,
							 bool damaged) const;
};

} // namespace Symbra::Aztec
