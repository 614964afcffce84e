#pragma once

#include "Barcode.h"
#include "ReaderOptions.h"

#include <utility>
#include <vector>

namespace Symbra {

class BinaryBitmap;
class DecoderResult;

/// Whether a reader reports a decoded symbol: one with content and no error always, and with `keepInvalid`
/// also one with an error (with or without content). A symbol without content and without error is never
/// reported.
bool KeepDecoded(const DecoderResult& r, bool keepInvalid);

/// Whether p lies inside one of the convex quadrilaterals `taken` or less than two pixels outside it (the places
/// of symbols found by other readers, see Reader::decode). A quadrilateral without area holds nothing.
bool InTakenPlace(const std::vector<CornerQuad>& taken, PointF p);

/// Base of the per-family readers. A reader keeps a reference to the options of the read call, so the
/// options must outlive it.
class Reader {
protected:
	const ReaderOptions& _opts;

public:
	/// Whether the reader may run on an inverted bitmap (light symbols on a dark background).
	const bool canReadInverted;

	explicit Reader(const ReaderOptions& opts, bool canReadInverted = false)
		: _opts(opts)
		, canReadInverted(canReadInverted)
	{
	}
	explicit Reader(ReaderOptions&& opts, bool canReadInverted = false) = delete;
	virtual ~Reader() = default;

	/// The first symbol found, or an invalid Result.
	virtual Result decode(const BinaryBitmap& image) const = 0;

	/// Up to `maxSymbols` symbols (0: no limit). The base version returns what the single-symbol
	/// `decode` finds: a valid result, or, when invalid results are to be kept, any result with a format.
	virtual std::vector<Result> decode(const BinaryBitmap& image, [[maybe_unused]] int maxSymbols) const
	{
		auto res = decode(image);
		std::vector<Result> list;
		if (res.isValid() || (_opts.keepInvalid() && res.format() != BarcodeFormat::None))
			list.push_back(std::move(res));
		return list;
	}

	/// As decode(image, maxSymbols), and also appends to `unread` the place of every symbol that was located but
	/// did not decode (a later attempt on a differently prepared image may read it). The base version notes
	/// nothing.
	virtual std::vector<Result> decode(const BinaryBitmap& image, int maxSymbols,
									   [[maybe_unused]] std::vector<CornerQuad>& unread) const
	{
		return decode(image, maxSymbols);
	}

	/// As decode(image, maxSymbols, unread), where `taken` holds the places of the symbols other readers found
	/// in this bitmap. No symbol of this reader's lies inside them, so a reader may pass over candidates there
	/// (the bars of a linear symbol look like the edges a matrix detector follows). The base version ignores them.
	virtual std::vector<Result> decode(const BinaryBitmap& image, int maxSymbols, std::vector<CornerQuad>& unread,
									   [[maybe_unused]] const std::vector<CornerQuad>& taken) const
	{
		return decode(image, maxSymbols, unread);
	}

	/// A costlier further attempt, made only when no reader found anything in the bitmap with `decode`.
	virtual std::vector<Result> decodeHarder([[maybe_unused]] const BinaryBitmap& image,
											 [[maybe_unused]] int maxSymbols) const
	{
		return {};
	}

	/// As decodeHarder(image, maxSymbols), adding to `unread` the places of symbols located but not decoded.
	virtual std::vector<Result> decodeHarder(const BinaryBitmap& image, int maxSymbols,
											 [[maybe_unused]] std::vector<CornerQuad>& unread) const
	{
		return decodeHarder(image, maxSymbols);
	}
};

} // namespace Symbra
