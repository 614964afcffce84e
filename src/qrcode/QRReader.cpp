#include "qrcode/QRReader.h"

#include "BinaryBitmap.h"
#include "DecoderResult.h"
#include "DetectorResult.h"
#include "qrcode/QRDecoder.h"
#include "qrcode/QRDetector.h"

#include <algorithm>
#include <utility>

namespace Symbra::QRCode {

namespace {

bool IsWanted(const ReaderOptions& opts, BarcodeFormat format)
{
	return opts.enabledFormats().empty() || opts.enabledFormats().testFlag(format);
}

} // namespace

Result Reader::decode(const BinaryBitmap& image) const
{
	if (!_opts.pureSymbol()) {
		auto results = decode(image, 1);
		return results.empty() ? Result() : std::move(results.front());
	}

	const BitMatrix* bits = image.getBitMatrix();
	if (!bits) return {};

	DetectorResult d;
	if (IsWanted(_opts, BarcodeFormat::QRCode)) d = DetectPureQR(*bits);
	if (!d.isValid() && IsWanted(_opts, BarcodeFormat::MicroQRCode)) d = DetectPureMQR(*bits);
	if (!d.isValid() && IsWanted(_opts, BarcodeFormat::rMQRCode)) d = DetectPureRMQR(*bits);
	if (!d.isValid()) return {};

	const auto& sampled = d.bits();
	const BarcodeFormat format = sampled.width() != sampled.height() ? BarcodeFormat::rMQRCode
								 : sampled.width() < 21              ? BarcodeFormat::MicroQRCode
																	 : BarcodeFormat::QRCode;
	return Result(Decode(sampled), std::move(d), format);
}

std::vector<Result> Reader::decode(const BinaryBitmap& image, int maxSymbols) const
{
	std::vector<CornerQuad> unread;
	return decode(image, maxSymbols, unread, {});
}

std::vector<Result> Reader::decode(const BinaryBitmap& image, int maxSymbols, std::vector<CornerQuad>&,
								   const std::vector<CornerQuad>& taken) const
{
	const BitMatrix* bits = image.getBitMatrix();
	if (!bits) return {};

	auto patterns = FindFinderPatterns(*bits, _opts.searchHard(), taken);
	FinderPatterns used;
	std::vector<Result> res;
	auto isUsed = [&used](const ConcentricPattern& p) {
		return std::any_of(used.begin(), used.end(),
						   [&p](const ConcentricPattern& u) { return PointF(u) == PointF(p); });
	};
	auto full = [&] { return maxSymbols > 0 && static_cast<int>(res.size()) >= maxSymbols; };

	if (IsWanted(_opts, BarcodeFormat::QRCode)) {
		for (const auto& set : GenerateFinderPatternSets(patterns)) {
			if (isUsed(set.bottomLeft) || isUsed(set.topLeft) || isUsed(set.topRight)) continue;
			auto d = SampleQR(*bits, set);
			if (!d.isValid()) continue;
			auto r = Decode(d.bits());
			if (!r.content.bytes.empty() && r.error.kind() == Error::None) {
				used.push_back(set.bottomLeft);
				used.push_back(set.topLeft);
				used.push_back(set.topRight);
			}
			if (KeepDecoded(r, _opts.keepInvalid())) {
				res.emplace_back(std::move(r), std::move(d), BarcodeFormat::QRCode);
				if (full()) break;
			}
		}
	}

	auto trySingle = [&](BarcodeFormat format, auto sample, auto sampleAgain) {
		if (!IsWanted(_opts, format) || full()) return;
		for (const auto& fp : patterns) {
			if (isUsed(fp)) continue;
			auto d = sample(*bits, fp);
			DecoderResult r = d.isValid() ? Decode(d.bits()) : DecoderResult(Error(Error::Format));
			if (r.error) {
				// A second, costlier geometry only where the first grid did not decode.
				if (auto d2 = sampleAgain(*bits, fp); d2.isValid()) {
					auto r2 = Decode(d2.bits());
					if (!r2.error || !d.isValid()) {
						d = std::move(d2);
						r = std::move(r2);
					}
				}
			}
			if (!d.isValid()) continue;
			if (KeepDecoded(r, _opts.keepInvalid())) {
				res.emplace_back(std::move(r), std::move(d), format);
				if (full()) return;
			}
		}
	};
	trySingle(
		BarcodeFormat::MicroQRCode, [](const BitMatrix& b, const ConcentricPattern& p) { return SampleMQR(b, p); },
		[](const BitMatrix& b, const ConcentricPattern& p) { return SampleMQR(b, p, true); });
	trySingle(
		BarcodeFormat::rMQRCode, [](const BitMatrix& b, const ConcentricPattern& p) { return SampleRMQR(b, p); },
		[](const BitMatrix& b, const ConcentricPattern& p) { return SampleRMQR(b, p, true); });

	return res;
}

} // namespace Symbra::QRCode
