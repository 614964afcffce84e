#pragma once

#include "ByteArray.h"
#include "qrcode/QRErrorCorrectionLevel.h"

#include <vector>

namespace Symbra::QRCode {

class Version;

/// One Reed-Solomon block of a symbol: its data codewords followed by its check codewords.
struct DataBlock {
	int dataCodewordCount = 0;
	ByteArray blockCodewords;

	int numDataCodewords() const { return dataCodewordCount; }
	const ByteArray& codewords() const { return blockCodewords; }
	ByteArray& codewords() { return blockCodewords; }

	/// Splits the interleaved codewords of a symbol into its blocks. Empty if `rawCodewords` does not have
	/// the version's codeword count or the level has no blocks in this version.
	static std::vector<DataBlock> GetDataBlocks(const ByteArray& rawCodewords, const Version& version,
												ErrorCorrectionLevel ecLevel);
};

} // namespace Symbra::QRCode
