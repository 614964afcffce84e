/*
 * Turns text into a Data Matrix module matrix. The text becomes codewords, a symbol size is looked
 * up for their number, error correction is applied, the codewords are placed in the bare data
 * area, and the patterns are drawn around each region before scaling. UTF-8 input is converted to
 * a wide string and takes the same path.
 */
#include "datamatrix/DMWriter.h"

#include "Utf.h"
#include "datamatrix/DMBitLayout.h"
#include "datamatrix/DMECEncoder.h"
#include "datamatrix/DMHighLevelEncoder.h"
#include "datamatrix/DMSymbolInfo.h"

#include <stdexcept>
#include <string>
#include <utility>

namespace Symbra::DataMatrix {

namespace {

// The data area framed by the finder (solid left and bottom) and timing (alternating top and right)
// patterns of every data region.
BitMatrix EncodeLowLevel(const BitMatrix& data, const SymbolInfo& info)
{
	const int symbolWidth = info.symbolWidth();
	BitMatrix symbol(symbolWidth, info.symbolHeight());
	int r = 0;
	for (int y = 0; y < data.height(); ++y) {
		// Each region adds two rows and two columns to its data, so r and c run ahead of y and x:
		// with 14 x 14 regions, data row 14 lands in symbol row 17.
		if (y % info.regionHeight == 0) {
			for (int x = 0; x < symbolWidth; x += 2) symbol.set(x, r);
			++r;
		}
		int c = 0;
		for (int x = 0; x < data.width(); ++x) {
			if (x % info.regionWidth == 0) symbol.set(c++, r);
			symbol.set(c, r, data.get(x, y));
			if (x % info.regionWidth == info.regionWidth - 1) {
				symbol.set(c + 1, r, y % 2 == 0);
				c += 2;
			} else {
				c += 1;
			}
		}
		++r;
		if (y % info.regionHeight == info.regionHeight - 1) {
			for (int x = 0; x < symbolWidth; ++x) symbol.set(x, r);
			++r;
		}
	}
	return symbol;
}

} // namespace

BitMatrix Writer::encode(const std::wstring& contents, int width, int height) const
{
	if (contents.empty()) throw std::invalid_argument("Found empty contents");
	if (width < 0 || height < 0) throw std::invalid_argument("Requested dimensions are invalid");
	// A negative quiet zone would place the scaled symbol partly outside the output matrix.
	if (_quietZone < 0) throw std::invalid_argument("Requested quiet zone is invalid");

	ByteArray codewords = Encode(contents, _encoding, _shape, _minWidth, _minHeight, _maxWidth, _maxHeight, _gs1);
	const SymbolInfo* info =
		SymbolInfo::Lookup(static_cast<int>(codewords.size()), _shape, _minWidth, _minHeight, _maxWidth, _maxHeight);
	if (info == nullptr)
		throw std::invalid_argument("Can't find a symbol arrangement that matches the message. Data codewords: " +
									std::to_string(codewords.size()));

	// Must run before placement, because the data area has room for both kinds of codeword: 8 x 8
	// = 64 modules hold 3 data and 5 error-correction codewords of 8 bits.
	EncodeECC200(codewords, *info);
	const BitMatrix data = BitMatrixFromCodewords(codewords, info->dataAreaWidth(), info->dataAreaHeight());
	return Inflate(EncodeLowLevel(data, *info), width, height, _quietZone);
}

BitMatrix Writer::encode(const std::string& contents, int width, int height) const
{
	return encode(FromUtf8Strict(contents), width, height);
}

} // namespace Symbra::DataMatrix
