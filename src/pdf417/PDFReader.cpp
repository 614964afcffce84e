// Reading PDF417 symbols: the start and stop guards found by the detector give the corners, the scanning
// decoder reads the codewords between them; tilted symbols are read again upright (PDFUprightResampler.cpp),
// and a pure symbol is read directly (PDFPureSymbolReader.cpp).

#include "pdf417/PDFReader.h"

#include "BinaryBitmap.h"
#include "BitMatrix.h"
#include "DecoderResult.h"
#include "pdf417/PDFCodewordDecoder.h"
#include "pdf417/PDFDecoderResultExtra.h"
#include "pdf417/PDFDetector.h"
#include "pdf417/PDFReaderParts.h"
#include "pdf417/PDFScanningDecoder.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

namespace Symbra::Pdf417 {

namespace {

// Stands in for a missing guard when the minimum is taken: large enough not to win against a
// measured width. Dividing INT_MAX by 17 leaves room to multiply it by 17 again.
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

} // namespace

// Here a missing guard counts as 0, so it cannot win the maximum.
int MaxCodewordWidth(const Detector::Corners& p)
{
	return std::max(std::max(GuardWidth(p[0], p[4], 0), StopToCodewordWidth(GuardWidth(p[6], p[2], 0))),
					std::max(GuardWidth(p[1], p[5], 0), StopToCodewordWidth(GuardWidth(p[7], p[3], 0))));
}

// `width` and `height` are those of the turned matrix, not of the input image. For 90 degrees and
// a matrix 100 wide and 200 high, (0, 0) maps to (199, 0).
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

Decoded DecodeAt(const BitMatrix& matrix, const Detector::Corners& points)
{
	// Points 4 to 7 are the inner ends of the guards, where the codewords begin, and go to the
	// decoder; points 0 to 3 are the outer corners and give the position.
	Decoded d{ScanningDecoder::Decode(matrix, points[4], points[5], points[6], points[7], MinCodewordWidth(points),
									  MaxCodewordWidth(points)),
			  {}};
	auto corner = [&](int i) -> PointI {
		if (points[i]) return ToPointI(*points[i]);
		// A missing right corner (compact symbol) is estimated from the width of the codeword columns.
		const int left = i == 2 ? 0 : 1;
		auto extra = std::dynamic_pointer_cast<DecoderResultExtra>(d.result.extra);
		// The estimate needs the decoded width and the left corner of the same edge; without
		// either, the corner is reported as (0, 0).
		if (!extra || !points[left]) return {0, 0};
		PointI p = ToPointI(*points[left]);
		p.x += extra->approxWidth;
		return p;
	};
	// The detector lists corners as top left, bottom left, top right, bottom right; the quad wants
	// them in order around the symbol, hence 0, 2, 3, 1.
	d.position = CornerQuad(corner(0), corner(2), corner(3), corner(1));
	return d;
}

namespace {

/// `unread`, when given, gets the places of the guard pairs whose codewords did not decode.
std::vector<Result> DecodeAll(const BinaryBitmap& image, bool multiple, bool tryRotate, bool keepErrors,
							  std::vector<CornerQuad>* unread = nullptr)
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
		for (auto& p : d.position) {
			p = MapBack(p, detected.rotationDegrees, w, h);
			p = {std::clamp(p.x, 0, std::max(0, imageWidth - 1)), std::clamp(p.y, 0, std::max(0, imageHeight - 1))};
		}
		if (r.error && unread) unread->push_back(d.position);
		if (!KeepDecoded(r, keepErrors)) continue;

		results.emplace_back(std::move(r), d.position, BarcodeFormat::PDF417);
		if (!multiple) break;
	}
	return results;
}

} // namespace

std::vector<Result> DecodeAllIn(const BinaryBitmap& image, const ReaderOptions& opts)
{
	return DecodeAll(image, true, opts.scanRotated(), opts.keepInvalid());
}

Result Reader::decode(const BinaryBitmap& image) const
{
	if (_opts.pureSymbol()) {
		auto res = DecodePure(image);
		// A checksum error means that a symbol was sized but read badly, so the guard detector
		// gets a try. Success and the other errors are final here.
		if (res.error().kind() != Error::Checksum) return res;
	}
	auto results = DecodeAll(image, false, _opts.scanRotated(), _opts.keepInvalid());
	return results.empty() ? Result() : std::move(results.front());
}

std::vector<Result> Reader::decode(const BinaryBitmap& image, [[maybe_unused]] int maxSymbols) const
{
	return DecodeAll(image, true, _opts.scanRotated(), _opts.keepInvalid());
}

std::vector<Result> Reader::decode(const BinaryBitmap& image, [[maybe_unused]] int maxSymbols,
								   std::vector<CornerQuad>& unread, const std::vector<CornerQuad>& taken) const
{
	// A pair of guards whose codewords did not decode is a symbol not read.
	auto results = DecodeAll(image, true, _opts.scanRotated(), _opts.keepInvalid(), &unread);
	// Only a bitmap without any PDF417 symbol pays for the search for small ones.
	if (results.empty()) results = DecodeMagnified(image, _opts, taken);
	return results;
}

} // namespace Symbra::Pdf417
