#include "MultiFormatReader.h"

#include "BinaryBitmap.h"
#include "ContrastMap.h"
#include "Reader.h"
#include "aztec/AZReader.h"
#include "datamatrix/DMReader.h"
#include "maxicode/MCReader.h"
#include "oned/ODReader.h"
#include "pdf417/PDFReader.h"
#include "qrcode/QRReader.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <utility>

namespace Symbra {

MultiFormatReader::MultiFormatReader(const ReaderOptions& opts)
	: _opts(opts)
{
	const auto formats = opts.enabledFormats().empty() ? BarcodeFormats(BarcodeFormat(0xfffff)) : opts.enabledFormats();
	const bool linear = formats.testFlags(BarcodeFormat::LinearCodes);

	// The cheap linear scan runs first in the fast mode and last in the thorough one.
	if (linear && !opts.searchHard()) _readers.emplace_back(new OneD::Reader(opts));
	// Matrix families, in this order: QR Code (with Micro QR and rMQR), Data Matrix, Aztec, PDF417, MaxiCode.
	if (formats.testFlags(BarcodeFormat::QRCode | BarcodeFormat::MicroQRCode | BarcodeFormat::rMQRCode))
		_readers.emplace_back(new QRCode::Reader(opts));
	if (formats.testFlag(BarcodeFormat::DataMatrix)) _readers.emplace_back(new DataMatrix::Reader(opts));
	if (formats.testFlag(BarcodeFormat::Aztec)) _readers.emplace_back(new Aztec::Reader(opts));
	if (formats.testFlag(BarcodeFormat::PDF417)) _readers.emplace_back(new Pdf417::Reader(opts));
	if (formats.testFlag(BarcodeFormat::MaxiCode)) _readers.emplace_back(new MaxiCode::Reader(opts));
	if (linear && opts.searchHard()) _readers.emplace_back(new OneD::Reader(opts));
}

MultiFormatReader::~MultiFormatReader() = default;

Result MultiFormatReader::read(const BinaryBitmap& image) const
{
	Result r;
	for (const auto& reader : _readers) {
		r = reader->decode(image);
		if (r.isValid()) return r;
	}
	for (const auto& reader : _readers) {
		auto further = reader->decodeHarder(image, 1);
		if (!further.empty() && (further.front().isValid() || _opts.keepInvalid())) return std::move(further.front());
	}
	return _opts.keepInvalid() ? r : Result();
}

std::vector<Result> MultiFormatReader::readMultiple(const BinaryBitmap& image, int maxSymbols) const
{
	return readMultiple(image, maxSymbols, true);
}

std::vector<Result> MultiFormatReader::readMultiple(const BinaryBitmap& image, int maxSymbols, bool furtherAttempts,
													std::vector<CornerQuad>* unread) const
{
	return readMultiple(image, maxSymbols, furtherAttempts, unread, {});
}

std::vector<Result> MultiFormatReader::readMultiple(const BinaryBitmap& image, int maxSymbols, bool furtherAttempts,
													std::vector<CornerQuad>* unread,
													const std::vector<CornerQuad>& alreadyTaken) const
{
	std::vector<Result> res;
	std::vector<CornerQuad> notWanted; // the undecoded places when the caller does not ask for them
	std::vector<CornerQuad>& places = unread ? *unread : notWanted;
	if (maxSymbols <= 0) maxSymbols = std::numeric_limits<int>::max();

	std::vector<CornerQuad> taken = alreadyTaken; // and the places of the valid symbols found in this bitmap
	std::vector<SymbolArea> areas(alreadyTaken.begin(), alreadyTaken.end()); // the areas of all of them
	auto keep = [this, &taken, &areas](std::vector<Result>& found) {
		if (!_opts.keepInvalid()) std::erase_if(found, [](const Result& r) { return !r.isValid(); });
		for (const auto& r : found)
			if (r.isValid()) {
				taken.push_back(r.position());
				areas.emplace_back(r.position(), BarcodeFormats(BarcodeFormat::LinearCodes).testFlag(r.format()),
								   r.orientation());
			}
	};

	// Once symbols are found, the readers still to come are left out where every area of contrast in the bitmap
	// lies at one of them: nothing else is there to read (a linear symbol's rows, say, would cost the matrix
	// readers about as much again as reading it).
	std::optional<std::vector<PointI>> contrastAreas;
	auto restIsPlain = [&] {
		if (taken.empty()) return false;
		if (!contrastAreas) contrastAreas = ContrastMap(image.luminance(), AREA_CONTRAST).solidAreaMiddles();
		return AllAtSymbols(*contrastAreas, areas);
	};

	// Where more than one symbol is wanted, the row-based readers read the bitmap before the others: PDF417, then
	// the linear reader, so that the matrix readers can pass over the symbols it found (they would follow a linear
	// symbol's bars as edges, at about a third of the cost of reading such an image). A PDF417 symbol found first
	// spares the linear readers its rows; looking for one costs little. Their results still count in their place
	// in the order, so that the limit keeps the same symbols.
	struct Early {
		const Reader* reader;
		std::vector<Result> found;
	};
	std::vector<Early> early;
	bool onlyEarly = false; // the other readers are left out (see restIsPlain)
	if (maxSymbols > 1 && !image.inverted()) {
		auto runEarly = [&](const Reader* reader) {
			early.push_back({reader, reader->decode(image, maxSymbols, places, taken)});
			keep(early.back().found);
			if (!early.back().found.empty()) onlyEarly = restIsPlain();
		};
		for (const auto& reader : _readers)
			if (dynamic_cast<const Pdf417::Reader*>(reader.get())) runEarly(reader.get());
		for (const auto& reader : _readers)
			if (dynamic_cast<const OneD::Reader*>(reader.get()) && !onlyEarly) runEarly(reader.get());
	}
	auto earlyOf = [&](const Reader* reader) {
		auto e = std::find_if(early.begin(), early.end(), [&](const Early& x) { return x.reader == reader; });
		return e == early.end() ? nullptr : &e->found;
	};

	// The costlier further attempts run only when the bitmap gave nothing at all: a bitmap with a symbol
	// found by one reader does not pay for another reader's last resort.
	for (bool harder : {false, true}) {
		if (harder && (!furtherAttempts || !res.empty())) break;
		for (const auto& reader : _readers) {
			if (image.inverted() && !reader->canReadInverted) continue;
			auto* earlyFound = harder ? nullptr : earlyOf(reader.get());
			if (onlyEarly && !earlyFound) continue;
			std::vector<Result> found;
			if (harder) {
				found = reader->decodeHarder(image, maxSymbols, places);
				keep(found);
			} else if (earlyFound) {
				found = std::move(*earlyFound);
				if (static_cast<int>(found.size()) > maxSymbols) found.erase(found.begin() + maxSymbols, found.end());
			} else {
				found = reader->decode(image, maxSymbols, places, taken);
				keep(found);
			}
			maxSymbols -= static_cast<int>(found.size());
			const bool more = !found.empty();
			res.insert(res.end(), std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
			if (maxSymbols <= 0) break;
			if (more && !onlyEarly) onlyEarly = restIsPlain();
		}
	}

	// Sort by the top-left corner: top to bottom, then left to right.
	std::stable_sort(res.begin(), res.end(), [](const Result& a, const Result& b) {
		const auto& pa = a.position().topLeft();
		const auto& pb = b.position().topLeft();
		return pa.y < pb.y || (pa.y == pb.y && pa.x < pb.x);
	});
	return res;
}

} // namespace Symbra
