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

	/// A costlier further attempt, made only when no reader found anything in the bitmap with `decode`.
	virtual std::vector<Result> decodeHarder([[maybe_unused]] const BinaryBitmap& image,
											 [[maybe_unused]] int maxSymbols) const
	{
		return {};
	}
};

} // namespace Symbra
