#include "datamatrix/DMReader.h"

#include "BinaryBitmap.h"
#include "DecoderResult.h"
#include "DetectorResult.h"
#include "datamatrix/DMDecoder.h"
#include "datamatrix/DMDetector.h"

#include <utility>

namespace Symbra::DataMatrix {

Result Reader::decode(const BinaryBitmap& image) const
{
	auto results = decode(image, 1);
	return results.empty() ? Result() : std::move(results.front());
}

std::vector<Result> Reader::decode(const BinaryBitmap& image, int maxSymbols) const
{
	std::vector<CornerQuad> unread;
	return decode(image, maxSymbols, unread, {});
}

std::vector<Result> Reader::decode(const BinaryBitmap& image, int maxSymbols, std::vector<CornerQuad>& unread,
								   const std::vector<CornerQuad>& taken) const
{
	return read(image, maxSymbols, unread, taken, false);
}

std::vector<Result> Reader::decodeHarder(const BinaryBitmap& image, int maxSymbols) const
{
	std::vector<CornerQuad> unread;
	return decodeHarder(image, maxSymbols, unread);
}

std::vector<Result> Reader::decodeHarder(const BinaryBitmap& image, int maxSymbols,
										 std::vector<CornerQuad>& unread) const
{
	// The L traced past gaps in its edges: a spot, a scratch or a void in the print across it (on the upright
	// bitmaps: the light-on-dark symbols that the inverted ones are for seldom suffer from such damage).
	if (!_opts.searchHard() || _opts.pureSymbol() || image.inverted()) return {};
	return read(image, maxSymbols, unread, {}, true);
}

std::vector<Result> Reader::read(const BinaryBitmap& image, int maxSymbols, std::vector<CornerQuad>& unread,
								 const std::vector<CornerQuad>& taken, bool bridgeGaps) const
{
	const BitMatrix* bits = image.getBitMatrix();
	if (!bits) return {};

	std::vector<Result> res;
	for (auto& [candidate, grid] :
		 DetectCandidates(*bits, _opts.searchHard(), _opts.scanRotated(), _opts.pureSymbol(), taken, bridgeGaps)) {
		auto r = Decode(candidate.bits());
		// A traced grid that did not decode: read it again, on the module positions its timing patterns give and
		// from the grey levels.
		if (r.error && grid.isValid()) {
			for (auto& again : Resample(*bits, image.luminance(), image.inverted(), grid)) {
				auto r2 = Decode(again.bits, again.unreliable.empty() ? nullptr : &again.unreliable);
				if (r2.error) continue;
				r = std::move(r2);
				candidate.sampledBits = std::move(again.bits);
				break;
			}
		}
		// A traced finder and timing pattern whose modules did not decode is a symbol not read.
		if (r.error) unread.push_back(candidate.position());
		if (KeepDecoded(r, _opts.keepInvalid())) {
			res.emplace_back(std::move(r), std::move(candidate), BarcodeFormat::DataMatrix);
			if (maxSymbols > 0 && static_cast<int>(res.size()) >= maxSymbols) break;
		}
	}
	return res;
}

} // namespace Symbra::DataMatrix
