/*
 * Reads a PDF417 symbol from the pixels between its guard corners and corrects and decodes the
 * codewords found. DecodeImpl first traces the row indicator columns from the corners, because
 * they give the row count, column count and error correction level that size everything after
 * them. It then reads the remaining columns one after another, each starting where its neighbour
 * ended, and gathers the readings of many pixel rows in one cell per codeword. Cells without a
 * reading become erasures, and cells with several candidates are tried in combinations.
 * DecodeWithErasures does the correction and checks the length descriptor before the text is
 * decoded; DecodeCodewords enters there directly with a finished array.
 */
#include "pdf417/PDFScanningDecoder.h"

#include "BitMatrix.h"
#include "ErrorMacros.h"
#include "pdf417/PDFBarcodeMetadata.h"
#include "pdf417/PDFBarcodeValue.h"
#include "pdf417/PDFBoundingBox.h"
#include "pdf417/PDFCodewordDecoder.h"
#include "pdf417/PDFDecoder.h"
#include "pdf417/PDFDecoderResultExtra.h"
#include "pdf417/PDFDetectionResult.h"
#include "pdf417/PDFDetectionResultColumn.h"
#include "pdf417/PDFErrorCorrection.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Symbra::Pdf417 {

namespace {

// Tolerance in pixels, used both for shifting a codeword's start and for its total width.
constexpr int CODEWORD_SKEW_SIZE = 2;
// Level 8, the highest error correction level of PDF417, has 2 << 8 = 512 check codewords.
constexpr int MAX_EC_CODEWORDS = 512;
// The combinations multiply with every ambiguous cell (ten cells of two candidates already give
// 1024), so the search is cut off here.
constexpr int MAX_AMBIGUITY_TRIES = 100;

using ModuleBitCount = std::array<int, CodewordDecoder::BARS_IN_MODULE>;

/// The patterns already worked out for run lengths seen before during one decode: the same runs recur on
/// many image rows, and finding the nearest pattern for runs that match none is costly.
class PatternCache {
	// Key: the run lengths packed one byte each. Value: whatever GetDecodedValue returned for
	// them, so runs that are costly to match are worked out once.
	std::unordered_map<uint64_t, int> _patterns;

public:
	int decodedValue(const ModuleBitCount& runs)
	{
		// Eight runs of eight bits fill the 64-bit key exactly, so different runs cannot share a
		// key.
		uint64_t key = 0;
		for (int r : runs) {
			// A run that does not fit in a byte would spill into its neighbour's bits and collide
			// with another key, so such runs bypass the cache.
			if (r < 0 || r > 255) return CodewordDecoder::GetDecodedValue(runs);
			key = (key << 8) | static_cast<uint64_t>(r);
		}
		// The 0 is only a placeholder; a new entry gets its real value on the next line, with a
		// single lookup for both cases.
		auto [it, inserted] = _patterns.try_emplace(key, 0);
		if (inserted) it->second = CodewordDecoder::GetDecodedValue(runs);
		return it->second;
	}
};

/// The codeword start moved onto the codeword's first pixel when `codewordStartColumn` lies a little before
/// or inside it; unchanged when that would move it more than CODEWORD_SKEW_SIZE pixels.
int AdjustCodewordStartColumn(const BitMatrix& image, int minColumn, int maxColumn, bool leftToRight,
							  int codewordStartColumn, int imageRow)
{
	// Example, reading rightwards with the bar's first pixel at 9: a start at 10 walks left over
	// black to 8, then back over white to 9. A start at 8 is already white, so the first walk does
	// nothing and the second ends at 9 too.
	int corrected = codewordStartColumn;
	// Reading leftwards, the codeword begins with its last space, so the first colour is white and
	// "away" means to the right.
	int increment = leftToRight ? -1 : 1;
	// Move away from the codeword over pixels of its first colour, then back over the other colour.
	for (int i = 0; i < 2; ++i) {
		while (corrected >= minColumn && corrected < maxColumn && leftToRight == image.get(corrected, imageRow)) {
			if (std::abs(codewordStartColumn - corrected) > CODEWORD_SKEW_SIZE) return codewordStartColumn;
			corrected += increment;
		}
		increment = -increment;
		leftToRight = !leftToRight;
	}
	return corrected;
}

/// The 8 run lengths from `startColumn` in the reading direction, or false. The last run may end at the
/// column bound.
bool GetModuleBitCount(const BitMatrix& image, int minColumn, int maxColumn, bool leftToRight, int startColumn,
					   int imageRow, ModuleBitCount& moduleBitCount)
{
	// Counts pixels run by run. The eighth run is known to be complete only when a pixel of the
	// next colour is met, or when the column bound cuts it off.
	int imageColumn = startColumn;
	moduleBitCount.fill(0);
	int moduleNumber = 0;
	const int increment = leftToRight ? 1 : -1;
	// A codeword starts with a bar on its left and ends with a space on its right, so the first
	// run is black going right and white going left.
	bool previousPixelValue = leftToRight;
	while (imageColumn >= minColumn && imageColumn < maxColumn && moduleNumber < CodewordDecoder::BARS_IN_MODULE) {
		if (image.get(imageColumn, imageRow) == previousPixelValue) {
			++moduleBitCount[moduleNumber];
			imageColumn += increment;
		} else {
			// The column does not advance here: the same pixel is looked at again and counted as
			// the first one of the next run.
			++moduleNumber;
			previousPixelValue = !previousPixelValue;
		}
	}
	// At the bound no further colour change can be seen, so the run number is still 7 although all
	// eight runs were met; fewer runs than that are a failure.
	return moduleNumber == CodewordDecoder::BARS_IN_MODULE ||
		   (imageColumn == (leftToRight ? maxColumn : minColumn - 1) &&
			moduleNumber == CodewordDecoder::BARS_IN_MODULE - 1);
}

// With limits of 30 and 34 pixels, widths from 28 to 36 pass.
bool CheckCodewordSkew(int codewordSize, int minCodewordWidth, int maxCodewordWidth)
{
	return minCodewordWidth - CODEWORD_SKEW_SIZE <= codewordSize &&
		   codewordSize <= maxCodewordWidth + CODEWORD_SKEW_SIZE;
}

// The cluster number of a pattern, computed from its four bar widths (runs 0, 2, 4 and 6). Symbol
// rows cycle through the clusters 0, 3 and 6, so the number tells which rows a codeword can belong
// to. Bars of 3, 1, 1, 3 give 3 - 1 + 1 - 3 + 9 = 9, thus cluster 0; bars of 1, 1, 1, 4 give -3 +
// 9 = 6.
int BucketOf(int pattern)
{
	// Run lengths of the 17-bit pattern, leftmost module first.
	std::array<int, CodewordDecoder::BARS_IN_MODULE> runs = {};
	int run = 0;
	int previous = 1;
	for (int bit = CodewordDecoder::MODULES_IN_CODEWORD - 1; bit >= 0; --bit) {
		const int v = (pattern >> bit) & 1;
		if (v != previous) {
			// A pattern with more than eight runs stops here, before the index leaves the array.
			if (++run >= CodewordDecoder::BARS_IN_MODULE) break;
			previous = v;
		}
		++runs[run];
	}
	// Adding 9 before the remainder keeps a negative difference from giving a negative cluster.
	return (runs[0] - runs[2] + runs[4] - runs[6] + 9) % 9;
}

// One codeword read on one pixel row, or null when the start lies outside the bounds, eight runs
// cannot be collected, the width is implausible or the pattern has no codeword value.
Nullable<Codeword> DetectCodeword(PatternCache& cache, const BitMatrix& image, int minColumn, int maxColumn,
								  bool leftToRight, int startColumn, int imageRow, int minCodewordWidth,
								  int maxCodewordWidth)
{
	// The pixel loops below test only against these bounds, so they must lie inside the image
	// before any pixel is read.
	minColumn = std::max(minColumn, 0);
	maxColumn = std::min(maxColumn, image.width());
	if (imageRow < 0 || imageRow >= image.height() || startColumn < minColumn || startColumn >= maxColumn)
		return nullptr;

	startColumn = AdjustCodewordStartColumn(image, minColumn, maxColumn, leftToRight, startColumn, imageRow);
	ModuleBitCount moduleBitCount;
	if (!GetModuleBitCount(image, minColumn, maxColumn, leftToRight, startColumn, imageRow, moduleBitCount))
		return nullptr;

	int codewordBitCount = 0;
	for (int c : moduleBitCount) codewordBitCount += c;
	int endColumn;
	if (leftToRight) {
		endColumn = startColumn + codewordBitCount;
	} else {
		// The runs were collected from right to left; the pattern lookup expects them from left to
		// right.
		std::reverse(moduleBitCount.begin(), moduleBitCount.end());
		endColumn = startColumn;
		// The far end always names the first pixel of the next codeword in reading direction.
		// Leftwards from 50 with 34 pixels, pixels 17 to 50 are covered and startX is 16;
		// rightwards from 17 with 34 pixels, endX is 51. GetStartColumn relies on this when it
		// continues from a neighbour.
		startColumn = endColumn - codewordBitCount;
	}
	// Checked before the pattern lookup, so that noise of the wrong width never reaches the costly
	// nearest-pattern search.
	if (!CheckCodewordSkew(codewordBitCount, minCodewordWidth, maxCodewordWidth)) return nullptr;

	const int decodedValue = cache.decodedValue(moduleBitCount);
	const int codeword = CodewordDecoder::GetCodeword(decodedValue);
	if (codeword == -1) return nullptr;
	return Codeword(startColumn, endColumn, BucketOf(decodedValue), codeword);
}

// Reads an indicator column down from the guard corner to the box's lower edge, then from the
// corner up to its upper edge.
DetectionResultColumn TraceIndicatorColumn(PatternCache& cache, const BitMatrix& image, const BoundingBox& boundingBox,
										   const ResultPoint& startPoint, bool leftToRight, int minCodewordWidth,
										   int maxCodewordWidth)
{
	DetectionResultColumn column(boundingBox, leftToRight ? DetectionResultColumn::RowIndicator::Left
														  : DetectionResultColumn::RowIndicator::Right);
	for (int i = 0; i < 2; ++i) {
		const int increment = i == 0 ? 1 : -1;
		// Both directions start again from the corner. From there the start follows the last
		// codeword read, which lets the trace drift along with a slightly tilted symbol; a row
		// that cannot be read leaves it where it was.
		int startColumn = static_cast<int>(startPoint.x);
		for (int imageRow = static_cast<int>(startPoint.y);
			 imageRow <= boundingBox.maxY() && imageRow >= boundingBox.minY(); imageRow += increment) {
			auto codeword = DetectCodeword(cache, image, 0, image.width(), leftToRight, startColumn, imageRow,
										   minCodewordWidth, maxCodewordWidth);
			if (codeword) {
				column.setCodeword(imageRow, *codeword);
				startColumn = leftToRight ? codeword->startX() : codeword->endX();
			}
		}
	}
	return column;
}

// Symbol dimensions from the indicator columns. One usable column is enough. With two, the left
// one wins, and they are refused only when column count, error correction level and row count all
// differ, since agreement in any one of them is taken as enough.
bool GetBarcodeMetadata(Nullable<DetectionResultColumn>& leftRowIndicatorColumn,
						Nullable<DetectionResultColumn>& rightRowIndicatorColumn, BarcodeMetadata& result)
{
	BarcodeMetadata leftMetadata;
	if (!leftRowIndicatorColumn || !leftRowIndicatorColumn->getBarcodeMetadata(leftMetadata))
		return rightRowIndicatorColumn && rightRowIndicatorColumn->getBarcodeMetadata(result);

	BarcodeMetadata rightMetadata;
	if (rightRowIndicatorColumn && rightRowIndicatorColumn->getBarcodeMetadata(rightMetadata)) {
		if (leftMetadata.columnCount() != rightMetadata.columnCount() &&
			leftMetadata.errorCorrectionLevel() != rightMetadata.errorCorrectionLevel() &&
			leftMetadata.rowCount() != rightMetadata.rowCount())
			return false;
	}
	result = leftMetadata;
	return true;
}

/// The box of an indicator column extended by the rows it is missing at the top and bottom, judged by the
/// image rows per symbol row that it did read.
bool AdjustBoundingBox(Nullable<DetectionResultColumn>& rowIndicatorColumn, Nullable<BoundingBox>& result)
{
	// A null result together with true means that this column gives no estimate; false is returned
	// only when the extended box cannot be built.
	result = nullptr;
	if (!rowIndicatorColumn) return true;
	std::vector<int> rowHeights;
	if (!rowIndicatorColumn->getRowHeights(rowHeights) || rowHeights.empty()) return true;

	// The tallest symbol row serves as the full height. Heights of 0, 3, 10, 10 miss 10 + 7 = 17
	// image rows at the start; the sum ends with the first row that was read at all.
	const int maxRowHeight = *std::max_element(rowHeights.begin(), rowHeights.end());
	int missingStartRows = 0;
	for (int rowHeight : rowHeights) {
		missingStartRows += maxRowHeight - rowHeight;
		if (rowHeight > 0) break;
	}
	const auto& codewords = rowIndicatorColumn->allCodewords();
	// Empty image rows at the top of the box are already inside it and need not be added: with 5
	// of them, the 17 missing rows become 12.
	for (size_t row = 0; missingStartRows > 0 && row < codewords.size() && !codewords[row]; ++row) --missingStartRows;

	int missingEndRows = 0;
	// The same count from the other end, for the lower edge.
	for (int row = static_cast<int>(rowHeights.size()) - 1; row >= 0; --row) {
		missingEndRows += maxRowHeight - rowHeights[row];
		if (rowHeights[row] > 0) break;
	}
	for (int row = static_cast<int>(codewords.size()) - 1; missingEndRows > 0 && row >= 0 && !codewords[row]; --row)
		--missingEndRows;

	BoundingBox box;
	if (!BoundingBox::AddMissingRows(rowIndicatorColumn->boundingBox(), missingStartRows, missingEndRows,
									 rowIndicatorColumn->isLeftRowIndicator(), box))
		return false;
	result = box;
	return true;
}

// Valid columns run from 0 to the data column count + 1, the two ends being the row indicators.
// The range is tested first because the column is then accessed by that number.
bool IsValidBarcodeColumn(const DetectionResult& detectionResult, int barcodeColumn)
{
	return barcodeColumn >= 0 && barcodeColumn <= detectionResult.barcodeColumnCount() + 1 &&
		   detectionResult.column(barcodeColumn).hasValue();
}

// The start estimated from the nearest codeword of the columns already read (one codeword width per column in
// between), or from the bounding box. It does not depend on the row.
int EstimateStartColumn(const DetectionResult& detectionResult, int barcodeColumn, bool leftToRight)
{
	// Walks back towards the side where reading began. For column 3 read rightwards, with column 2
	// empty and the topmost codeword of column 1 spanning 100 to 134, the estimate is 134 + 1 * 34
	// = 168.
	const int offset = leftToRight ? 1 : -1;
	int skippedColumns = 0;
	while (barcodeColumn - offset >= 0 && barcodeColumn - offset <= detectionResult.barcodeColumnCount() + 1) {
		barcodeColumn -= offset;
		if (const auto& column = detectionResult.column(barcodeColumn)) {
			for (const auto& previous : column->allCodewords()) {
				if (previous)
					return (leftToRight ? previous->endX() : previous->startX()) +
						   offset * skippedColumns * (previous->endX() - previous->startX());
			}
		}
		// Reached only for a column without any codeword; each one adds a codeword width to the
		// estimate.
		++skippedColumns;
	}
	const auto& box = detectionResult.getBoundingBox();
	return leftToRight ? box->minX() : box->maxX();
}

// `estimate` caches EstimateStartColumn for the column: scanning all rows of the other columns for every row
// of this one made hostile images take quadratic time.
int GetStartColumn(const DetectionResult& detectionResult, int barcodeColumn, int imageRow, bool leftToRight,
				   std::optional<int>& estimate)
{
	// Sources are tried from the most to the least exact: the neighbour's end on this very row,
	// this column's own start on a nearby row, the neighbour's end on a nearby row, and last the
	// estimate. Neighbour means the column on the side reading comes from, so columns must be read
	// in order.
	const int offset = leftToRight ? 1 : -1;
	Nullable<Codeword> codeword;
	if (IsValidBarcodeColumn(detectionResult, barcodeColumn - offset))
		codeword = detectionResult.column(barcodeColumn - offset)->codeword(imageRow);
	if (codeword) return leftToRight ? codeword->endX() : codeword->startX();

	if (detectionResult.column(barcodeColumn))
		codeword = detectionResult.column(barcodeColumn)->codewordNearby(imageRow);
	if (codeword) return leftToRight ? codeword->startX() : codeword->endX();

	if (IsValidBarcodeColumn(detectionResult, barcodeColumn - offset))
		codeword = detectionResult.column(barcodeColumn - offset)->codewordNearby(imageRow);
	if (codeword) return leftToRight ? codeword->endX() : codeword->startX();

	// Caching is valid because the estimate looks only at columns finished earlier, never at the
	// one being filled.
	if (!estimate) estimate = EstimateStartColumn(detectionResult, barcodeColumn, leftToRight);
	return *estimate;
}

std::vector<std::vector<BarcodeValue>> CreateBarcodeMatrix(DetectionResult& detectionResult)
{
	const int rows = detectionResult.barcodeRowCount();
	// Two more than the data columns, for the row indicators at either end.
	const int columns = detectionResult.barcodeColumnCount() + 2;
	std::vector<std::vector<BarcodeValue>> barcodeMatrix(rows, std::vector<BarcodeValue>(columns));
	const auto& allColumns = detectionResult.allColumns();
	for (int column = 0; column < static_cast<int>(allColumns.size()) && column < columns; ++column) {
		if (!allColumns[column]) continue;
		for (const auto& codeword : allColumns[column]->allCodewords()) {
			if (!codeword) continue;
			const int rowNumber = codeword->rowNumber();
			// Row numbers derive from what was read in the image, so those outside the symbol are
			// dropped. A symbol row spans several image rows, so a cell may receive many readings,
			// including contradictory ones.
			if (rowNumber >= 0 && rowNumber < rows) barcodeMatrix[rowNumber][column].setValue(codeword->value());
		}
	}
	return barcodeMatrix;
}

/// Tries the candidates of the ambiguous codewords (odometer order, the first index fastest) until one
/// combination can be corrected and decoded.
DecoderResult CreateDecoderResultFromAmbiguousValues(int ecLevel, const std::vector<int>& codewords,
													 const std::vector<int>& erasures,
													 const std::vector<int>& ambiguousIndexes,
													 const std::vector<std::vector<int>>& ambiguousIndexValues)
{
	// One digit per ambiguous codeword: the index of the candidate in use. With 2 and 3 candidates
	// the order is (0,0), (1,0), (0,1), (1,1), (0,2), (1,2).
	std::vector<int> ambiguousIndexCount(ambiguousIndexes.size(), 0);
	std::vector<int> attempt;
	for (int tries = 0; tries < MAX_AMBIGUITY_TRIES; ++tries) {
		attempt = codewords; // correction changes the array it works on
		for (size_t i = 0; i < ambiguousIndexCount.size(); ++i)
			attempt[ambiguousIndexes[i]] = ambiguousIndexValues[i][ambiguousIndexCount[i]];
		auto result = DecodeWithErasures(attempt, 2 << ecLevel, erasures);
		// Only a checksum error calls for another combination; any other outcome, a format error
		// included, is final.
		if (result.error.kind() != Error::Checksum) return result;
		// Without ambiguous codewords there is just one combination, and it has failed.
		if (ambiguousIndexCount.empty()) return ChecksumError();
		for (size_t i = 0; i < ambiguousIndexCount.size(); ++i) {
			if (ambiguousIndexCount[i] < static_cast<int>(ambiguousIndexValues[i].size()) - 1) {
				++ambiguousIndexCount[i];
				break;
			}
			// This digit wraps to its first candidate and the loop carries to the next one. When
			// the last digit wraps, every combination has been tried.
			ambiguousIndexCount[i] = 0;
			if (i == ambiguousIndexCount.size() - 1) return ChecksumError();
		}
	}
	return ChecksumError();
}

// Sorts the cells into read, lost and ambiguous codewords and passes them on to error correction.
DecoderResult CreateDecoderResult(DetectionResult& detectionResult)
{
	auto barcodeMatrix = CreateBarcodeMatrix(detectionResult);
	const int columnCount = detectionResult.barcodeColumnCount();
	const int rowCount = detectionResult.barcodeRowCount();
	const int ecLevel = detectionResult.barcodeECLevel();

	// The length descriptor: the symbol size gives it, unless the symbol reads otherwise.
	auto& numberOfCodewords = barcodeMatrix[0][1];
	// Row 0, first data column; column 0 of the matrix is the left indicator.
	const auto numberOfCodewordsValues = numberOfCodewords.value();
	// The descriptor counts all codewords except the check codewords, itself included: 10 rows of
	// 4 columns at level 2 give 40 - 8 = 32.
	const int calculatedNumberOfCodewords = columnCount * rowCount - (2 << ecLevel);
	const bool calculatedIsPossible =
		calculatedNumberOfCodewords >= 1 && calculatedNumberOfCodewords <= CodewordDecoder::MAX_CODEWORDS_IN_BARCODE;
	if (numberOfCodewordsValues.empty()) {
		// With neither a read descriptor nor a possible computed one, the dimensions make no sense
		// and the result stays empty.
		if (!calculatedIsPossible) return {};
		numberOfCodewords.setValue(calculatedNumberOfCodewords);
	} else if (numberOfCodewordsValues[0] != calculatedNumberOfCodewords && calculatedIsPossible) {
		numberOfCodewords.setValue(calculatedNumberOfCodewords);
	}

	std::vector<int> erasures;
	// Lost and ambiguous cells keep this 0. The lost ones are also listed in erasures, the
	// ambiguous ones are filled in before each attempt.
	std::vector<int> codewords(rowCount * columnCount, 0);
	std::vector<std::vector<int>> ambiguousIndexValues;
	std::vector<int> ambiguousIndexes;
	for (int row = 0; row < rowCount; ++row) {
		for (int column = 0; column < columnCount; ++column) {
			// The + 1 skips the left indicator column; the codeword index counts data columns
			// only.
			auto values = barcodeMatrix[row][column + 1].value();
			const int codewordIndex = row * columnCount + column;
			if (values.empty()) {
				erasures.push_back(codewordIndex);
			} else if (values.size() == 1) {
				codewords[codewordIndex] = values[0];
			} else {
				ambiguousIndexes.push_back(codewordIndex);
				ambiguousIndexValues.push_back(std::move(values));
			}
		}
	}
	return CreateDecoderResultFromAmbiguousValues(ecLevel, codewords, erasures, ambiguousIndexes, ambiguousIndexValues);
}

DecoderResult DecodeImpl(const BitMatrix& image, const Nullable<ResultPoint>& imageTopLeft,
						 const Nullable<ResultPoint>& imageBottomLeft, const Nullable<ResultPoint>& imageTopRight,
						 const Nullable<ResultPoint>& imageBottomRight, int minCodewordWidth, int maxCodewordWidth)
{
	BoundingBox boundingBox;
	if (!BoundingBox::Create(image.width(), image.height(), imageTopLeft, imageBottomLeft, imageTopRight,
							 imageBottomRight, boundingBox))
		return {};
	// A box outside the image (corners from elsewhere) has nothing to read.
	if (boundingBox.maxY() < boundingBox.minY() || boundingBox.maxY() < 0 || boundingBox.minY() >= image.height())
		return {};

	// Shared by all columns and both passes.
	PatternCache cache;
	Nullable<DetectionResultColumn> leftRowIndicatorColumn, rightRowIndicatorColumn;
	DetectionResult detectionResult;
	// Runs at most twice. When the indicators show that symbol rows are missing above or below,
	// the box grows and both indicators are traced again, because their columns are built on the
	// box. The second pass accepts whatever box results, so the loop must end.
	for (bool firstPass = true;; firstPass = false) {
		if (imageTopLeft)
			leftRowIndicatorColumn = TraceIndicatorColumn(cache, image, boundingBox, *imageTopLeft, true,
														  minCodewordWidth, maxCodewordWidth);
		if (imageTopRight)
			rightRowIndicatorColumn = TraceIndicatorColumn(cache, image, boundingBox, *imageTopRight, false,
														   minCodewordWidth, maxCodewordWidth);

		BarcodeMetadata barcodeMetadata;
		if (!GetBarcodeMetadata(leftRowIndicatorColumn, rightRowIndicatorColumn, barcodeMetadata)) return {};

		Nullable<BoundingBox> leftBox, rightBox, mergedBox;
		if (!AdjustBoundingBox(leftRowIndicatorColumn, leftBox) ||
			!AdjustBoundingBox(rightRowIndicatorColumn, rightBox) || !BoundingBox::Merge(leftBox, rightBox, mergedBox))
			return {};

		if (firstPass && mergedBox &&
			(mergedBox->minY() < boundingBox.minY() || mergedBox->maxY() > boundingBox.maxY())) {
			boundingBox = *mergedBox;
			continue;
		}
		detectionResult.init(barcodeMetadata, mergedBox);
		// The columns read below are built on this box, so the result must use the same one rather
		// than the merged box, which may differ or be null.
		detectionResult.setBoundingBox(boundingBox);
		break;
	}

	const int maxBarcodeColumn = detectionResult.barcodeColumnCount() + 1;
	detectionResult.setColumn(0, leftRowIndicatorColumn);
	detectionResult.setColumn(maxBarcodeColumn, rightRowIndicatorColumn);

	// Reading starts at the left indicator if there is one, otherwise at the right. With 4 data
	// columns the order is 1, 2, 3, 4, 5 or 4, 3, 2, 1, 0, so each column's neighbour on the
	// starting side is done before it.
	const bool leftToRight = leftRowIndicatorColumn.hasValue();
	for (int barcodeColumnCount = 1; barcodeColumnCount <= maxBarcodeColumn; ++barcodeColumnCount) {
		const int barcodeColumn = leftToRight ? barcodeColumnCount : maxBarcodeColumn - barcodeColumnCount;
		if (detectionResult.column(barcodeColumn)) continue; // an indicator column read above

		const auto kind = barcodeColumn == 0                  ? DetectionResultColumn::RowIndicator::Left
						  : barcodeColumn == maxBarcodeColumn ? DetectionResultColumn::RowIndicator::Right
															  : DetectionResultColumn::RowIndicator::None;
		// The column is stored before its rows are read, since GetStartColumn looks up codewords
		// already found in it on nearby rows.
		detectionResult.setColumn(barcodeColumn, DetectionResultColumn(boundingBox, kind));
		int previousStartColumn = -1;
		// Must begin empty for each column, as the estimate holds for one column only.
		std::optional<int> estimate;
		for (int imageRow = boundingBox.minY(); imageRow <= boundingBox.maxY(); ++imageRow) {
			int startColumn = GetStartColumn(detectionResult, barcodeColumn, imageRow, leftToRight, estimate);
			// An unusable start falls back to the last one that led to a codeword in this column;
			// before there is one, the row is skipped.
			if (startColumn < 0 || startColumn > boundingBox.maxX()) {
				if (previousStartColumn == -1) continue;
				startColumn = previousStartColumn;
			}
			auto codeword = DetectCodeword(cache, image, boundingBox.minX(), boundingBox.maxX(), leftToRight,
										   startColumn, imageRow, minCodewordWidth, maxCodewordWidth);
			if (codeword) {
				detectionResult.column(barcodeColumn)->setCodeword(imageRow, *codeword);
				previousStartColumn = startColumn;
				// The limits widen with each codeword accepted, so gradual changes of width across
				// the symbol are followed. With limits of 30 and 34, a codeword of 36 is still
				// accepted and raises the upper limit for what follows to 36 + 2 = 38.
				minCodewordWidth = std::min(minCodewordWidth, codeword->width());
				maxCodewordWidth = std::max(maxCodewordWidth, codeword->width());
			}
		}
	}

	auto result = CreateDecoderResult(detectionResult);
	// Average codeword width times all columns, indicators included: 4 data columns with widths of
	// 30 to 34 give 6 * 64 / 2 = 192 pixels. DecodeAt places a missing right corner with it.
	if (auto extra = std::dynamic_pointer_cast<DecoderResultExtra>(result.extra))
		extra->approxWidth = (detectionResult.barcodeColumnCount() + 2) * (minCodewordWidth + maxCodewordWidth) / 2;
	return result;
}

} // namespace

