#pragma once

#include "Reader.h"

#include <vector>

namespace Symbra::QRCode {

/// Reader of QR Code, Micro QR Code and rMQR Code symbols: finds finder patterns, samples the symbols
/// they belong to and decodes them. Light-on-dark symbols are read on the inverted bitmap.
class Reader : public Symbra::Reader {
public:
	explicit Reader(const ReaderOptions& options)
		: Symbra::Reader(options, true)
	{
	}

	Result decode(const BinaryBitmap& image) const override;
	std::vector<Result> decode(const BinaryBitmap& image, int maxSymbols) const override;
	std::vector<Result> decode(const BinaryBitmap& image, int maxSymbols, std::vector<CornerQuad>& unread,
							   const std::vector<CornerQuad>& taken) const override;
	using Symbra::Reader::decode;
};

} // namespace Symbra::QRCode
