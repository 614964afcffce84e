#pragma once

#include "Reader.h"

namespace Symbra::MaxiCode {

/// Reader of MaxiCode symbols: an upright symbol is sampled from its bounding box (of the whole image, or around
/// its bullseye when the quiet zone has specks); a turned or slanted one is fitted to its bullseye's rings and
/// orientation modules.
class Reader : public Symbra::Reader {
public:
	using Symbra::Reader::decode;
	using Symbra::Reader::Reader;

	Result decode(const BinaryBitmap& image) const override;
	std::vector<Result> decode(const BinaryBitmap& image, int maxSymbols, std::vector<CornerQuad>& unread,
							   const std::vector<CornerQuad>& taken) const override;
	/// Where the bitmap gave nothing: bullseyes found in the grey image.
	std::vector<Result> decodeHarder(const BinaryBitmap& image, int maxSymbols) const override;

private:
	/// The symbol found outside the places `taken` by other readers' symbols.
	Result read(const BinaryBitmap& image, const std::vector<CornerQuad>& taken) const;
};

} // namespace Symbra::MaxiCode
