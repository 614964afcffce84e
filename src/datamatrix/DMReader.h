#pragma once

#include "Export.h"
#include "Reader.h"

#include <vector>

namespace Symbra::DataMatrix {

/// Reader of Data Matrix (ECC 200) symbols: detects candidates in the black matrix, samples and decodes
/// them. Light-on-dark symbols are read on the inverted bitmap.
class SB_EXPORT Reader : public Symbra::Reader {
public:
	explicit Reader(const ReaderOptions& options)
		: Symbra::Reader(options, true)
	{
	}

	Result decode(const BinaryBitmap& image) const override;
	std::vector<Result> decode(const BinaryBitmap& image, int maxSymbols) const override;
	std::vector<Result> decode(const BinaryBitmap& image, int maxSymbols, std::vector<CornerQuad>& unread,
							   const std::vector<CornerQuad>& taken) const override;
	/// Where nothing was found: the symbol edges are traced past gaps.
	std::vector<Result> decodeHarder(const BinaryBitmap& image, int maxSymbols) const override;
	std::vector<Result> decodeHarder(const BinaryBitmap& image, int maxSymbols,
									 std::vector<CornerQuad>& unread) const override;
	using Symbra::Reader::decode;

private:
	std::vector<Result> read(const BinaryBitmap& image, int maxSymbols, std::vector<CornerQuad>& unread,
							 const std::vector<CornerQuad>& taken, bool bridgeGaps) const;
};

} // namespace Symbra::DataMatrix
