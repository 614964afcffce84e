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

} // namespace

Result Reader::decode(const BinaryBitmap& image) const
{
	const BitMatrix* bits = image.getBitMatrix();
	if (!bits) return {};

	auto d = Detect(*bits, _opts.pureSymbol(), _opts.searchHard());
	if (!d.isValid()) return {};

	auto r = DecodeDetected(d);
	return Result(std::move(r), std::move(d), BarcodeFormat::Aztec);
}

std::vector<Result> Reader::decode(const BinaryBitmap& image, int maxSymbols) const
{
	const BitMatrix* bits = image.getBitMatrix();
	if (!bits) return {};

	std::vector<Result> res;
	for (auto& d : Detect(*bits, _opts.pureSymbol(), _opts.searchHard(), maxSymbols)) {
		auto r = DecodeDetected(d);
		if (KeepDecoded(r, _opts.keepInvalid())) {
			res.emplace_back(std::move(r), std::move(d), BarcodeFormat::Aztec);
			if (maxSymbols > 0 && static_cast<int>(res.size()) >= maxSymbols) break;
		}
	}
	return res;
}

} // namespace Symbra::Aztec
