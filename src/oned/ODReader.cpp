#include "ODReader.h"

#include "BinaryBitmap.h"
#include "ContrastMap.h"
#include "ODCodabarReader.h"
#include "ODCode128Reader.h"
#include "ODCode39Reader.h"
#include "ODCode93Reader.h"
#include "ODDXFilmEdgeReader.h"
#include "ODDataBarExpandedReader.h"
#include "ODDataBarLimitedReader.h"
#include "ODDataBarReader.h"
#include "ODGreyRow.h"
#include "ODITFReader.h"
#include "ODMultiUPCEANReader.h"
#include "ODRowReader.h"
#include "Point.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <utility>

namespace Symbra::OneD {

Reader::Reader(const ReaderOptions& options)
	: Symbra::Reader(options, false)
{
	// An empty set means every format. Row readers run in this order: EAN/UPC, Code 39, Code 93,
	// Code 128, ITF, Codabar, DataBar, DataBar Expanded, DataBar Limited, DX film edge.
	auto formats =
		options.enabledFormats().empty() ? BarcodeFormats(BarcodeFormat::LinearCodes) : options.enabledFormats();

	auto add = [this](RowReader* reader, bool checkNeighbourQuietZones = false) {
		_readers.push_back({std::unique_ptr<RowReader>(reader), checkNeighbourQuietZones});
	};
	if (formats.testFlags(BarcodeFormat::EAN13 | BarcodeFormat::UPCA | BarcodeFormat::EAN8 | BarcodeFormat::UPCE))
		add(new MultiUPCEANReader(options));
	if (formats.testFlag(BarcodeFormat::Code39)) add(new Code39Reader(options));
	if (formats.testFlag(BarcodeFormat::Code93)) add(new Code93Reader(options));
	if (formats.testFlag(BarcodeFormat::Code128)) add(new Code128Reader(options));
	if (formats.testFlag(BarcodeFormat::ITF)) add(new ITFReader(options), true);
	if (formats.testFlag(BarcodeFormat::Codabar)) add(new CodabarReader(options));
	if (formats.testFlag(BarcodeFormat::DataBar)) add(new DataBarReader(options));
	if (formats.testFlag(BarcodeFormat::DataBarExpanded)) add(new DataBarExpandedReader(options));
	if (formats.testFlag(BarcodeFormat::DataBarLimited)) add(new DataBarLimitedReader(options));
	if (formats.testFlag(BarcodeFormat::DXFilmEdge)) add(new DXFilmEdgeReader(options));
}

Reader::~Reader() = default;

namespace {

using Results = std::vector<Result>;
using RowReaders = std::vector<Reader::RowReaderEntry>;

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

// The luminance range of an 8 x 8 pixel block that counts as contrast for the grey lines.
constexpr int LINE_CONTRAST = 24;

// Whether the line of `length` pixels from `start` along `dir` runs through a stretch of contrast as long as a
// symbol: the shortest linear symbol (a UPC-E or DataBar Limited symbol of modules as small as a pixel) covers
// more than MIN_STRETCH pixels along a line, all of them in blocks with contrast but for the middle of wide bars
// and spaces (at most MAX_GAP pixels). The map is looked up every STEP pixels.
bool HasStretchOfContrast(const ContrastMap& contrast, PointF start, PointF dir, int length)
{
	constexpr int MIN_STRETCH = 40, MAX_GAP = 16, STEP = ContrastMap::BLOCK / 2;
	int first = -1, last = -1; // the current stretch
	for (int t = 0; t < length; t += STEP) {
		const PointF p = start + (t + 0.5) * dir;
		if (!contrast.at(static_cast<int>(std::floor(p.x)), static_cast<int>(std::floor(p.y)))) continue;
		if (first < 0 || t - last > MAX_GAP) first = t;
		last = t;
		if (last - first + STEP >= MIN_STRETCH) return true;
	}
	return false;
}

// Rows of the binarized image, read horizontally or (rotate) from bottom to top.
struct BinarizedRows {
	const BinaryBitmap& image;
	bool rotate;

	int lines() const { return rotate ? image.width() : image.height(); }
	int length() const { return rotate ? image.height() : image.width(); }
	bool rotated() const { return rotate; }
	bool getRow(int row, RunRow& bars) const { return image.getPatternRow(row, rotate ? 90 : 0, bars); }
	int span() const { return 1; } // pixel lines per line
	double unitsPerPixel() const { return 1; }

