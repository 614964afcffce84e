#include "qrcode/QRReader.h"

#include "BinaryBitmap.h"
#include "DecoderResult.h"
#include "DetectorResult.h"
#include "qrcode/QRBitMatrixParser.h"
#include "qrcode/QRDecoder.h"
#include "qrcode/QRDetector.h"
#include "qrcode/QRFormatInformation.h"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace Symbra::QRCode {

namespace {

// Bounds of the second attempts on symbols that did not decode: candidates sampled again from the grey image,
// and pairs of finder patterns tried as two corners of a symbol whose third finder pattern is lost.
constexpr size_t MAX_GREY_RETRIES = 8;
constexpr int MAX_PAIRS = 24;
constexpr int MAX_PAIRS_LOOKED = 512;
constexpr int MAX_REFINED = 4;

// Whether the timing patterns of a sampled grid mostly alternate as they should (at most 3 in 8 modules off; a
// grid sampled off a symbol gets about half of them wrong): a located symbol worth a costlier second attempt.
bool FitsTiming(const BitMatrix& bits)
{
	const int errors = TimingErrors(bits);
	return errors >= 0 && errors <= 3 * (bits.width() - 16) / 4;
}

// Whether a grid that did not decode is noted as a symbol not read, for which the last attempts on a differently
// prepared image run: timing patterns with at most 1 in 4 modules off. Finder-like squares in the bars of a
// linear symbol or in text give grids with up to 3 in 8 off (and a format information that reads) now and then;
// a symbol located right gets few of them wrong unless its data is lost as well.
bool LocatedSymbol(const BitMatrix& bits)
{
	const int errors = TimingErrors(bits);
	if (errors < 0) return false;
	return errors <= (bits.width() - 16) / 2;
}

// One transform for the whole grid, through the finder centres and the bottom-right alignment pattern (or the
// corner it stands for) where the grid's regions put them.
PerspectiveTransform WholeGridTransform(const QRGrid& grid)
{
	if (grid.rois.size() == 1) return grid.rois.front().toPixel;
	const double d = grid.dimension;
	QuadrilateralF src({3.5, 3.5}, {d - 3.5, 3.5}, {d - 6.5, d - 6.5}, {3.5, d - 3.5}), dst;
	for (int i = 0; i < 4; ++i) {
		const PointF m = src[i];
		bool found = false;
		for (const auto& roi : grid.rois)
			if (m.x >= roi.xBegin && m.x < roi.xEnd && m.y >= roi.yBegin && m.y < roi.yEnd) {
				dst[i] = roi.toPixel(m);
				found = true;
			}
		if (!found) return {};
	}
	return {src, dst};
}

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
	// The grid's shape tells the format: 43 x 11 is not square, so rMQR; 17 x 17 is below 21, the
	// smallest QR Code side, so Micro QR; 21 x 21 is QR Code.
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

std::vector<Result> Reader::decode(const BinaryBitmap& image, int maxSymbols, std::vector<CornerQuad>& unread,
								   const std::vector<CornerQuad>& taken) const
{
	const BitMatrix* bits = image.getBitMatrix();
	if (!bits) return {};

	// Symbols with errors are dropped unless kept: their decoding stops at the first block that does not correct.
	const bool keepInvalid = _opts.keepInvalid();
	auto decodeGrid = [keepInvalid](const BitMatrix& grid, const BitMatrix* unreliable = nullptr) {
		if (keepInvalid) return unreliable ? Decode(grid, *unreliable) : Decode(grid);
		return DecodeCorrected(grid, unreliable);
	};

	auto patterns = FindFinderPatterns(*bits, _opts.searchHard(), taken);
	FinderPatterns used;
	std::vector<Result> res;
	auto isUsed = [&used](const ConcentricPattern& p) {
		return std::any_of(used.begin(), used.end(),
						   [&p](const ConcentricPattern& u) { return PointF(u) == PointF(p); });
	};
	auto full = [&] { return maxSymbols > 0 && static_cast<int>(res.size()) >= maxSymbols; };

	if (IsWanted(_opts, BarcodeFormat::QRCode)) {
		// The second attempts on damaged symbols below are part of searching hard.
		const bool searchHard = _opts.searchHard();
		// Candidates whose grid was located but did not decode, for a second sampling from the grey image.
		struct Failed {
			FinderPatternSet set;
			QRGrid grid;
			CornerQuad position;
			bool located; // a symbol is there (LocatedSymbol)
			int timingErrors;
		};
		std::vector<Failed> failed;
		auto fail = [&failed](const FinderPatternSet& set, QRGrid&& grid, const DetectorResult& d) {
			failed.push_back({set, std::move(grid), d.position(), LocatedSymbol(d.bits()), TimingErrors(d.bits())});
		};
		auto accept = [&](const FinderPatternSet& set, DecoderResult&& r, DetectorResult&& d) {
			if (!r.content.bytes.empty() && r.error.kind() == Error::None) {
				used.push_back(set.bottomLeft);
				used.push_back(set.topLeft);
				used.push_back(set.topRight);
			}
			if (KeepDecoded(r, _opts.keepInvalid()))
				res.emplace_back(std::move(r), std::move(d), BarcodeFormat::QRCode);
		};

		for (const auto& set : GenerateFinderPatternSets(patterns)) {
			if (isUsed(set.bottomLeft) || isUsed(set.topLeft) || isUsed(set.topRight)) continue;
			auto grid = LocateQR(*bits, set);
			if (!grid) continue;
			auto d = SampleGrid(*bits, grid->dimension, grid->dimension, grid->rois);
			if (!d.isValid()) continue;
			auto r = decodeGrid(d.bits());
			if (r.error && searchHard && failed.size() < MAX_GREY_RETRIES &&
				(FitsTiming(d.bits()) || ReadFormatInformation(d.bits()).isUsable()))
				fail(set, std::move(*grid), d);
			accept(set, std::move(r), std::move(d));
			if (full()) break;
		}

		if (searchHard && !full()) {
			FinderPatterns left;
			for (const auto& p : patterns)
				if (!isUsed(p)) left.push_back(p);
			// Two finder patterns of a symbol whose third one is lost: the candidates around each pair of patterns
			// of about one size that no decoded symbol used. The patterns are sorted by size. Bounded in the pairs
			// looked at and in those that gave candidates: an image may hold many finder-like squares.
			int pairs = 0, refined = 0, looked = 0;
			for (size_t i = 0; i < left.size() && pairs < MAX_PAIRS && looked < MAX_PAIRS_LOOKED && !full(); ++i)
				for (size_t j = i + 1; j < left.size() && pairs < MAX_PAIRS && !full(); ++j) {
					if (2 * left[j].extent > 3 * left[i].extent || ++looked > MAX_PAIRS_LOOKED) break;
					if (isUsed(left[i]) || isUsed(left[j])) continue;
					auto candidates = InferFinderPatternSets(*bits, left[i], left[j]);
					if (candidates.empty()) continue;
					++pairs;
					for (const auto& c : candidates) {
						auto grid = LocateQR(*bits, c.set, c.hint);
						if (!grid) continue;
						auto d = SampleGrid(*bits, grid->dimension, grid->dimension, grid->rois);
						if (!d.isValid()) continue;
						auto r = decodeGrid(d.bits());
						if (r.error) {
							// Where the format information reads or the timing patterns mostly fit, this may be a
							// symbol whose inferred corner is off: move it to where the grid fits best.
							if (refined >= MAX_REFINED ||
								(!FitsTiming(d.bits()) && !ReadFormatInformation(d.bits()).isUsable()))
								continue;
							++refined;
							int errors;
							auto better = RefineInferredSet(*bits, c, errors);
							auto grid2 = LocateQR(*bits, better.set, better.hint);
							if (!grid2) continue;
							auto d2 = SampleGrid(*bits, grid2->dimension, grid2->dimension, grid2->rois);
							if (!d2.isValid()) continue;
							r = decodeGrid(d2.bits());
							if (r.error) {
								if (failed.size() < 2 * MAX_GREY_RETRIES) fail(better.set, std::move(*grid2), d2);
								continue;
							}
							d = std::move(d2);
						}
						used.push_back(left[i]);
						used.push_back(left[j]);
						accept(c.set, std::move(r), std::move(d));
						break;
					}
				}
		}

		auto isTaken = [&](const FinderPatternSet& set) {
			return isUsed(set.bottomLeft) || isUsed(set.topLeft) || isUsed(set.topRight);
		};

		// Symbols on a curved surface: the grids of up to version 6 (one transform) that did not decode, refitted
		// to their timing patterns. A refitted grid whose timing patterns come out better is kept for the grey
		// sampling below.
		for (auto& f : failed) {
			if (full()) break;
			if (isTaken(f.set)) continue;
			const int dim = f.grid.dimension;
			auto rois = FitGridToTiming(*bits, WholeGridTransform(f.grid), dim, dim, Type::Model2);
			if (rois.empty()) continue;
			auto d = SampleGrid(*bits, dim, dim, rois);
			if (!d.isValid()) continue;
			auto r = decodeGrid(d.bits());
			if (r.error) {
				if (const int e = TimingErrors(d.bits()); e >= 0 && e < f.timingErrors) {
					f.grid.rois = std::move(rois);
					f.timingErrors = e;
					f.located = f.located || LocatedSymbol(d.bits());
				}
				continue;
			}
			std::erase_if(res, [&f](const Result& e) { return !e.isValid() && e.position() == f.position; });
			accept(f.set, std::move(r), std::move(d));
		}

		// Grey-level sampling of the grids that did not decode from the black matrix, with a threshold from the
		// modules around each module.
		for (auto& [set, grid, position, located, timingErrors] : failed) {
			if (full()) break;
			if (isTaken(set)) continue;
			for (int radius : {1, 2}) {
				BitMatrix unreliable;
				auto grey = SampleGreyGrid(image.luminance(), grid, radius, image.inverted(), &unreliable);
				if (grey.empty()) break;
				auto r = decodeGrid(grey, &unreliable);
				if (r.error) continue;
				auto d = SampleGrid(*bits, grid.dimension, grid.dimension, grid.rois);
				if (!d.isValid()) break;
				d.sampledBits = std::move(grey);
				// With keepInvalid, the failed first reading of this grid is in the list: the symbol replaces it.
				std::erase_if(res, [&d](const Result& e) { return !e.isValid() && e.position() == d.position(); });
				accept(set, std::move(r), std::move(d));
				break;
			}
		}

		// Symbols located but not read are left for a later attempt on a differently prepared image.
		for (const auto& f : failed)
			if (f.located && !isTaken(f.set)) unread.push_back(f.position);
	}

	// Micro QR and rMQR grids whose format information read but whose codewords did not decode, for a second
	// sampling from the grey image.
	struct FailedSingle {
		BarcodeFormat format;
		PointF finder;
		std::vector<std::vector<ROI>> grids; // the grid as located, and refitted to the timing patterns
		int width, height;
		size_t unreadIndex;
	};
	std::vector<FailedSingle> failedSingle;

	auto trySingle = [&](BarcodeFormat format, Type type, auto sample) {
		if (!IsWanted(_opts, format) || full()) return;
		for (const auto& fp : patterns) {
			if (isUsed(fp)) continue;
			PerspectiveTransform mod2Pix;
			auto d = sample(*bits, fp, false, &mod2Pix);
			DecoderResult r = d.isValid() ? decodeGrid(d.bits()) : DecoderResult(Error(Error::Format));
			if (r.error) {
				// A second, costlier geometry only where the first grid did not decode.
				PerspectiveTransform mod2Pix2;
				if (auto d2 = sample(*bits, fp, true, &mod2Pix2); d2.isValid()) {
					auto r2 = decodeGrid(d2.bits());
					if (!r2.error || !d.isValid()) {
						d = std::move(d2);
						r = std::move(r2);
						mod2Pix = mod2Pix2;
					}
				}
			}
			if (!d.isValid()) continue;
			std::vector<std::vector<ROI>> grids = {{ROI{0, d.bits().width(), 0, d.bits().height(), mod2Pix}}};
			if (r.error && _opts.searchHard()) {
				// A symbol on a curved surface: the grid refitted to its timing patterns.
				auto fitted = FitGridToTiming(*bits, mod2Pix, d.bits().width(), d.bits().height(), type);
				if (!fitted.empty())
					if (auto d2 = SampleGrid(*bits, d.bits().width(), d.bits().height(), fitted); d2.isValid()) {
						auto r2 = decodeGrid(d2.bits());
						if (!r2.error) {
							d = std::move(d2);
							r = std::move(r2);
						} else {
							grids.push_back(std::move(fitted)); // the grey sampling below tries this grid too
						}
					}
			}
			// A grid whose format information read but whose codewords did not decode is a symbol not read.
			if (r.error) {
				if (_opts.searchHard() && failedSingle.size() < MAX_GREY_RETRIES)
					failedSingle.push_back(
						{format, PointF(fp), std::move(grids), d.bits().width(), d.bits().height(), unread.size()});
				unread.push_back(d.position());
			}
			if (KeepDecoded(r, _opts.keepInvalid())) {
				res.emplace_back(std::move(r), std::move(d), format);
				if (full()) return;
			}
		}
	};
	trySingle(BarcodeFormat::MicroQRCode, Type::Micro,
			  [](const BitMatrix& b, const ConcentricPattern& p, bool fit, PerspectiveTransform* t) {
				  return SampleMQR(b, p, fit, t);
			  });
	trySingle(BarcodeFormat::rMQRCode, Type::rMQR,
			  [](const BitMatrix& b, const ConcentricPattern& p, bool fit, PerspectiveTransform* t) {
				  return SampleRMQR(b, p, fit, t);
			  });

	// Grey-level sampling of the Micro QR and rMQR grids that did not decode from the black matrix, as for QR Code
	// above. A finder inside a symbol already read is part of it (an rMQR finder tried as Micro QR).
	auto inResult = [&res](PointF p) {
		return std::any_of(res.begin(), res.end(), [p](const Result& e) {
			if (!e.isValid()) return false;
			const auto& q = e.position();
			bool inside = true;
			for (int i = 0; i < 4 && inside; ++i)
				inside = cross(PointF(q[(i + 1) % 4]) - PointF(q[i]), p - PointF(q[i])) >= 0;
			if (inside) return true;
			inside = true;
			for (int i = 0; i < 4 && inside; ++i)
				inside = cross(PointF(q[(i + 1) % 4]) - PointF(q[i]), p - PointF(q[i])) <= 0;
			return inside;
		});
	};
	std::vector<size_t> readUnread;
	for (const auto& f : failedSingle) {
		if (full()) break;
		if (inResult(f.finder)) continue;
		bool read = false;
		for (const auto& rois : f.grids) {
			for (int radius : {1, 2}) {
				BitMatrix unreliable;
				auto grey =
					SampleGreyGrid(image.luminance(), f.width, f.height, rois, radius, image.inverted(), &unreliable);
				if (grey.empty()) break;
				auto r = decodeGrid(grey, &unreliable);
				if (r.error) continue;
				auto d = SampleGrid(*bits, f.width, f.height, rois);
				if (!d.isValid()) break;
				d.sampledBits = std::move(grey);
				std::erase_if(res, [&d](const Result& e) { return !e.isValid() && e.position() == d.position(); });
				readUnread.push_back(f.unreadIndex);
				if (KeepDecoded(r, _opts.keepInvalid())) res.emplace_back(std::move(r), std::move(d), f.format);
				read = true;
				break;
			}
			if (read) break;
		}
	}
	// Those read are no longer left for a later attempt.
	std::sort(readUnread.rbegin(), readUnread.rend());
	for (size_t i : readUnread) unread.erase(unread.begin() + static_cast<std::ptrdiff_t>(i));

	return res;
}

} // namespace Symbra::QRCode
