#include "aztec/AZReader.h"

#include "BinaryBitmap.h"
#include "DecoderResult.h"
#include "aztec/AZDecoder.h"
#include "aztec/AZDetector.h"

#include <utility>

namespace Symbra::Aztec {

namespace {

// The decoded symbol, completed with what only the detector knows.
DecoderResult DecodeDetected(const DetectorResult& d)
{
	auto r = Decode(d);
	r.mirrored = d.mirrored;
	r.readerProgramming = d.readerProgramming;
	r.symbolVersion = d.layerCount;
	return r;
}

// A second, costlier grid only for symbols whose first did not decode.
void RetryRefitted(const BitMatrix& image, DetectorResult& d, DecoderResult& r)
{
	if (!r.error || d.runeNumber >= 0) return;
	auto d2 = Refit(image, d);
	if (!d2.isValid()) return;
	auto r2 = DecodeDetected(d2);
	if (r2.error) return;
	d = std::move(d2);
	r = std::move(r2);
}

} // namespace

Result Reader::decode(const BinaryBitmap& image) const
{
	const BitMatrix* bits = image.getBitMatrix();
	if (!bits) return {};

	auto d = Detect(*bits, _opts.pureSymbol(), _opts.searchHard());
	if (!d.isValid()) return {};

	auto r = DecodeDetected(d);
	RetryRefitted(*bits, d, r);
	return Result(std::move(r), std::move(d), BarcodeFormat::Aztec);
}

std::vector<Result> Reader::decode(const BinaryBitmap& image, int maxSymbols) const
{
	std::vector<CornerQuad> unread;
	return decode(image, maxSymbols, unread);
}

std::vector<Result> Reader::decode(const BinaryBitmap& image, int maxSymbols, std::vector<CornerQuad>& unread) const
{
	return decode(image, maxSymbols, unread, {});
}

std::vector<Result> Reader::decode(const BinaryBitmap& image, int maxSymbols, std::vector<CornerQuad>& unread,
								   const std::vector<CornerQuad>& taken) const
{
	// Searching hard, the first look takes every second row, the further attempt on a bitmap that gave nothing
	// the others: a bitmap read for its other symbols pays for half the rows.
	return read(image, maxSymbols, unread, taken, BullseyeRows::Even);
}

std::vector<Result> Reader::decodeHarder(const BinaryBitmap& image, int maxSymbols) const
{
	std::vector<CornerQuad> unread;
	return decodeHarder(image, maxSymbols, unread);
}

std::vector<Result> Reader::decodeHarder(const BinaryBitmap& image, int maxSymbols,
										 std::vector<CornerQuad>& unread) const
{
	if (!_opts.searchHard() || _opts.pureSymbol()) return {};
	return read(image, maxSymbols, unread, {}, BullseyeRows::Odd);
}

std::vector<Result> Reader::read(const BinaryBitmap& image, int maxSymbols, std::vector<CornerQuad>& unread,
								 const std::vector<CornerQuad>& taken, BullseyeRows rows) const
{
	const BitMatrix* bits = image.getBitMatrix();
	if (!bits) return {};

	std::vector<Result> res;
	for (auto& d : Detect(*bits, _opts.pureSymbol(), _opts.searchHard(), maxSymbols, taken, rows)) {
		auto r = DecodeDetected(d);
		RetryRefitted(*bits, d, r);
		// A bullseye with a corrected mode message is a symbol.
		if (r.error) unread.push_back(d.position());
		if (KeepDecoded(r, _opts.keepInvalid())) {
			res.emplace_back(std::move(r), std::move(d), BarcodeFormat::Aztec);
			if (maxSymbols > 0 && static_cast<int>(res.size()) >= maxSymbols) break;
		}
	}
	return res;
}

} // namespace Symbra::Aztec
