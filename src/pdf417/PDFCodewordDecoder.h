#pragma once

#include <array>

namespace Symbra::Pdf417 {

class CodewordDecoder {
public:
	static constexpr int NUMBER_OF_CODEWORDS = 929;
	/// The largest codeword value.
	static constexpr int MAX_CODEWORDS_IN_BARCODE = NUMBER_OF_CODEWORDS - 1;
	static constexpr int MODULES_IN_CODEWORD = 17;
	static constexpr int BARS_IN_MODULE = 8;

	/// The 17-module pattern (bit 16 = first module, 1 = bar) that the 8 run lengths of one codeword (bar
	/// first) stand for: resampled to 17 modules if that is a known pattern, otherwise the known pattern with
	/// the closest run-length ratios. -1 if there is none.
	static int GetDecodedValue(const std::array<int, BARS_IN_MODULE>& moduleBitCount);

	/// The codeword value (0..928) of a 17-module pattern of any cluster, or -1.
	static int GetCodeword(int symbol);
};

} // namespace Symbra::Pdf417
