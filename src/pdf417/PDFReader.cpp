#include "pdf417/PDFReader.h"

#include "BinaryBitmap.h"
#include "BitMatrix.h"
#include "BitMatrixCursor.h"
#include "DecoderResult.h"
#include "Pattern.h"
#include "PerspectiveTransform.h"
#include "pdf417/PDFCodewordDecoder.h"
#include "pdf417/PDFDecoderResultExtra.h"
#include "pdf417/PDFDetector.h"
#include "pdf417/PDFScanningDecoder.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace Symbra::Pdf417 {

namespace {

constexpr FixedPattern<8, 17> START_GUARD = {8, 1, 1, 1, 1, 1, 1, 3};
constexpr int MAX_DATA_COLUMNS = 30;

// ---------------------------------------------------------------- general path (guard detection)

constexpr int MISSING_START_WIDTH = INT_MAX / CodewordDecoder::MODULES_IN_CODEWORD;
constexpr int MISSING_STOP_WIDTH = MISSING_START_WIDTH * 17 / 18;

int GuardWidth(const Nullable<ResultPoint>& p1, const Nullable<ResultPoint>& p2, int missing)
{
	if (!p1 || !p2) return missing;
	return static_cast<int>(std::abs(p1->x - p2->x));
}

/// The stop guard is 18 modules wide, a codeword 17.
int StopToCodewordWidth(int w) { return static_cast<int>(static_cast<long long>(w) * 17 / 18); }

int MinCodewordWidth(const Detector::Corners& p)
{
	return std::min(std::min(GuardWidth(p[0], p[4], MISSING_START_WIDTH),
							 p[6] && p[2] ? StopToCodewordWidth(GuardWidth(p[6], p[2], 0)) : MISSING_STOP_WIDTH),
					std::min(GuardWidth(p[1], p[5], MISSING_START_WIDTH),
							 p[7] && p[3] ? StopToCodewordWidth(GuardWidth(p[7], p[3], 0)) : MISSING_STOP_WIDTH));
}

int MaxCodewordWidth(const Detector::Corners& p)
{
	return std::max(std::max(GuardWidth(p[0], p[4], 0), StopToCodewordWidth(GuardWidth(p[6], p[2], 0))),
					std::max(GuardWidth(p[1], p[5], 0), StopToCodewordWidth(GuardWidth(p[7], p[3], 0))));
}

/// A point of the (possibly turned) detection matrix in the input image.
PointI MapBack(PointI p, int rotation, int width, int height)
{
	switch (rotation) {
	case 90:
		return {height - 1 - p.y, p.x};
	case 180:
		return {width - 1 - p.x, height - 1 - p.y};
	case 270:
		return {p.y, width - 1 - p.x};
	default:
		return p;
	}
}

PointI ToPointI(const ResultPoint& p) { return {static_cast<int>(p.x), static_cast<int>(p.y)}; }

struct Decoded {
	DecoderResult result;
	CornerQuad position;
};

/// Decodes the symbol at `points` of `matrix`; the position is in the coordinates of `matrix`.
Decoded DecodeAt(const BitMatrix& matrix, const Detector::Corners& points)
{
	Decoded d{ScanningDecoder::Decode(matrix, points[4], points[5], points[6], points[7], MinCodewordWidth(points),
									  MaxCodewordWidth(points)),
			  {}};
	auto corner = [&](int i) -> PointI {
		if (points[i]) return ToPointI(*points[i]);
		// A missing right corner (compact symbol) is estimated from the width of the codeword columns.
		const int left = i == 2 ? 0 : 1;
		auto extra = std::dynamic_pointer_cast<DecoderResultExtra>(d.result.extra);
		if (!extra || !points[left]) return {0, 0};
		PointI p = ToPointI(*points[left]);
		p.x += extra->approxWidth;
		return p;
	};
	d.position = CornerQuad(corner(0), corner(2), corner(3), corner(1));
	return d;
}

/// Reads a tilted symbol again on an upright copy of its area. The scanning decoder reads pixel rows, and a
/// pixel row across a tilted symbol crosses several symbol rows; the guard corners give the tilt. Guard ends
/// tracked on pixel rows lie inside the symbol by up to a guard width times the tilt, which makes the first
/// copy a little less tilted than upright; the corners found in it give the next, better copy.
std::optional<Decoded> DecodeUpright(const BitMatrix& matrix, Detector::Corners points)
{
	constexpr double MIN_TILT = 0.035; // about 2 degrees
	constexpr int PASSES = 3;
	for (int pass = 0; pass < PASSES; ++pass) {
		if (!points[0] || !points[1]) return std::nullopt;
		const PointF tl = *points[0], bl = *points[1];
		const PointF down = bl - tl;
		const double height = std::hypot(down.x, down.y);
		if (height < 10) return std::nullopt;

		PointF tr, br;
		if (points[2] && points[3]) {
			tr = *points[2];
			br = *points[3];
		} else {
			// Without a stop guard the symbol runs at right angles to the start guard, at most to the image border.
			const PointF right = PointF(down.y, -down.x) / height;
			double length = std::numeric_limits<double>::max();
			for (const PointF& p : {tl, bl}) {
				if (right.x > 1e-9) length = std::min(length, (matrix.width() - 1 - p.x) / right.x);
				if (right.x < -1e-9) length = std::min(length, -p.x / right.x);
				if (right.y > 1e-9) length = std::min(length, (matrix.height() - 1 - p.y) / right.y);
				if (right.y < -1e-9) length = std::min(length, -p.y / right.y);
			}
			if (length < height || length > 1e6) return std::nullopt;
			tr = tl + length * right;
			br = bl + length * right;
		}
		const PointF across = tr - tl;
		const double width = std::hypot(across.x, across.y);
		if (width < 10) return std::nullopt;
		if (pass == 0 && std::abs(across.y) < MIN_TILT * width && std::abs(down.x) < MIN_TILT * height)
			return std::nullopt;

		const double cw = MaxCodewordWidth(points) > 0 ? MaxCodewordWidth(points) : height / 4;
		const int marginX = static_cast<int>(10 + cw / 2);
		const int marginY =
			static_cast<int>(10 + cw * (std::abs(across.y) / width + std::abs(down.x) / height) + height / 10);
		const int outWidth = static_cast<int>(width) + 2 * marginX;
		const int outHeight = static_cast<int>(height) + 2 * marginY;
		// The area of a real symbol is bounded by the image; refuse anything else before allocating.
		if (static_cast<double>(outWidth) * outHeight >
			4.0 * (static_cast<double>(matrix.width()) * matrix.height() + 1e4))
			return std::nullopt;

		const PerspectiveTransform toImage({PointF(0, 0), PointF(width, 0), PointF(width, height), PointF(0, height)},
										   {tl, tr, br, bl});
		if (!toImage.isValid()) return std::nullopt;
		BitMatrix upright(outWidth, outHeight);
		for (int y = 0; y < outHeight; ++y)
			for (int x = 0; x < outWidth; ++x) {
				const PointF p = toImage(PointF(x - marginX + 0.5, y - marginY + 0.5));
				if (p.x >= 0 && p.y >= 0 && p.x < matrix.width() && p.y < matrix.height() &&
					matrix.get(static_cast<int>(p.x), static_cast<int>(p.y)))
					upright.set(x, y);
			}
		auto backToImage = [&](PointF p) { return toImage(PointF(p.x - marginX, p.y - marginY)); };

		const auto detected = Detector::Detect(upright, false, false);
		if (detected.cornerSets.empty() || !detected.matrix) return std::nullopt;
		auto d = DecodeAt(*detected.matrix, detected.cornerSets.front());
		if (d.result.isValid()) {
			for (auto& p : d.position) {
				const PointI q =
					MapBack(p, detected.rotationDegrees, detected.matrix->width(), detected.matrix->height());
				p = ToPointI(ResultPoint(backToImage(PointF(q.x + 0.5, q.y + 0.5))));
			}
			return d;
		}
		if (detected.rotationDegrees != 0) return std::nullopt;
		for (size_t i = 0; i < points.size(); ++i) {
			const auto& q = detected.cornerSets.front()[i];
			points[i] = q ? Nullable<ResultPoint>(ResultPoint(backToImage(*q))) : nullptr;
		}
	}
	return std::nullopt;
}

std::vector<Result> DecodeAll(const BinaryBitmap& image, bool multiple, bool tryRotate, bool keepErrors)
{
	std::vector<Result> results;
	const auto detected = Detector::Detect(image, multiple, tryRotate);
	if (detected.cornerSets.empty() || !detected.matrix) return results;

	const BitMatrix& matrix = *detected.matrix;
	const int w = matrix.width();
	const int h = matrix.height();
	const int imageWidth = image.width();
	const int imageHeight = image.height();
	for (const auto& points : detected.cornerSets) {
		auto d = DecodeAt(matrix, points);
		if (!d.result.isValid())
			if (auto upright = DecodeUpright(matrix, points)) d = std::move(*upright);

		auto& r = d.result;
		if (!KeepDecoded(r, keepErrors)) continue;

		for (auto& p : d.position) {
			p = MapBack(p, detected.rotationDegrees, w, h);
			p = {std::clamp(p.x, 0, std::max(0, imageWidth - 1)), std::clamp(p.y, 0, std::max(0, imageHeight - 1))};
		}
		results.emplace_back(std::move(r), d.position, BarcodeFormat::PDF417);
		if (!multiple) break;
	}
	return results;
}

// ---------------------------------------------------------------- pure symbol path

using Cursor = BitMatrixCursor<PointF>;
using Runs = std::array<PatternType, 8>;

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

PatternView ViewOf(const Runs& runs) { return {runs.data(), 8, runs.data(), runs.data() + runs.size()}; }

bool IsStartGuard(const Runs& runs) { return IsPattern(ViewOf(runs), START_GUARD) != 0; }

/// The codeword at the cursor (which moves past it), preferably of `cluster` (-1: any). When it cannot be read
/// there, the read is repeated one pixel to either side of the line.
CodeWord ReadCodeWord(Cursor& cur, int cluster)
{
	auto readFrom = [cluster](Cursor& c, int& clusterFound) -> int {
		const auto runs = c.readPattern<Runs>();
		const auto w = NormalizedPattern<8, 17>(ViewOf(runs));
		clusterFound = (w[0] - w[2] + w[4] - w[6] + 9) % 9;
		if (cluster != -1 && cluster != clusterFound) return -1;
		int pattern = 0;
		for (int i = 0; i < 8; ++i)
			for (int k = 0; k < w[i]; ++k) pattern = (pattern << 1) | (i % 2 == 0 ? 1 : 0);
		return CodewordDecoder::GetCodeword(pattern);
	};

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
	for (auto p = topCur.pos + rowStep / 2;
		 !(haveHigh && haveLow && haveColumns) && maxAbsComponent(p - topCur.pos) < static_cast<double>(height) / 2;
		 p += rowStep) {
		Cursor cur(*topCur.image, p, topCur.dir);
		if (!IsStartGuard(cur.readPatternFromBlack<Runs>(1, codewordWidth + 2))) break;
		auto cw = ReadCodeWord(cur, -1);
		if (cw.value == -1) continue;
		const int k = cw.value % 30;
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
	if (top.columnCount != bottom.columnCount) res.columnCount = (width + codewordWidth / 2) / codewordWidth - 4;
	return res;
}

std::vector<int> ReadCodeWords(Cursor topCur, SymbolInfo info)
{
	PointF n = {-topCur.dir.y, topCur.dir.x};
	if (info.lastRowIndex < info.firstRowIndex) {
		topCur.pos = topCur.pos + (info.pixelHeight - 1) * n;
		n = -n;
		std::swap(info.firstRowIndex, info.lastRowIndex);
	}

	std::vector<int> codewords(info.rowCount * info.columnCount, -1);
	const int lastRow = std::min(info.lastRowIndex + 1, info.rowCount);
	for (int row = info.firstRowIndex; row < lastRow; ++row) {
		const int offset = static_cast<int>(info.rowPitch * (row - info.firstRowIndex + 0.5f));
		Cursor cur(*topCur.image, topCur.pos + offset * n, topCur.dir);
		// Over the start guard (from its first bar, or from the white in front of it), then the left indicator.
		cur.stepToEdge(cur.isWhite() ? 9 : 8, info.codewordWidth * 3 / 2);
		const int cluster = (row % 3) * 3;
		ReadCodeWord(cur, cluster);
		for (int col = 0; col < info.columnCount && cur.inImage(); ++col)
			codewords[row * info.columnCount + col] = ReadCodeWord(cur, cluster).value;
	}
	return codewords;
}

Result DecodePure(const BinaryBitmap& image)
{
	const BitMatrix* bits = image.getBitMatrix();
	if (!bits) return {};
	int left, top, width, height;
	if (!bits->findBoundingBox(left, top, width, height, 9) || (width <= 50 && height <= 50)) return {};

	const CornerQuad position({left, top}, {left + width - 1, top}, {left + width - 1, top + height - 1},
							  {left, top + height - 1});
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
		std::swap(w, h);
		cur.setDir(PointF(-cur.dir.y, cur.dir.x));
	}
	return {};
}

} // namespace

Result Reader::decode(const BinaryBitmap& image) const
{
	if (_opts.pureSymbol()) {
		auto res = DecodePure(image);
		if (res.error().kind() != Error::Checksum) return res;
	}
	auto results = DecodeAll(image, false, _opts.scanRotated(), _opts.keepInvalid());
	return results.empty() ? Result() : std::move(results.front());
}

std::vector<Result> Reader::decode(const BinaryBitmap& image, [[maybe_unused]] int maxSymbols) const
{
	return DecodeAll(image, true, _opts.scanRotated(), _opts.keepInvalid());
}

} // namespace Symbra::Pdf417
