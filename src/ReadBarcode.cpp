#include "ReadBarcode.h"

#include "ContrastMap.h"
#include "Enlarge.h"
#include "GlobalHistogramBinarizer.h"
#include "HybridBinarizer.h"
#include "LumImagePyramid.h"
#include "MultiFormatReader.h"
#include "Reader.h"
#include "ThresholdBinarizer.h"
#include "UnsharpMask.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <utility>

namespace Symbra {

std::unique_ptr<BinaryBitmap> CreateBitmap(Binarizer binarizer, const ImageView& iv)
{
	switch (binarizer) {
	case Binarizer::Hybrid:
		return std::make_unique<HybridBinarizer>(iv);
	case Binarizer::Histogram:
		return std::make_unique<GlobalHistogramBinarizer>(iv);
	case Binarizer::Threshold127:
		return std::make_unique<ThresholdBinarizer>(iv, 127);
	case Binarizer::ZeroIsBlack:
		return std::make_unique<ThresholdBinarizer>(iv, 0);
	}
	return {};
}

namespace {

// The largest image (in pixels) that is enlarged for a last attempt at small matrix symbols.
constexpr int64_t ENLARGE_MAX_PIXELS = 1 << 20;

bool IsLinear(BarcodeFormat f) { return BarcodeFormats(BarcodeFormat::LinearCodes).testFlag(f); }

CornerQuad ClampedTo(const CornerQuad& q, int width, int height)
{
	CornerQuad res = q;
	for (auto& p : res) {
		p.x = std::clamp(p.x, 0, width - 1);
		p.y = std::clamp(p.y, 0, height - 1);
	}
	return res;
}

// Bounding box of q grown by `margin` pixels on every side.
Quadrilateral<PointI> Grown(const Quadrilateral<PointI>& q, int margin)
{
	auto box = BoundingBox(q);
	return {box[0] + PointI(-margin, -margin), box[1] + PointI(margin, -margin), box[2] + PointI(margin, margin),
			box[3] + PointI(-margin, margin)};
}

// Whether the bounding boxes of e and r, each grown by r's length along its line / divisor (+ 2 px), meet.
bool Near(const Result& e, const Result& r, int divisor)
{
	const auto& p = r.position();
	const int length = std::max(std::abs(p[1].x - p[0].x), std::abs(p[1].y - p[0].y));
	const int margin = length / divisor + 2;
	return HaveIntersectingBoundingBoxes(Grown(e.position(), margin), Grown(p, margin));
}

// Whether the linear result r repeats or contradicts the earlier linear result e. One printed symbol can be
// read in several pyramid layers, in both scan directions and along lines of different angles, and each
// reading reports the orientation of its own lines: the same content at about the same place is the same
// symbol. A different content on (or right next to) the place of a symbol from an earlier pass (`earlierPass`)
// is a misreading, found in a coarser layer or on fewer lines than the earlier one: linear symbols keep quiet
// zones around them. Within one pass the linear reader has already resolved overlaps of different contents,
// and two different symbols may be stacked closer than the margin.
bool RepeatsLinear(const Result& e, const Result& r, bool earlierPass)
{
	if (!IsLinear(e.format()) || !IsLinear(r.format())) return false;
	const bool sameContent = e.format() == r.format() && e.bytes() == r.bytes();
	if (!sameContent && !earlierPass) return false;
	return Near(e, r, sameContent ? 8 : 32);
}

// Whether r and e are one EAN/UPC symbol, read with its add-on on some lines and without it on others (the
// add-on is shorter than the main symbol, so not every line crosses it): the same main digits at about the same
// place, one content extending the other.
bool SameSymbolAddOnVariant(const Result& e, const Result& r)
{
	auto withAddOn = [](BarcodeFormat f) {
		return BarcodeFormats(BarcodeFormat::EAN13 | BarcodeFormat::UPCA | BarcodeFormat::EAN8 | BarcodeFormat::UPCE)
			.testFlag(f);
	};
	if (e.format() != r.format() || !withAddOn(r.format()) || e.bytes().size() == r.bytes().size()) return false;
	const auto& shorter = e.bytes().size() < r.bytes().size() ? e.bytes() : r.bytes();
	const auto& longer = e.bytes().size() < r.bytes().size() ? r.bytes() : e.bytes();
	if (!std::equal(shorter.begin(), shorter.end(), longer.begin())) return false;
	return Near(e, r, 8);
}

// Drops the linear results whose middle lies inside a matrix symbol that was read: no printed linear symbol
// lies inside another symbol, so such a result is a reading of the matrix symbol's modules (the timing pattern
// along an rMQR Code's edge, say, passes for a DX film edge clock track).
void DropLinearInsideMatrix(std::vector<Result>& res)
{
	std::vector<CornerQuad> matrix;
	for (const auto& r : res)
		if (r.isValid() && !IsLinear(r.format())) matrix.push_back(r.position());
	if (matrix.empty()) return;
	std::erase_if(res, [&](const Result& r) {
		if (!IsLinear(r.format())) return false;
		PointF middle;
		for (const auto& p : r.position()) middle += PointF(p) / 4;
		return InTakenPlace(matrix, middle);
	});
}

std::vector<Result> ReadAll(const ImageView& image, const ReaderOptions& options)
{
	// Run lengths are 16 bit.
	if (image.width() > 65535 || image.height() > 65535)
		throw std::invalid_argument("Maximum image width/height is 65535");
	if (!image.data() || image.width() <= 0 || image.height() <= 0)
		throw std::invalid_argument("ImageView is null/empty");

	LumImage lumImage;
	const ImageView lum = SetupLumImageView(image, lumImage, options);
	MultiFormatReader reader(options);

	if (options.pureSymbol()) {
		auto bitmap = CreateBitmap(options.binarizerKind(), lum);
		Result r = bitmap ? reader.read(*bitmap) : Result();
		r.setCorners(ClampedTo(r.position(), image.width(), image.height()));
		r.setReaderOptions(options);
		std::vector<Result> res;
		res.push_back(std::move(r));
		return res;
	}

	LumImagePyramid pyramid(lum, options.useDownscale() ? options.downscaleLimit() : 0, options.downscaleFactor());

	std::vector<Result> res;
	// Places (in image pixels) where a symbol was located but not decoded.
	std::vector<CornerQuad> unread;
	int left = options.maxSymbols() ? options.maxSymbols() : INT_MAX;
	// Once symbols are read, the inverted bitmaps and the reduced layers are left out where every area of
	// contrast in the image lies at a symbol read: there is nothing else to find (a light-on-dark symbol, or one
	// that only the reduced layers read, would be an area of its own).
	std::optional<std::vector<PointI>> contrastAreas; // the image's solid areas of contrast, once asked for
	auto solidAreas = [&]() -> const std::vector<PointI>& {
		if (!contrastAreas) contrastAreas = ContrastMap(lum, AREA_CONTRAST).solidAreaMiddles();
		return *contrastAreas;
	};
	auto restIsPlain = [&] {
		if (res.empty()) return false;
		std::vector<SymbolArea> areas;
		for (const auto& r : res) areas.emplace_back(r.position(), IsLinear(r.format()), r.orientation());
		return AllAtSymbols(solidAreas(), areas);
	};
	// Reads one layer with `layerReader`, upright and (when asked and `lastResort` is false) inverted, adding
	// the symbols not found before; false once maxSymbols are found. A layer is the image reduced by a whole
	// factor or (a last resort) enlarged twice.
	auto readLayer = [&](const ImageView& layer, bool lastResort, const MultiFormatReader& layerReader) {
		auto bitmap = CreateBitmap(options.binarizerKind(), layer);
		if (!bitmap) return false;
		const bool enlarged = layer.width() > image.width();
		const int factor = enlarged ? 1 : image.width() / layer.width();
		auto toImage = [&](const CornerQuad& q) {
			if (!enlarged) return factor == 1 ? q : Scale(q, factor);
			CornerQuad res = q;
			for (auto& p : res) p = p / 2;
			return res;
		};
		// The symbols read so far (on larger layers, and on this one's upright bitmap), in layer pixels.
		std::vector<CornerQuad> taken;
		for (const auto& r : res) {
			CornerQuad q = r.position();
			for (auto& p : q) p = enlarged ? 2 * p : p / factor;
			taken.push_back(q);
		}
		for (bool invert : {false, true}) {
			if (invert) {
				if (!options.scanInverted() || lastResort || restIsPlain()) break;
				bitmap->invert();
			}
			const size_t unreadBefore = unread.size();
			// The readers' costlier further attempts run only while the image has given nothing: a reduced layer
			// or the inverted bitmap of an image whose symbol was read on the full-size one does not pay for them.
			auto found = layerReader.readMultiple(*bitmap, left, !lastResort && res.empty(), &unread, taken);
			if (!invert)
				for (const auto& r : found) taken.push_back(r.position());
			for (size_t i = unreadBefore; i < unread.size(); ++i) unread[i] = toImage(unread[i]);
			const size_t earlier = res.size(); // results of the passes before this one
			for (auto& r : found) {
				r.setCorners(toImage(r.position()));
				// Corners extrapolated from a symbol that runs past the border are kept inside the image.
				r.setCorners(ClampedTo(r.position(), image.width(), image.height()));
				r.setReaderOptions(options);
				r.setInverted(bitmap->inverted());
				bool repeated = false;
				for (size_t i = 0; i < res.size() && !repeated; ++i) {
					if (SameSymbolAddOnVariant(res[i], r)) {
						// One symbol: the reading with its add-on stands for it.
						if (r.bytes().size() > res[i].bytes().size()) res[i] = std::move(r);
						repeated = true;
					} else {
						repeated = res[i] == r || RepeatsLinear(res[i], r, i < earlier);
					}
				}
				if (repeated) continue;
				res.push_back(std::move(r));
				--left;
			}
			if (left <= 0) return false;
		}
		return true;
	};

	for (const auto& layer : pyramid.layers) {
		if (&layer != &pyramid.layers.front() && restIsPlain()) break;
		if (!readLayer(layer, false, reader)) return res;
	}

	// Last resort when searching hard and nothing was found, or a symbol was located but not read away from
	// every symbol that was (in an image of several symbols, the ones read do not make up for a lost one):
	// the full-size image with its fine detail amplified. Strong blur fades single modules into their
	// neighbours' grey, where the binarizer's local threshold no longer sees them; the unsharp mask brings
	// them back. Only such images pay for it, about as much again as the first reading of the full-size
	// layer: so this attempt leaves out the inverted bitmap and the grey-level linear scan, which add little
	// here.
	auto isRead = [&res](const CornerQuad& q) {
		return std::any_of(res.begin(), res.end(),
						   [&q](const Result& r) { return HaveIntersectingBoundingBoxes(r.position(), q); });
	};
	auto someUnread = [&] { return res.empty() || !std::all_of(unread.begin(), unread.end(), isRead); };
	if (!options.searchHard() || !someUnread()) return res;
	// An image without a patch of contrast of 3 x 3 blocks (a blank page, a wall, a smooth gradient with a
	// little sensor noise) holds no symbol, however blurred: the least a symbol covers with modules as small as
	// these attempts read is such an area of blocks whose grey levels differ by at least AREA_CONTRAST.
	if (solidAreas().empty()) return res;
	if (!readLayer(UnsharpMasked(lum), true, reader)) return res;

	// Then, for matrix symbols, the image enlarged twice. Modules of one and a half to two pixels, turned off
	// the pixel grid, are mixed with their neighbours in almost every pixel: finder patterns lose their
	// proportions and the binarizer's blocks hold no clean module. Doubling the size (cubic interpolation)
	// gives the detectors whole modules again. It costs about four readings of the matrix formats at full
	// size, so it is kept to images of at most ENLARGE_MAX_PIXELS (a larger one rarely holds such small
	// symbols, and a smaller copy of it has been read already) and to the square-module families: the linear
	// reader's grey line scans measure edges to a fraction of a pixel anyway, the PDF417 reader magnifies the
	// areas of small symbols itself, and MaxiCode modules are larger.
	constexpr BarcodeFormats SMALL_MODULE_FORMATS = BarcodeFormat::QRCode | BarcodeFormat::MicroQRCode |
													BarcodeFormat::rMQRCode | BarcodeFormat::Aztec |
													BarcodeFormat::DataMatrix;
	const BarcodeFormats matrix =
		(options.enabledFormats().empty() ? SMALL_MODULE_FORMATS : options.enabledFormats()) & SMALL_MODULE_FORMATS;
	if (matrix.empty() || static_cast<int64_t>(lum.width()) * lum.height() > ENLARGE_MAX_PIXELS || !someUnread())
		return res;
	const ReaderOptions matrixOptions = ReaderOptions(options).setEnabledFormats(matrix);
	const MultiFormatReader matrixReader(matrixOptions);
	const LumImage enlarged = Enlarged(lum);
	if (!readLayer(enlarged, true, matrixReader)) return res;

	// And where a reader located a symbol that none of these read: the enlarged image sharpened, for symbols
	// both small and blurred. Images without any located symbol do not pay for it.
	if (std::any_of(unread.begin(), unread.end(), [&](const CornerQuad& q) { return !isRead(q); }))
		readLayer(UnsharpMasked(enlarged), true, matrixReader);
	return res;
}

} // namespace

std::vector<Result> ReadBarcodes(const ImageView& image, const ReaderOptions& options)
{
	auto res = ReadAll(image, options);
	if (!options.pureSymbol()) DropLinearInsideMatrix(res);
	return res;
}

Result ReadBarcode(const ImageView& image, const ReaderOptions& options)
{
	auto res = ReadBarcodes(image, ReaderOptions(options).setMaxSymbols(1));
	return res.empty() ? Result() : std::move(res.front());
}

std::vector<Result> ReadBarcodes(const ImageView& image, const DecodeHints& hints)
{
	return ReadBarcodes(image, static_cast<const ReaderOptions&>(hints));
}

Result ReadBarcode(const ImageView& image, const DecodeHints& hints)
{
	return ReadBarcode(image, static_cast<const ReaderOptions&>(hints));
}

} // namespace Symbra
