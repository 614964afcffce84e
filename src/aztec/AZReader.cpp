#include "aztec/AZReader.h"

#include "BinaryBitmap.h"
#include "DecoderResult.h"
#include "Error.h"
#include "PerspectiveTransform.h"
#include "Quadrilateral.h"
#include "aztec/AZDecoder.h"
#include "aztec/AZDetector.h"
#include "aztec/AZGreySampler.h"
#include "aztec/AZLocalThreshold.h"
#include "aztec/AZWarpedGrid.h"

#include <cmath>
#include <functional>
#include <vector>

#include <utility>

namespace Symbra::Aztec {

namespace {

// The window of the last resort's threshold, about three modules of the smaller symbols a camera sees, and
// the darkness below the window's mean that makes a pixel dark (above the sensor's noise).
constexpr int LOCAL_RADIUS = 8;
constexpr int LOCAL_OFFSET = 3;

// The decoded symbol, completed with what only the detector knows.
DecoderResult DecodeDetected(const DetectorResult& d)
{
	auto r = Decode(d, d.outside.empty() ? nullptr : &d.outside);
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
	// On failure d and r stay untouched, so the caller goes on with the first attempt.
	if (r2.error) return;
	d = std::move(d2);
	r = std::move(r2);
}

// The decoded grid `bits` (sampled through `toPixel`) of the symbol d, or an error.
DecoderResult DecodeResampled(const DetectorResult& d, BitMatrix&& bits, const std::function<PointF(PointF)>& toPixel,
							  const BitMatrix* unreliable, DetectorResult& out)
{
	DetectorResult d2(Symbra::DetectorResult(std::move(bits), d.position()), d.compactForm, d.dataBlockCount,
					  d.layerCount, d.readerProgramming, d.mirrored, d.runeNumber);
	auto r = Decode(d2, unreliable);
	if (r.error) return r;
	r.mirrored = d.mirrored;
	r.readerProgramming = d.readerProgramming;
	r.symbolVersion = d.layerCount;
	if (auto* t = toPixel.target<PerspectiveTransform>()) d2.moduleToPixel = *t;
	out = std::move(d2);
	return r;
}

// For symbols whose black-matrix grids did not decode: the grids moved onto the edges between modules (a
// print on a curved surface), from the bullseye's grid and from the one fitted to the sides, and the grids
// read from the grey levels, against a threshold from the modules around each module (washed out by a
// bright spot or glare, or blurred), the modules near the threshold erased.
void RetryResampled(const BinaryBitmap& image, const BitMatrix& bits, DetectorResult& d, DecoderResult& r)
{
	if (!r.error || d.runeNumber >= 0 || !d.moduleToPixel.isValid()) return;
	const int dim = d.bits().width();
	auto accept = [&](DecoderResult&& r2, DetectorResult& d2) {
		if (r2.error) return false;
		d = std::move(d2);
		r = std::move(r2);
		return true;
	};

	// A symbol cut by the image border has its modules outside erased in every reading (and no sides).
	const bool cut = !d.outside.empty();
	const BitMatrix* outside = cut ? &d.outside : nullptr;
	std::vector<std::function<PointF(PointF)>> grids = {d.moduleToPixel};
	if (!cut)
		if (auto refit = Refit(bits, d).moduleToPixel; refit.isValid()) grids.push_back(refit);
	for (size_t i = 0, n = grids.size(); i < n; ++i) {
		WarpedGrid warped(*grids[i].target<PerspectiveTransform>(), dim, cut);
		if (!warped.fitTo(bits)) continue;
		grids.push_back(warped);
		if (auto grid = warped.sample(bits); !grid.empty()) {
			DetectorResult d2;
			if (accept(DecodeResampled(d, std::move(grid), warped, outside, d2), d2)) return;
		}
	}

	for (const auto& grid : grids) {
		for (int radius : {2, 1}) {
			auto grey =
				SampleGreyModules(image.luminance(), grid, PointF(0.5, 0.5), dim, radius, image.inverted(), cut);
			if (!grey) break;
			DetectorResult d2;
			if (accept(DecodeResampled(d, std::move(grey->bits), grid, &grey->unreliable, d2), d2)) return;
		}
	}
}

// The compact symbol d whose mode message did not read, tried with each size (1 to 4 layers) and each
// number of data words, the fewest first: with fewer data words than written the codewords do not correct
// (the last data words are not check words), the first count that corrects is the written one. So many
// guesses call for a bound on the chance that a grid of noise corrects: a guess may correct only as many
// codewords as keep that chance, over all guesses, below one in a million.
// The check words that must stay unused when n codewords of `wordSize` bits with `checkWords` check words
// are corrected, so that a grid of noise corrects with a chance below `chance`: correcting c codewords, it
// lies within c codewords of one of the code's words with a chance of about C(n, c) (q - 1)^c / q^checkWords
// (q = 2^wordSize). More than checkWords when even a reading without errors is not enough.
int FitReserve(int n, int checkWords, int wordSize, double chance)
{
	const double q = std::ldexp(1.0, wordSize);
	const double limit = std::log(chance) + checkWords * std::log(q);
	int best = -1;
	double logChoose = 0; // log C(n, c)
	for (int c = 0; 2 * c <= checkWords; ++c) {
		if (c > 0) logChoose += std::log(static_cast<double>(n - c + 1) / c);
		if (logChoose + c * std::log(q - 1) + std::log(c + 1.0) > limit) break;
		best = c;
	}
	return best < 0 ? checkWords + 1 : checkWords - 2 * best;
}

void GuessModeMessage(const BitMatrix& bits, DetectorResult& d, DecoderResult& r)
{
	constexpr int LARGEST = 27;
	constexpr double GUESSES = 4 * 64, FALSE_FIT = 1e-6;
	for (int layers = 1; layers <= 4; ++layers) {
		const int dim = 11 + 4 * layers;
		const double shift = (LARGEST - dim) / 2.0;
		// the modules of this size's grid, read through the largest one's transform
		const auto& toLargest = d.moduleToPixel;
		const PerspectiveTransform toPixel(RectangleQuad(dim, dim),
										   {toLargest(PointF(shift, shift)), toLargest(PointF(shift + dim, shift)),
											toLargest(PointF(shift + dim, shift + dim)),
											toLargest(PointF(shift, shift + dim))});
		if (!toPixel.isValid()) continue;
		// (modules outside the image are light, not erased: the bound below holds for corrections alone)
		BitMatrix grid(dim, dim);
		for (int y = 0; y < dim; ++y)
			for (int x = 0; x < dim; ++x) {
				const PointF p = toPixel(PointF(x + 0.5, y + 0.5));
				if (bits.isIn(p) && bits.get(static_cast<int>(p.x), static_cast<int>(p.y))) grid.set(x, y);
			}
		const int wordSize = layers <= 2 ? 6 : 8;
		const int codewords = layers * (88 + 16 * layers) / wordSize;
		for (int dataWords = 1; dataWords <= std::min(64, codewords - 1); ++dataWords) {
			const int checkWords = codewords - dataWords;
			const int reserve = FitReserve(codewords, checkWords, wordSize, FALSE_FIT / GUESSES);
			if (reserve > checkWords) continue;
			DetectorResult d2(Symbra::DetectorResult(grid.copy(), d.position()), true, dataWords, layers, false,
							  d.mirrored, -1);
			auto r2 = Decode(d2, nullptr, reserve);
			if (r2.error) continue;
			r2.mirrored = d.mirrored;
			r2.symbolVersion = layers;
			d2.moduleToPixel = toPixel;
			d = std::move(d2);
			r = std::move(r2);
			return;
		}
	}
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
	RetryResampled(image, *bits, d, r);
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
	auto res = read(image, maxSymbols, unread, {}, BullseyeRows::Odd);
	// The searches for damaged bullseyes are for prints in the light (spots, glare, tears), not for light-on-dark
	// symbols: an image that gives nothing pays for them once, on its upright bitmaps.
	if (!res.empty() || image.inverted()) return res;
	const BitMatrix* bits = image.getBitMatrix();
	if (!bits) return res;
	res = read(image, *bits, maxSymbols, unread, {}, BullseyeRows::All, true);
	if (!res.empty()) return res;
	// The last resort: a black matrix thresholded against the mean of a small window around each pixel keeps
	// the modules that the bitmap's binarizer lost under a bright spot, glare or a blurred print.
	const auto local = LocalThresholdMatrix(image.luminance(), LOCAL_RADIUS, LOCAL_OFFSET, image.inverted());
	if (local.empty()) return res;
	return read(image, local, maxSymbols, unread, {}, BullseyeRows::All, true);
}

std::vector<Result> Reader::read(const BinaryBitmap& image, int maxSymbols, std::vector<CornerQuad>& unread,
								 const std::vector<CornerQuad>& taken, BullseyeRows rows) const
{
	const BitMatrix* bits = image.getBitMatrix();
	if (!bits) return {};
	return read(image, *bits, maxSymbols, unread, taken, rows, false);
}

std::vector<Result> Reader::read(const BinaryBitmap& image, const BitMatrix& bits, int maxSymbols,
								 std::vector<CornerQuad>& unread, const std::vector<CornerQuad>& taken,
								 BullseyeRows rows, bool damaged) const
{
	const bool lastResort = damaged || &bits != image.getBitMatrix();
	std::vector<Result> res;
	for (auto& d : damaged ? DetectDamaged(bits, maxSymbols, taken, &image.luminance(), image.inverted())
						   : Detect(bits, _opts.pureSymbol(), _opts.searchHard(), maxSymbols, taken, rows)) {
		// A rune has no data codewords to confirm its mode message: the last resort's looser readings could
		// find one in any pattern.
		if (lastResort && d.runeNumber >= 0) continue;
		if (d.modeMessageUnread) {
			DecoderResult r{Error(Error::Format)};
			GuessModeMessage(bits, d, r);
			if (!r.error) {
				res.emplace_back(std::move(r), std::move(d), BarcodeFormat::Aztec);
				if (maxSymbols > 0 && static_cast<int>(res.size()) >= maxSymbols) break;
			}
			continue;
		}
		auto r = DecodeDetected(d);
		RetryRefitted(bits, d, r);
		RetryResampled(image, bits, d, r);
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
