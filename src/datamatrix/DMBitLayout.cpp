/*
 * Converts between Data Matrix modules and codewords, in both directions by a callback given to
 * WalkDataArea. Reading maps data-area coordinates past the region patterns, while writing yields
 * the bare data area without patterns. An empty return value signals a size or count mismatch.
 */
#include "datamatrix/DMBitLayout.h"

#include "BitMatrix.h"
#include "datamatrix/DMVersion.h"

#include <utility>

namespace Symbra::DataMatrix {

ByteArray CodewordsFromBitMatrix(const BitMatrix& bits, const Version& version)
{
	if (bits.width() < version.symbolColumns || bits.height() < version.symbolRows) return {};

	const int total = version.totalCodewords();
	ByteArray codewords;
	codewords.reserve(total);
	// Skip the two pattern rows and columns around every data region.
	auto dataBit = [&](DataModule m) {
		// With regionColumns 14, column 13 maps to x = 14 and column 14 to x = 17, skipping the
		// pattern columns 15 and 16.
		const int x = m.col + 2 * (m.col / version.regionColumns) + 1;
		const int y = m.row + 2 * (m.row / version.regionRows) + 1;
		return bits.get(x, y) ? 1 : 0;
	};
	const bool ok =
		WalkDataArea(version.dataAreaWidth(), version.dataAreaHeight(), [&](const CodewordModules& modules) {
			if (static_cast<int>(codewords.size()) >= total) return false;
			int cw = 0;
			for (auto m : modules) cw = (cw << 1) | dataBit(m);
			codewords.push_back(static_cast<uint8_t>(cw));
			return true;
		});

	// The callback stops a walk with too many codewords; the size comparison catches one with too
	// few.
	if (!ok || static_cast<int>(codewords.size()) != total) return {};
	return codewords;
}

BitMatrix BitMatrixFromCodewords(const ByteArray& codewords, int numCols, int numRows)
{
	if (numCols < 1 || numRows < 1) return {};
	BitMatrix bits(numCols, numRows);
	size_t placed = 0;
	bool cornerUnused = false;
	const bool ok = WalkDataArea(
		numCols, numRows,
		[&](const CodewordModules& modules) {
			if (placed >= codewords.size()) return false;
			const int cw = codewords[placed++];
			for (int i = 0; i < 8; ++i)
				if ((cw >> (7 - i)) & 1) bits.set(modules[i].col, modules[i].row);
			return true;
		},
		&cornerUnused);
	if (!ok || placed != codewords.size()) return {};
	// The flag is only written by a completed walk, so it is read after the check of ok.
	if (cornerUnused) {
		bits.set(numCols - 1, numRows - 1);
		bits.set(numCols - 2, numRows - 2);
	}
	return bits;
}

} // namespace Symbra::DataMatrix
