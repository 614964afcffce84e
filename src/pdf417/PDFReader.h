#pragma once

#include "Reader.h"

#include <vector>

namespace Symbra::Pdf417 {

/// Reader of PDF417 symbols (compact ones included). Finds the start and stop guards, reads the symbol row by
/// row and decodes it; a symbol given as the whole image (pure symbol) is read directly.
class Reader : public Symbra::Reader {
public:
	using Symbra::Reader::Reader;

	Result decode(const BinaryBitmap& image) const override;
	/// Every symbol found (`maxSymbols` does not limit the search).
	std::vector<Result> decode(const BinaryBitmap& image, int maxSymbols) const override;
	/// As decode(image, maxSymbols); when that finds nothing, small symbols whose thin bars the binarizer
	/// merged are looked for on a magnified copy of their area (places in `taken` excepted).
	std::vector<Result> decode(const BinaryBitmap& image, int maxSymbols, std::vector<CornerQuad>& unread,
							   const std::vector<CornerQuad>& taken) const override;
};

} // namespace Symbra::Pdf417
