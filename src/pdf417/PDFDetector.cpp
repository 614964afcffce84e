#include "pdf417/PDFDetector.h"

#include "BinaryBitmap.h"
#include "BitMatrix.h"
#include "Pattern.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

namespace Symbra::Pdf417 {

namespace {

constexpr std::array<int, 8> START_PATTERN = {8, 1, 1, 1, 1, 1, 1, 3};
constexpr std::array<int, 9> STOP_PATTERN = {7, 1, 1, 3, 1, 1, 1, 2, 1};
constexpr FixedPattern<8, 17> START_GUARD = {8, 1, 1, 1, 1, 1, 1, 3};

constexpr float MAX_AVG_VARIANCE = 0.42f;
constexpr float MAX_INDIVIDUAL_VARIANCE = 0.8f;
// Guards are searched on every ROW_STEP-th row; a symbol is at least BARCODE_MIN_HEIGHT rows high.
constexpr int ROW_STEP = 8;
constexpr int BARCODE_MIN_HEIGHT = 10;
// A guard may be missed on this many consecutive rows without losing track of it.
constexpr int SKIPPED_ROW_COUNT_MAX = 25;
// From one row to the next a guard's ends move by less than this many pixels.
constexpr int MAX_PATTERN_DRIFT = 5;
// The guard search backs up by at most this many pixels when the given column lies inside a bar.
constexpr int MAX_START_BACKUP = 3;

struct GuardLocation {
	int start;
	int end;
};

template<size_t N>
float GuardVariance(const std::array<int, N>& counters, const std::array<int, N>& pattern)
{
	int total = 0, patternLength = 0;
	for (size_t i = 0; i < N; ++i) {
		total += counters[i];
		patternLength += pattern[i];
	}
	if (total < patternLength) return std::numeric_limits<float>::max();

	const float unitBarWidth = static_cast<float>(total) / patternLength;
	const float maxIndividualVariance = MAX_INDIVIDUAL_VARIANCE * unitBarWidth;
	float totalVariance = 0;
	for (size_t x = 0; x < N; ++x) {
		const float scaledPattern = pattern[x] * unitBarWidth;
		const float variance = std::abs(counters[x] - scaledPattern);
		if (variance > maxIndividualVariance) return std::numeric_limits<float>::max();
		totalVariance += variance;
	}
	return totalVariance / total;
}

/// The guard `pattern` on `row` from about `column` on: its first pixel and the pixel after it.
template<size_t N>
std::optional<GuardLocation> FindGuardInRow(const BitMatrix& matrix, int column, int row, int width,
											const std::array<int, N>& pattern)
{
	if (row < 0 || row >= matrix.height()) return std::nullopt;
	width = std::min(width, matrix.width());
	column = std::clamp(column, 0, std::max(0, width - 1));

	// Start a little earlier if the given column lies inside a bar.
	int x = column;
	for (int moves = 0; x > 0 && moves < MAX_START_BACKUP && matrix.get(x, row); ++moves) --x;

	std::array<int, N> counters = {};
	int counterPosition = 0;
	int patternStart = x;
	bool isWhite = false;
	for (; x < width; ++x) {
		if (matrix.get(x, row) != isWhite) {
			++counters[counterPosition];
			continue;
		}
		if (counterPosition == static_cast<int>(N) - 1) {
			if (GuardVariance(counters, pattern) < MAX_AVG_VARIANCE) return GuardLocation{patternStart, x};
			patternStart += counters[0] + counters[1];
			std::copy(counters.begin() + 2, counters.end(), counters.begin());
			counters[N - 2] = 0;
			counters[N - 1] = 0;
			--counterPosition;
		} else {
			++counterPosition;
		}
		counters[counterPosition] = 1;
		isWhite = !isWhite;
	}
	if (counterPosition == static_cast<int>(N) - 1 && GuardVariance(counters, pattern) < MAX_AVG_VARIANCE)
		return GuardLocation{patternStart, x - 1};
	return std::nullopt;
}

/// The guard `pattern` on the rows from `row` in steps of `dir` (1 down, -1 up) while they continue the guard
/// found at `loc`: each row's guard lies within MAX_PATTERN_DRIFT pixels of the previous one (a guard moving
/// further is something else), and at most SKIPPED_ROW_COUNT_MAX + 1 rows in a row may miss it. Stops before
/// `endRow`. Updates `loc` to the last row's guard and returns that row.
template<size_t N>
int FollowGuard(const BitMatrix& matrix, GuardLocation& loc, int row, int dir, int endRow,
				const std::array<int, N>& pattern)
{
	int lastRow = row;
	int skippedRowCount = 0;
	for (row += dir; row != endRow; row += dir) {
		auto next = FindGuardInRow(matrix, loc.start, row, matrix.width(), pattern);
		if (next && std::abs(loc.start - next->start) < MAX_PATTERN_DRIFT &&
			std::abs(loc.end - next->end) < MAX_PATTERN_DRIFT) {
			loc = *next;
			lastRow = row;
			skippedRowCount = 0;
		} else if (skippedRowCount > SKIPPED_ROW_COUNT_MAX) {
			break;
		} else {
			++skippedRowCount;
		}
	}
	return lastRow;
}

/// The pixel box of a symbol found before: a guard whose middle lies inside it belongs to that symbol.
struct FoundBox {
	int left, top, right, bottom;
	bool covers(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};

/// The first guard `pattern` on `row` from `column` on whose middle lies outside every box in `found`.
template<size_t N>
std::optional<GuardLocation> FindNewGuardInRow(const BitMatrix& matrix, int column, int row,
											   const std::array<int, N>& pattern, const std::vector<FoundBox>& found)
{
	while (column < matrix.width()) {
		auto loc = FindGuardInRow(matrix, column, row, matrix.width(), pattern);
		if (!loc) return std::nullopt;
		const int middle = (loc->start + loc->end) / 2;
		auto box = std::find_if(found.begin(), found.end(), [&](const FoundBox& b) { return b.covers(middle, row); });
		if (box == found.end()) return loc;
		column = std::max(box->right, loc->end) + 1;
	}
	return std::nullopt;
}

/// The guard's start and end on the first and on the last row it is seen on, following it down from the first
/// row at or below `startRow` on which it is found outside the boxes in `found`, and up to `topRow` at most
/// (never above startRow + 1). Guards that span fewer than BARCODE_MIN_HEIGHT rows are passed over; all
/// missing when no other is found.
template<size_t N>
std::array<Nullable<ResultPoint>, 4> TrackGuardRows(const BitMatrix& matrix, int startRow, int startColumn,
													const std::array<int, N>& pattern, int topRow,
													const std::vector<FoundBox>& found)
{
	std::array<Nullable<ResultPoint>, 4> result;
	const int height = matrix.height();
	startRow = std::max(startRow, 0);
	// A tilted symbol's far guard can start well above the row the search began on.
	const int highest = std::max(0, std::min(startRow + 1, topRow));

	for (int searchRow = startRow; searchRow < height;) {
		std::optional<GuardLocation> loc;
		int foundRow = searchRow;
		for (; foundRow < height; foundRow += ROW_STEP) {
			loc = FindNewGuardInRow(matrix, startColumn, foundRow, pattern, found);
			if (loc) break;
		}
		if (!loc) return result;

		// Back up to the first row that still shows this guard.
		GuardLocation top = *loc;
		const int firstRow =
			foundRow > highest ? FollowGuard(matrix, top, foundRow, -1, highest - 1, pattern) : foundRow;
		GuardLocation bottom = *loc;
		const int lastRow = FollowGuard(matrix, bottom, foundRow, 1, height, pattern);
		if (lastRow - firstRow >= BARCODE_MIN_HEIGHT) {
			result[0] = ResultPoint(top.start, firstRow);
			result[1] = ResultPoint(top.end, firstRow);
			result[2] = ResultPoint(bottom.start, lastRow);
			result[3] = ResultPoint(bottom.end, lastRow);
			return result;
		}
		// Too short for a symbol: search on below it.
		searchRow = std::max(lastRow, foundRow) + 1;
	}
	return result;
}

/// Whether the stop guard found to the right of a start guard can end the same symbol: its top must lie on
/// the symbol's top edge, which runs at right angles to the start guard (tracked rows are pixel rows, so a
/// tilted guard drifts sideways). The stop guard search runs down to the image bottom and would otherwise pair
/// a compact symbol (no stop guard) with the stop guard of another symbol further down.
bool StopGuardFitsStartGuard(const std::array<Nullable<ResultPoint>, 4>& start,
							 const std::array<Nullable<ResultPoint>, 4>& stop)
{
	if (!stop[0] || !start[0] || !start[2]) return true;
	const double height = start[2]->y - start[0]->y;
	if (height <= 0) return true;
	const double drift = (start[2]->x - start[0]->x) / height; // x per row along the guard
	const double expectedTop = start[0]->y - drift * (stop[0]->x - start[0]->x);
	return std::abs(stop[0]->y - expectedTop) <= height;
}

FoundBox BoxOf(const Detector::Corners& corners)
{
	FoundBox box{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
	for (const auto& p : corners)
		if (p) {
			box.left = std::min(box.left, static_cast<int>(p->x));
			box.top = std::min(box.top, static_cast<int>(p->y));
			box.right = std::max(box.right, static_cast<int>(p->x));
			box.bottom = std::max(box.bottom, static_cast<int>(p->y));
		}
	// The guards' ends wander by a pixel or two from row to row.
	box.left -= MAX_PATTERN_DRIFT;
	box.right += MAX_PATTERN_DRIFT;
	return box;
}

// Symbols are searched row by row from the top, each guard search starting at the left edge. Guards inside a
// symbol found before are passed over, so after each symbol the search goes on from that symbol's top row:
// further symbols to its right, and symbols to its left or right that begin lower (however tilted), are all
// met.
std::vector<Detector::Corners> FindSymbolCorners(const BitMatrix& matrix, bool multiple)
{
	std::vector<Detector::Corners> barcodeCoordinates;
	std::vector<FoundBox> found;
	int row = 0;
	while (row < matrix.height()) {
		Detector::Corners vertices;
		auto start = TrackGuardRows(matrix, row, 0, START_PATTERN, row + 1, found);
		if (!start[0]) break;
		vertices[0] = start[0];
		vertices[4] = start[1];
		vertices[1] = start[2];
		vertices[5] = start[3];
		// Turned by a small angle, the stop guard's top lies above or below the start guard's by up to
		// about the symbol's height (StopGuardFitsStartGuard checks the result).
		const int startTop = static_cast<int>(vertices[4]->y);
		const int symbolHeight = static_cast<int>(start[2]->y) - startTop;
		auto stop = TrackGuardRows(matrix, startTop, static_cast<int>(vertices[4]->x), STOP_PATTERN,
								   startTop - symbolHeight, found);
		if (StopGuardFitsStartGuard(start, stop)) {
			vertices[6] = stop[0];
			vertices[2] = stop[1];
			vertices[7] = stop[2];
			vertices[3] = stop[3];
		}

		barcodeCoordinates.push_back(vertices);
		if (!multiple) break;
		found.push_back(BoxOf(vertices));
		// The box covers the start guard from this row on: the next search cannot meet it again.
		row = static_cast<int>(start[0]->y);
	}
	return barcodeCoordinates;
}

Detector::Result DetectIn(const BitMatrix& input, std::shared_ptr<const BitMatrix> inputRef, bool multiple,
						  bool tryRotate)
{
	Detector::Result result;
	for (int pass = 0; pass < (tryRotate ? 2 : 1); ++pass) {
		const bool rotate90 = pass == 1;
		if (!HasStartPattern(input, rotate90)) continue;

		std::shared_ptr<const BitMatrix> matrix = inputRef;
		if (rotate90) {
			auto rotated = std::make_shared<BitMatrix>(input.copy());
			rotated->rotate90();
			matrix = std::move(rotated);
		}
		auto corners = FindSymbolCorners(*matrix, multiple);
		if (!corners.empty()) return {matrix, std::move(corners), rotate90 ? 90 : 0};

		auto upsideDown = std::make_shared<BitMatrix>(matrix->copy());
		upsideDown->rotate180();
		corners = FindSymbolCorners(*upsideDown, multiple);
		if (!corners.empty()) return {std::move(upsideDown), std::move(corners), rotate90 ? 270 : 180};
	}
	return result;
}

} // namespace

bool HasStartPattern(const BitMatrix& matrix, bool rotate90)
{
	const int lines = rotate90 ? matrix.width() : matrix.height();
	if (lines < 9) return false;

	RunRow row;
	auto found = [&row] {
		PatternView view(row);
		return FindLeftGuard(view, 25, START_GUARD, 2.0).isValid();
	};
	for (int line = 8; line < lines; line += 8) {
		GetPatternRow(matrix, line, row, rotate90);
		if (found()) return true;
		// A symbol printed upside down has its start guard at the right end.
		std::reverse(row.begin(), row.end());
		if (found()) return true;
	}
	return false;
}

Detector::Result Detector::Detect(const BitMatrix& image, bool multiple, bool tryRotate)
{
	// The caller keeps the matrix alive: refer to it without owning it.
	std::shared_ptr<const BitMatrix> ref(std::shared_ptr<const BitMatrix>(), &image);
	return DetectIn(image, std::move(ref), multiple, tryRotate);
}

Detector::Result Detector::Detect(const BinaryBitmap& image, bool multiple, bool tryRotate)
{
	const BitMatrix* bits = image.getBitMatrix();
	if (!bits) return {};
	return Detect(*bits, multiple, tryRotate);
}

} // namespace Symbra::Pdf417
