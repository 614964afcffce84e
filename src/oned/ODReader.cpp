#include "ODReader.h"

#include "BinaryBitmap.h"
#include "ODCodabarReader.h"
#include "ODCode128Reader.h"
#include "ODCode39Reader.h"
#include "ODCode93Reader.h"
#include "ODDXFilmEdgeReader.h"
#include "ODITFReader.h"
#include "ODMultiUPCEANReader.h"
#include "ODDataBarExpandedReader.h"
#include "ODDataBarLimitedReader.h"
#include "ODDataBarReader.h"
#include "ODRowReader.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace Symbra::OneD {

Reader::Reader(const ReaderOptions& options)
	: Symbra::Reader(options, false)
{
	// An empty set means every format. Row readers run in this order: EAN/UPC, Code 39, Code 93,
	// Code 128, ITF, Codabar, DataBar, DataBar Expanded, DataBar Limited, DX film edge.
	auto formats =
		options.enabledFormats().empty() ? BarcodeFormats(BarcodeFormat::LinearCodes) : options.enabledFormats();

	if (formats.testFlags(BarcodeFormat::EAN13 | BarcodeFormat::UPCA | BarcodeFormat::EAN8 | BarcodeFormat::UPCE))
		_readers.emplace_back(new MultiUPCEANReader(options));
	if (formats.testFlag(BarcodeFormat::Code39)) _readers.emplace_back(new Code39Reader(options));
	if (formats.testFlag(BarcodeFormat::Code93)) _readers.emplace_back(new Code93Reader(options));
	if (formats.testFlag(BarcodeFormat::Code128)) _readers.emplace_back(new Code128Reader(options));
	if (formats.testFlag(BarcodeFormat::ITF)) _readers.emplace_back(new ITFReader(options));
	if (formats.testFlag(BarcodeFormat::Codabar)) _readers.emplace_back(new CodabarReader(options));
	if (formats.testFlag(BarcodeFormat::DataBar)) _readers.emplace_back(new DataBarReader(options));
	if (formats.testFlag(BarcodeFormat::DataBarExpanded)) _readers.emplace_back(new DataBarExpandedReader(options));
	if (formats.testFlag(BarcodeFormat::DataBarLimited)) _readers.emplace_back(new DataBarLimitedReader(options));
	if (formats.testFlag(BarcodeFormat::DXFilmEdge)) _readers.emplace_back(new DXFilmEdgeReader(options));
}

Reader::~Reader() = default;