	// Row coordinates (of the reversed row when upsideDown) to image coordinates.
	PointI toImage(PointI p, bool upsideDown) const
	{
		if (upsideDown) p.x = length() - 1 - p.x;
		if (rotate) p = PointI(p.y, image.height() - 1 - p.x);
		return p;
	}
	PointI afterScan(PointI p) const { return p; }
};

// Parallel lines through the grey image measured with sub-pixel edges. Line i starts at origin + i * normal
// and runs along dir; run lengths are in 1 / SCALE pixel units.
struct GreyLines {
	static constexpr int SCALE = 4;
	// Each line is measured on the mean of SPAN parallel pixel lines (the line and its neighbours on either side,
	// those inside the image): bars run across the lines, so the mean keeps their edges and lowers pixel noise by
	// the square root of the count. Lines closer than SPAN share pixels: their readings are not independent.
	static constexpr int SPAN = 3;

	const ImageView& image;
	PointF origin, dir, normal;
	int count, samples;
	bool rotate; // a quarter turn of the horizontal rows (only used for merging positions)
	mutable GreyRowMeasure measure;
	int spanLines = SPAN;
	const ContrastMap* contrast = nullptr; // with one: lines without a stretch of contrast are not measured

	static GreyLines Rows(const ImageView& image, bool rotate)
	{
		// Rotated: lines run from the bottom of the image to the top, the first one at the left edge.
		if (rotate)
			return {image,         {0, static_cast<double>(image.height())},
					{0, -1},       {1, 0},
					image.width(), image.height(),
					true,          {},
					SPAN};
		return {image, {0, 0}, {1, 0}, {0, 1}, image.height(), image.width(), false, {}, SPAN};
	}

	// Lines turned by `degrees` from the horizontal, one pixel apart, covering the whole image.
	static GreyLines Turned(const ImageView& image, double degrees)
	{
		const double a = degrees * 3.14159265358979323846 / 180;
		const PointF d(std::cos(a), std::sin(a)), nrm(-d.y, d.x);
		const double w = image.width(), h = image.height();
		// extent of the image corners along dir and normal
		double dMin = 1e30, dMax = -1e30, nMin = 1e30, nMax = -1e30;
		for (PointF c : {PointF(0, 0), PointF(w, 0), PointF(0, h), PointF(w, h)}) {
			dMin = std::min(dMin, dot(c, d)), dMax = std::max(dMax, dot(c, d));
			nMin = std::min(nMin, dot(c, nrm)), nMax = std::max(nMax, dot(c, nrm));
		}
		return {image,
				dMin * d + nMin * nrm,
				d,
				nrm,
				static_cast<int>(nMax - nMin),
				static_cast<int>(dMax - dMin),
				false,
				{},
				SPAN};
	}

	int lines() const { return count; }
	int length() const { return samples; }
	bool rotated() const { return rotate; }
	double unitsPerPixel() const { return SCALE; }

	int span() const { return spanLines; }

	// The same lines, each measured on its own pixel line only (see SPAN).
	GreyLines single() &&
	{
		spanLines = 1;
		return std::move(*this);
	}

	// The same lines, leaving out those that do not pass through a stretch of contrast as long as a symbol.
	GreyLines within(const ContrastMap& map) &&
	{
		contrast = &map;
		return std::move(*this);
	}

	bool getRow(int row, RunRow& bars) const
	{
		if (row < 0 || row >= count) return false;
		// Runs are 16-bit: a line longer than 65535 / SCALE pixels could not be measured, so it is not sampled.
		if (static_cast<int64_t>(samples) * SCALE > 65535) return false;
		if (contrast && !HasStretchOfContrast(*contrast, origin + (row + 0.5) * normal, dir, samples)) return false;
		// the line and its neighbours inside the image
		const int first = std::max(0, row - (spanLines - 1) / 2), last = std::min(count - 1, row + spanLines / 2);
		if (dir.x == 1 && dir.y == 0) {
			measure.sampleRow(image, first, last - first + 1);
		} else {
			// only the part of the line inside the image; outside points would repeat the border pixels
			const PointF start = origin + (row + 0.5) * normal;
			double t0 = 0, t1 = samples;
			auto clip = [&](double p, double d, double limit) {
				if (std::abs(d) < 1e-9) return p >= 0 && p <= limit;
				double a = (0 - p) / d, b = (limit - p) / d;
				if (a > b) std::swap(a, b);
				t0 = std::max(t0, a), t1 = std::min(t1, b);
				return true;
			};
			if (!clip(start.x, dir.x, image.width()) || !clip(start.y, dir.y, image.height())) return false;
			const int from = static_cast<int>(std::ceil(t0)), n = static_cast<int>(std::floor(t1)) - from;
			if (n < 3) return false;
			const PointF p = start + (from + 0.5) * dir;
			measure.sampleLine(image, p.x, p.y, dir.x, dir.y, n, row - first, last - row);
			// pad to the full line length with the nearest sample so that positions stay comparable
			auto& s = measure.samples();
			const int before = from, after = samples - from - n;
			if (after > 0) s.insert(s.end(), after, s.back());
			if (before > 0) s.insert(s.begin(), before, s.front());
		}
		return measure.measure(SCALE, bars);
	}