DecoderResult ScanningDecoder::Decode(const BitMatrix& image, const Nullable<ResultPoint>& imageTopLeft,
									  const Nullable<ResultPoint>& imageBottomLeft,
									  const Nullable<ResultPoint>& imageTopRight,
									  const Nullable<ResultPoint>& imageBottomRight, int minCodewordWidth,
									  int maxCodewordWidth)
{
	try {
		return DecodeImpl(image, imageTopLeft, imageBottomLeft, imageTopRight, imageBottomRight, minCodewordWidth,
						  maxCodewordWidth);
	} catch (const std::exception&) {
		// Only inconsistent geometry from the image can get here; the symbol is not read.
		return {};
	}
}

// Corrects `codewords` in place, so a caller that wants to try again must pass a fresh copy. With
// 8 check codewords up to 7 erasures are attempted (8 / 2 + 3), with 32 up to 30 (32 - 2).
DecoderResult DecodeWithErasures(std::vector<int>& codewords, int numECCodewords, const std::vector<int>& erasures)
{
	if (codewords.empty()) return FormatError();

	const int numCodewords = static_cast<int>(codewords.size());
	// More lost codewords than either correction can handle: not worth trying.
	if (numECCodewords < 0 || numECCodewords > MAX_EC_CODEWORDS ||
		static_cast<int>(erasures.size()) > std::max(numECCodewords / 2 + 3, numECCodewords - 2))
		return ChecksumError();

	// The lost codewords count as errors first (which needs no trust in the places found lost), then as erasures:
	// one check codeword each instead of two, so that a symbol with a washed-out or cut-off part still reads.
	std::vector<int> read;
	// The first correction may leave the array changed even when it fails; the second must start
	// from the codewords as read.
	if (!erasures.empty()) read = codewords;
	bool corrected = false;
	try {
		corrected = CorrectCodewords(codewords, numECCodewords);
	} catch (const std::exception&) {
		// An exception counts as a failed correction, so the attempt with erasures still gets its
		// turn.
		corrected = false;
	}
	if (!corrected && !erasures.empty()) {
		codewords = std::move(read);
		corrected = CorrectCodewordsWithErasures(codewords, numECCodewords, erasures);
	}
	if (!corrected) return ChecksumError();

	// The length descriptor must fit the array; a wrong one is repaired from the number of codewords.
	if (numCodewords < 4) return FormatError();
	// For 40 codewords of which 8 are check codewords the descriptor must be 32. A value above 40
	// is refused, any other wrong value is replaced by 32.
	const int numberOfCodewords = codewords[0];
	if (numberOfCodewords > numCodewords) return FormatError();
	if (numberOfCodewords + numECCodewords != numCodewords) {
		// Keeps the repaired descriptor at 1 or more.
		if (numECCodewords >= numCodewords) return FormatError();
		codewords[0] = numCodewords - numECCodewords;
	}

	auto result = Decode(codewords);
	// Share of check codewords in the whole symbol, rounded down: 8 of 36 gives "22%". The size
	// test above rules out a division by zero.
	result.ecLevelName = std::to_string(numECCodewords * 100 / numCodewords) + "%";
	return result;
}

DecoderResult DecodeCodewords(std::vector<int>& codewords, int numECCodewords)
{
	// Cells that were not read arrive as -1 from the pure-symbol path and become 0. No erasures
	// are passed on, so correction has to treat them as ordinary errors.
	for (int& cw : codewords) cw = std::clamp(cw, 0, CodewordDecoder::MAX_CODEWORDS_IN_BARCODE);
	return DecodeWithErasures(codewords, numECCodewords, {});
}

} // namespace Symbra::Pdf417