namespace {

using Results = std::vector<Result>;

// Widens the position of `dst`, a symbol already seen on other rows, by the row result `src`: its top or
// bottom edge moves to the row of `src`, whichever is closer.
void MergeRowPosition(Result& dst, const Result& src, bool rotated)
{
	auto pos = dst.position();
	const auto& add = src.position();
	const PointI T = pos.topLeft(), B = pos.bottomLeft(), N = add.topLeft();
	const int dTop = maxAbsComponent(T - N), dBot = maxAbsComponent(B - N);
	bool replaceTop;
	if (dTop != dBot)
		replaceTop = dTop < dBot;
	else
		replaceTop = (std::abs(T.x) + std::abs(T.y) > std::abs(N.x) + std::abs(N.y)) != rotated;
	if (replaceTop) {
		pos[0] = add[0];
		pos[1] = add[1];
	} else {
		pos[2] = add[2];
		pos[3] = add[3];
	}
	dst.setCorners(pos);
}

Results ScanRows(const std::vector<std::unique_ptr<RowReader>>& readers, const BinaryBitmap& image, bool tryHarder,
				 bool rotate, bool isPure, int maxSymbols, int minLineCount, bool returnErrors)
{
	Results res;
	std::vector<std::unique_ptr<RowReader::DecodingState>> decodingState(readers.size());

	const int imageHeight = image.height();
	const int width = rotate ? image.height() : image.width();
	const int height = rotate ? image.width() : image.height();

	const int divisor = tryHarder && !isPure ? (maxSymbols == 1 ? 256 : 512) : 32;
	const int rowStep = std::max(1, height / divisor);
	const int maxLines = tryHarder ? height : 15;
	minLineCount = isPure ? 1 : std::min(height, minLineCount);

	std::vector<int> checkRows;
	RunRow bars;
	bars.reserve(128);

	auto countComplete = [&] {
		return std::count_if(res.begin(), res.end(), [&](const Result& r) { return r.lineCount() >= minLineCount; });
	};

	const int middle = height / 2;
	for (int i = 0; i < maxLines; ++i) {
		// Rows from the middle outwards: middle, one step above, one step below, two above, ...
		const int steps = (i + 1) / 2;
		int rowNumber = middle + rowStep * (i % 2 ? -steps : steps);
		if (rowNumber < 0 || rowNumber >= height) break;

		// Rows next to a fresh find are read first; they do not count toward the line limit.
		const bool isCheckRow = !checkRows.empty();
		if (isCheckRow) {
			--i;
			rowNumber = checkRows.back();
			checkRows.pop_back();
			if (rowNumber < 0 || rowNumber >= height) continue;
		}

		if (!image.getPatternRow(rowNumber, rotate ? 90 : 0, bars)) continue;

		for (bool upsideDown : {false, true}) {
			if (upsideDown) std::reverse(bars.begin(), bars.end());

			for (size_t r = 0; r < readers.size(); ++r) {
				// In a pure image only readers that have started a symbol look at further rows.
				if (isPure && i != 0 && !decodingState[r]) continue;

				PatternView next(bars);
				do {
					Result result = readers[r]->decodePattern(rowNumber, next, decodingState[r]);
					if (result.isValid() || (returnErrors && result.error())) {
						IncrementLineCount(result);
						auto points = result.position();
						for (auto& p : points) {
							if (upsideDown) p.x = width - 1 - p.x;
							if (rotate) p = PointI(p.y, imageHeight - 1 - p.x);
						}
						result.setCorners(points);

						auto other = std::find_if(res.begin(), res.end(), [&](const Result& e) { return e == result; });
						if (other != res.end()) {
							MergeRowPosition(*other, result, rotate);
							IncrementLineCount(*other);
						} else {
							res.push_back(std::move(result));
							if (minLineCount > 1 && rowStep > 1 && !isCheckRow) {
								checkRows = {rowNumber - 1, rowNumber + 1};
								if (rowStep >= 3) checkRows.insert(checkRows.end(), {rowNumber - 2, rowNumber + 2});
							}
						}

						if (maxSymbols && countComplete() == maxSymbols) goto out;
					}
					// Without trying harder each reader looks at a row once per direction; otherwise
					// it goes on behind the start of what it looked at last.
					if (!tryHarder) break;
					if (next.count != 0) {
						next.advance(next.indexInRow() % 2 == 0 ? 2 : 1);
						next.extendToRowEnd();
					}
				} while (next.count != 0);
			}
		}
	}

out:
	std::erase_if(res, [&](const Result& r) { return r.lineCount() < minLineCount; });

	// Of two overlapping symbols keep the one seen on more rows.
	for (auto a = res.begin(); a != res.end(); ++a)
		for (auto b = std::next(a); b != res.end(); ++b)
			if (HaveIntersectingBoundingBoxes(a->position(), b->position()))
				*(a->lineCount() < b->lineCount() ? a : b) = Result();

	std::erase_if(res, [](const Result& r) { return r.format() == BarcodeFormat::None; });
	return res;
}

} // namespace

Result Reader::decode(const BinaryBitmap& image) const
{
	auto result = ScanRows(_readers, image, _opts.searchHard(), false, _opts.pureSymbol(), 1, _opts.requiredLineCount(),
						   _opts.keepInvalid());
	if (result.empty() && _opts.scanRotated())
		result = ScanRows(_readers, image, _opts.searchHard(), true, _opts.pureSymbol(), 1, _opts.requiredLineCount(),
						  _opts.keepInvalid());
	return result.empty() ? Result() : std::move(result.front());
}

std::vector<Result> Reader::decode(const BinaryBitmap& image, int maxSymbols) const
{
	auto resH = ScanRows(_readers, image, _opts.searchHard(), false, _opts.pureSymbol(), maxSymbols,
						 _opts.requiredLineCount(), _opts.keepInvalid());
	if ((!maxSymbols || static_cast<int>(resH.size()) < maxSymbols) && _opts.scanRotated()) {
		auto resV = ScanRows(_readers, image, _opts.searchHard(), true, _opts.pureSymbol(),
							 maxSymbols ? maxSymbols - static_cast<int>(resH.size()) : 0, _opts.requiredLineCount(),
							 _opts.keepInvalid());
		resH.insert(resH.end(), std::make_move_iterator(resV.begin()), std::make_move_iterator(resV.end()));
	}
	return resH;
}

} // namespace Symbra::OneD