	// Rows and columns are mapped to the image right away, so that the usual comparisons of row results
	// apply; turned lines keep (pixels along the line, line number) until the scan is done, where a symbol
	// read on neighbouring lines looks as it would on neighbouring rows.
	PointI toImage(PointI p, bool upsideDown) const
	{
		double t = (p.x + 0.5) / SCALE; // position along the line in pixels
		if (upsideDown) t = samples - t;
		if (dir.y == 0 || dir.x == 0) return pointAt(t, p.y);
		return PointI(static_cast<int>(t), p.y);
	}
	PointI afterScan(PointI p) const { return dir.y == 0 || dir.x == 0 ? p : pointAt(p.x + 0.5, p.y); }

	PointI pointAt(double t, int line) const
	{
		const PointF q = origin + (line + 0.5) * normal + t * dir;
		return PointI(static_cast<int>(std::floor(q.x)), static_cast<int>(std::floor(q.y)));
	}
};

// Number of bar units in [from, to) of a row.
int DarkUnits(const RunRow& row, int from, int to)
{
	int dark = 0, x = 0;
	for (size_t i = 0; i < row.size() && x < to; x += row[i], ++i)
		if (i % 2 == 1) dark += std::max(0, std::min(to, x + row[i]) - std::max(from, x));
	return dark;
}

// An ITF symbol has no fixed length and a start pattern (four narrow elements) that occurs inside the data,
// so a line that enters a tilted symbol through its top or bottom edge can yield a shorter, valid-looking
// number. Its quiet zones are then white only on the line itself: a few modules above or below it the symbol
// goes on. A real symbol keeps its quiet zones on the neighbouring lines, shifted by at most the tilt.
// `pos` is the position of the row result `res` in line coordinates.
template<typename Lines>
bool QuietZonesHoldAround(const Lines& src, const Result& res, const CornerQuad& pos, bool upsideDown, RunRow& tmp)
{
	const int row = pos.topLeft().y, xStart = pos.topLeft().x, xStop = pos.topRight().x;
	const int digits = static_cast<int>(res.bytes().size());
	const double u = (xStop - xStart + 1) / (8.0 * digits + 8.5); // wide elements about 2.5 modules
	if (u <= 0) return false;
	const int offset = std::max(2, static_cast<int>(std::lround(3 * u / src.unitsPerPixel())));
	const int near = static_cast<int>(2.1 * u), far = static_cast<int>(5.5 * u);
	const int allowed = static_cast<int>(u / 2);
	for (int side : {-1, 1}) {
		const int r = row + side * offset;
		if (r < 0 || r >= src.lines() || !src.getRow(r, tmp)) continue;
		if (upsideDown) std::reverse(tmp.begin(), tmp.end());
		if (DarkUnits(tmp, xStart - far, xStart - near) > allowed ||
			DarkUnits(tmp, xStop + near, xStop + far) > allowed)
			return false;
	}
	return true;
}

// A scan of parallel lines by the row readers. Lines are read from the middle outwards, every rowStep-th one,
// and right after a fresh find the lines next to it (they do not count toward the line limit). Searching hard,
// a set of fewer than 2 * divisor lines is read completely, in two rounds: every second line first (with the
// lines next to each find), the others in the second round, which the caller runs only where the first one left
// something to find. An image whose symbols read on the first round pays for half of its lines.
template<typename Lines>
class LineScan {
	const RowReaders& readers;
	const Lines& src;
	const bool tryHarder, isPure, returnErrors;
	const int maxSymbols;
	int minLineCount;
	int rowStep;
	bool rounds2;
	bool full = false; // maxSymbols complete
	Results res;
	std::vector<std::unique_ptr<RowReader::DecodingState>> decodingState;
	std::vector<bool> lineRead; // with two rounds: the lines read so far
	RunRow bars, neighbour;

public:
	LineScan(const RowReaders& readers, const Lines& src, bool tryHarder, bool isPure, int maxSymbols, int minLineCount,
			 bool returnErrors, int divisorOverride = 0)
		: readers(readers)
		, src(src)
		, tryHarder(tryHarder)
		, isPure(isPure)
		, returnErrors(returnErrors)
		, maxSymbols(maxSymbols)
		, decodingState(readers.size())
	{
		const int height = src.lines();
		const int divisor = divisorOverride        ? divisorOverride
							: tryHarder && !isPure ? (maxSymbols == 1 ? 256 : 512)
												   : 32;
		rounds2 = tryHarder && !isPure && !divisorOverride && height >= 64 && height / divisor < 2;
		// (lines that share pixels would confirm each other's misreadings)
		rowStep = rounds2 ? 2 : std::max(src.span(), height / divisor);
		if (rounds2) lineRead.resize(height);
		this->minLineCount = isPure ? 1 : std::min(height, minLineCount);
		bars.reserve(128);
	}

