// PDF417 symbols that fill the image (pure symbols), read along their bounding box without the guard detector.

#include "BinaryBitmap.h"
#include "BitMatrix.h"
#include "BitMatrixCursor.h"
#include "DecoderResult.h"
#include "Pattern.h"
#include "pdf417/PDFCodewordDecoder.h"
#include "pdf417/PDFDetector.h"
#include "pdf417/PDFReaderParts.h"
#include "pdf417/PDFScanningDecoder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

namespace Symbra::Pdf417 {

namespace {

// Run widths of bars and spaces in turn, starting with a bar; they add up to 17 modules, the width
// of one codeword.
constexpr FixedPattern<8, 17> START_GUARD = {8, 1, 1, 1, 1, 1, 1, 3};

constexpr int MAX_DATA_COLUMNS = 30;

using Cursor = BitMatrixCursor<PointF>;

using Runs = std::array<PatternType, 8>;

// What the left row indicators and the bounding box tell about the symbol. An index or level of -1
// and a count of 0 mean "not read", and DecodePure tests for them before it uses the sizes.
struct SymbolInfo {
	int pixelWidth = 0;
	int pixelHeight = 0;
	int rowCount = 0;
	int columnCount = 0;
	int firstRowIndex = -1;
	int lastRowIndex = -1;
	int ecLevel = -1;
	int codewordWidth = 0;
	float rowPitch = 0;
};

struct CodeWord {
	int clusterIndex;
	int value;
};

// The view points into `runs`, so it must not outlive that array.
PatternView ViewOf(const Runs& runs) { return {runs.data(), 8, runs.data(), runs.data() + runs.size()}; }

bool IsStartGuard(const Runs& runs) { return IsPattern(ViewOf(runs), START_GUARD) != 0; }

/// The codeword at the cursor (which moves past it), preferably of `cluster` (-1: any). When it cannot be read
/// there, the read is repeated one pixel to either side of the line.
CodeWord ReadCodeWord(Cursor& cur, int cluster)
{
	auto readFrom = [cluster](Cursor& c, int& clusterFound) -> int {
		const auto runs = c.readPattern<Runs>();
		const auto w = NormalizedPattern<8, 17>(ViewOf(runs));
		// The cluster comes from the bar widths alone. Widths 3,1,1,1,1,1,3,6 give 3 - 1 + 1 - 3 +
		// 9 = 9, so cluster 0; the 9 keeps the left side of % from going negative for the usual
		// widths.
		clusterFound = (w[0] - w[2] + w[4] - w[6] + 9) % 9;
		if (cluster != -1 && cluster != clusterFound) return -1;
		int pattern = 0;
		// Bars become ones and spaces zeros, first module highest: 3,1,1,1,1,1,3,6 turns into
		// 11101010111000000.
		for (int i = 0; i < 8; ++i)
			for (int k = 0; k < w[i]; ++k) pattern = (pattern << 1) | (i % 2 == 0 ? 1 : 0);
		return CodewordDecoder::GetCodeword(pattern);
	};

	// Reading moves `cur`, so the sideways retries need the untouched start position.
	const Cursor start = cur;
	int c = 0;
	if (int value = readFrom(cur, c); value != -1) return {c, value};

	for (auto side : {start.left(), start.right()}) {
		Cursor retry = start.movedBy(side);
		if (!retry.inImage()) continue;
		int found = 0;
		int value = readFrom(retry, found);
		if (value != -1) {
			cur = retry;
			return {found, value};
		}
	}
	// After three failed reads `cur` stays where the first one left it, so the caller can go on
	// with the next column.
	return {c, -1};
}

/// Reads the left row indicators from the start corner along `rowStep` (up to half the symbol height).
SymbolInfo ReadSymbolInfo(const Cursor& topCur, PointF rowStep, int codewordWidth, int width, int height)
{
	SymbolInfo res;
	res.pixelWidth = width;
	res.pixelHeight = height;
	res.codewordWidth = codewordWidth;

	int rowCountHigh = 0, rowCountLow = 0;
	bool haveHigh = false, haveLow = false, haveColumns = false;
	// Sampling starts half a step inside the edge and ends as soon as one row of each of the three
	// clusters has been read, since each cluster carries a different part of the symbol size.
	for (auto p = topCur.pos + rowStep / 2;
		 !(haveHigh && haveLow && haveColumns) && maxAbsComponent(p - topCur.pos) < static_cast<double>(height) / 2;
		 p += rowStep) {
		Cursor cur(*topCur.image, p, topCur.dir);
		// Without a start guard on this line the position is off the symbol or the symbol is
		// damaged, and the sampling ends with what has been collected.
		if (!IsStartGuard(cur.readPatternFromBlack<Runs>(1, codewordWidth + 2))) break;
		auto cw = ReadCodeWord(cur, -1);
		if (cw.value == -1) continue;
		const int k = cw.value % 30;
		// Each group of three rows shares value / 30, and the cluster tells the row within the
		// group. Value 65 in cluster 3 gives 2 * 3 + 1 = row 7. Only the first readable indicator
		// sets this.
		if (res.firstRowIndex == -1) res.firstRowIndex = (cw.value / 30) * 3 + cw.clusterIndex / 3;
		switch (cw.clusterIndex) {
		case 0:
			rowCountHigh = k;
			haveHigh = true;
			break;
		case 3:
			rowCountLow = cw.value % 3;
			res.ecLevel = k / 3;
			haveLow = true;
			break;
		case 6:
			res.columnCount = k + 1;
			haveColumns = true;
			break;
		}
	}
	// The row count is split over two clusters: a high part of 5 and a low part of 2 give 5 * 3 +
	// 2 + 1 = 18 rows. With one part missing it stays 0, which DecodePure rejects.
	if (haveHigh && haveLow) res.rowCount = rowCountHigh * 3 + rowCountLow + 1;
	return res;
}

SymbolInfo DetectSymbol(const Cursor& topCur, int width, int height)
{
	const PointF dir = topCur.dir;
	const PointF n = {-dir.y, dir.x};
	Cursor middle(*topCur.image, topCur.pos + (height / 2) * n, dir);
	const auto runs = middle.readPatternFromBlack<Runs>(1, width / 3);
	if (!IsStartGuard(runs)) return {};

	int codewordWidth = 0;
	for (auto r : runs) codewordWidth += r;
	const float u = std::max(1.0f, static_cast<float>(codewordWidth) / CodewordDecoder::MODULES_IN_CODEWORD);
	const PointF step = n / maxAbsComponent(n) * static_cast<double>(u);

	auto top = ReadSymbolInfo(topCur, step, codewordWidth, width, height);
	Cursor bottomCur(*topCur.image, topCur.pos + (height - 1) * n, dir);
	auto bottom = ReadSymbolInfo(bottomCur, -step, codewordWidth, width, height);

	SymbolInfo res = top;
	res.lastRowIndex = bottom.firstRowIndex;
	res.rowPitch = static_cast<float>(height) / (std::abs(res.lastRowIndex - res.firstRowIndex) + 1);
	// A symbol of few rows may show its column count (every third row's indicator) to one end's search only:
	// that one counts. Counts that differ, or none, are estimated from the width (which takes the symbol for one
	// with both indicator columns and the full stop guard).
	if (top.columnCount == 0) res.columnCount = bottom.columnCount;
	if (top.columnCount != 0 && bottom.columnCount != 0 && top.columnCount != bottom.columnCount)
		res.columnCount = 0;
	if (res.columnCount == 0) res.columnCount = (width + codewordWidth / 2) / codewordWidth - 4;
	return res;
}

// Returns the data codewords row by row, with -1 where nothing was read. DecodePure has checked
// the counts and indices, so the array size and the first row are in range.
std::vector<int> ReadCodeWords(Cursor topCur, SymbolInfo info)
{
	PointF n = {-topCur.dir.y, topCur.dir.x};
	// The rows count down from this edge, so reading starts at the other edge and the indices are
	// swapped to ascend.
	if (info.lastRowIndex < info.firstRowIndex) {
		topCur.pos = topCur.pos + (info.pixelHeight - 1) * n;
		n = -n;
		std::swap(info.firstRowIndex, info.lastRowIndex);
	}

	std::vector<int> codewords(info.rowCount * info.columnCount, -1);
	const int lastRow = std::min(info.lastRowIndex + 1, info.rowCount);
	for (int row = info.firstRowIndex; row < lastRow; ++row) {
		// Aims at the middle of the row: with a pitch of 10, the third row is read at pixel 25.
		const int offset = static_cast<int>(info.rowPitch * (row - info.firstRowIndex + 0.5f));
		Cursor cur(*topCur.image, topCur.pos + offset * n, topCur.dir);
		// Over the start guard (from its first bar, or from the white in front of it), then the left indicator.
		cur.stepToEdge(cur.isWhite() ? 9 : 8, info.codewordWidth * 3 / 2);
		const int cluster = (row % 3) * 3;
		// The value is dropped; the call is needed to move the cursor past the left indicator onto
		// the first data column.
		ReadCodeWord(cur, cluster);
		for (int col = 0; col < info.columnCount && cur.inImage(); ++col)
			codewords[row * info.columnCount + col] = ReadCodeWord(cur, cluster).value;
	}
	return codewords;
}

} // namespace

// Tries the corners until one yields plausible sizes, then returns the outcome of that corner even
// if it is a decoding error.
Result DecodePure(const BinaryBitmap& image)
{
	const BitMatrix* bits = image.getBitMatrix();
	if (!bits) return {};
	int left, top, width, height;
	if (!bits->findBoundingBox(left, top, width, height, 9) || (width <= 50 && height <= 50)) return {};

	const CornerQuad position({left, top}, {left + width - 1, top}, {left + width - 1, top + height - 1},
							  {left, top + height - 1});
	// Half a pixel is added so that the cursor stands on pixel centres.
	Cursor cur(*bits, PointF(left + 0.5, top + 0.5), PointF(1, 0));
	int w = width, h = height;
	for (int attempt = 0; attempt < 4; ++attempt) {
		const auto info = DetectSymbol(cur, w, h);
		// Sizes read from the image are checked before they size anything.
		if (info.rowCount > 2 && info.columnCount > 0 && info.columnCount <= MAX_DATA_COLUMNS && info.ecLevel != -1 &&
			info.firstRowIndex >= 0 && info.lastRowIndex >= 0) {
			auto codewords = ReadCodeWords(cur, info);
			return Result(DecodeCodewords(codewords, 2 << info.ecLevel), position, BarcodeFormat::PDF417);
		}
		// Next corner, clockwise, running along the next edge.
		cur.pos = cur.pos + cur.dir * (w - 1);
		// The step above needs the length of the edge just walked, so the sides are swapped only
		// after it.
		std::swap(w, h);
		cur.setDir(PointF(-cur.dir.y, cur.dir.x));
	}
	return {};
}

} // namespace Symbra::Pdf417