	int complete() const
	{
		return static_cast<int>(
			std::count_if(res.begin(), res.end(), [&](const Result& r) { return r.lineCount() >= minLineCount; }));
	}
	bool hasIncomplete() const { return complete() < static_cast<int>(res.size()); }
	// Whether a second round is left to read.
	bool hasSecondRound() const { return rounds2 && !full; }

	void scan(int round);
	Results finish();
};

template<typename Lines>
void LineScan<Lines>::scan(int round)
{
	if (full || (round == 1 && !rounds2)) return;
	const int height = src.lines();
	const bool rotate = src.rotated();
	const int maxLines = tryHarder ? height : 15;
	std::vector<int> checkRows;

	const int middle = height / 2 + round;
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
		// A line is read once: a second reading would count its finds twice.
		if (rounds2) {
			if (lineRead[rowNumber]) continue;
			lineRead[rowNumber] = true;
		}

		if (!src.getRow(rowNumber, bars)) continue;

		for (bool upsideDown : {false, true}) {
			if (upsideDown) std::reverse(bars.begin(), bars.end());

			for (size_t r = 0; r < readers.size(); ++r) {
				// In a pure image only readers that have started a symbol look at further rows.
				if (isPure && i != 0 && !decodingState[r]) continue;

				const bool checkNeighbours = readers[r].checkNeighbourQuietZones && !isPure;
				PatternView next(bars);
				do {
					if (decodingState[r]) decodingState[r]->reversed = upsideDown;
					Result result = readers[r].reader->decodePattern(rowNumber, next, decodingState[r]);
					if (result.isValid() || (returnErrors && result.error())) {
						IncrementLineCount(result);
						const CornerQuad linePos = result.position();
						auto points = linePos;
						for (auto& p : points) p = src.toImage(p, upsideDown);
						result.setCorners(points);

						auto other = std::find_if(res.begin(), res.end(), [&](const Result& e) { return e == result; });
						if (other != res.end()) {
							MergeRowPosition(*other, result, rotate);
							IncrementLineCount(*other);
						} else if (!checkNeighbours ||
								   QuietZonesHoldAround(src, result, linePos, upsideDown, neighbour)) {
							res.push_back(std::move(result));
							const int span = src.span();
							if (minLineCount > 1 && rowStep > span && !isCheckRow) {
								checkRows = {rowNumber - span, rowNumber + span};
								if (rowStep >= 3 * span)
									checkRows.insert(checkRows.end(), {rowNumber - 2 * span, rowNumber + 2 * span});
							}
						}

						if (maxSymbols && complete() == maxSymbols) {
							full = true;
							return;
						}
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
}

template<typename Lines>
Results LineScan<Lines>::finish()
{
	std::erase_if(res, [&](const Result& r) { return r.lineCount() < minLineCount; });

	// Of two overlapping symbols keep the one seen on more rows.
	for (auto a = res.begin(); a != res.end(); ++a)
		for (auto b = std::next(a); b != res.end(); ++b)
			if (HaveIntersectingBoundingBoxes(a->position(), b->position()))
				*(a->lineCount() < b->lineCount() ? a : b) = Result();

	std::erase_if(res, [](const Result& r) { return r.format() == BarcodeFormat::None; });
	for (auto& r : res) {
		auto points = r.position();
		for (auto& p : points) p = src.afterScan(p);
		r.setCorners(points);
	}
	return std::move(res);
}

// One scan of `src`, the second round (if any) only where the first left no complete symbol or an incomplete one.
template<typename Lines>
Results ScanLines(const RowReaders& readers, const Lines& src, bool tryHarder, bool isPure, int maxSymbols,
				  int minLineCount, bool returnErrors, int divisorOverride = 0)
{
	LineScan<Lines> scan(readers, src, tryHarder, isPure, maxSymbols, minLineCount, returnErrors, divisorOverride);
	scan.scan(0);
	if (scan.complete() == 0 || scan.hasIncomplete()) scan.scan(1);
	return scan.finish();
}

// The rows and (when scanning rotated) the columns of the bitmap: the first round of both, then the second round
// of each where it left an incomplete symbol, or of both where neither completed one.
Results ScanBitmap(const RowReaders& readers, const BinaryBitmap& image, const ReaderOptions& opts, int maxSymbols)
{
	const bool hard = opts.searchHard(), pure = opts.pureSymbol(), keep = opts.keepInvalid();
	const int lines = opts.requiredLineCount();
	const BinarizedRows rowLines{image, false}, columnLines{image, true};
	LineScan<BinarizedRows> rows(readers, rowLines, hard, pure, maxSymbols, lines, keep);
	rows.scan(0);
	std::optional<LineScan<BinarizedRows>> columns;
	if (opts.scanRotated() && (!maxSymbols || rows.complete() < maxSymbols)) {
		columns.emplace(readers, columnLines, hard, pure, maxSymbols ? maxSymbols - rows.complete() : 0, lines, keep);
		columns->scan(0);
	}
	const bool none = rows.complete() == 0 && (!columns || columns->complete() == 0);
	if (none || rows.hasIncomplete()) rows.scan(1);
	if (columns && (none || columns->hasIncomplete())) columns->scan(1);

	Results res = rows.finish();
	if (columns) {
		Results more = columns->finish();
		res.insert(res.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
	}
	if (maxSymbols && static_cast<int>(res.size()) > maxSymbols) res.erase(res.begin() + maxSymbols, res.end());
	return res;
}

} // namespace

Results Reader::decodeHarder(const BinaryBitmap& image, int maxSymbols) const
{
	// Further attempts on the grey image for bitmaps where no reader found anything: the same rows measured
	// with sub-pixel edges, then (when searching hard) lines at further angles. It runs on every pyramid layer of an
	// image read in vain so far: on a reduced layer it still reads symbols under strong noise that the full-size
	// grey rows miss.
	// (Inverted bitmaps never reach the linear reader.)
	const ImageView& lum = image.luminance();
	const bool hard = _opts.searchHard(), pure = _opts.pureSymbol();
	const int lines = _opts.requiredLineCount();
	const bool keep = _opts.keepInvalid();
	// About 128 rows each way (plus the rows next to a find) bound the cost on images without a symbol.
	const int divisor = hard && !pure ? 128 : 0;
	// The fast search measures each line on its own pixels.
	// Searching hard, lines without a stretch of contrast are left out: the flat parts of a picture hold no
	// symbol (this takes a quarter of the lines' cost on an image of a few objects on a plain ground). The
	// threshold, as the binarizer's, lies well below the contrast of a printed symbol in shadow.
	const std::optional<ContrastMap> contrast =
		hard && !pure ? std::optional<ContrastMap>(std::in_place, lum, LINE_CONTRAST) : std::nullopt;
	auto rows = [&](bool rotate) {
		if (!hard) return GreyLines::Rows(lum, rotate).single();
		return contrast ? GreyLines::Rows(lum, rotate).within(*contrast) : GreyLines::Rows(lum, rotate);
	};
	auto res = ScanLines(_readers, rows(false), hard, pure, maxSymbols, lines, keep, divisor);
	if (res.empty() && _opts.scanRotated())
		res = ScanLines(_readers, rows(true), hard, pure, maxSymbols, lines, keep, divisor);
	if (!res.empty() || !hard || pure) return res;

	// Every 15 degrees between the rows and the columns, about 48 lines each (plus the lines next to a find).
	for (double degrees : {22.5, -22.5, 45.0, -45.0, 67.5, -67.5}) {
		if (!_opts.scanRotated() && std::abs(degrees) > 45) continue;
		res = ScanLines(_readers, GreyLines::Turned(lum, degrees).within(*contrast), hard, pure, maxSymbols, lines,
						keep, 48);
		if (!res.empty()) break;
	}
	return res;
}

Result Reader::decode(const BinaryBitmap& image) const
{
	auto result = ScanBitmap(_readers, image, _opts, 1);
	return result.empty() ? Result() : std::move(result.front());
}

std::vector<Result> Reader::decode(const BinaryBitmap& image, int maxSymbols) const
{
	return ScanBitmap(_readers, image, _opts, maxSymbols);
}

} // namespace Symbra::OneD
