#pragma once

#include <vector>

namespace Symbra::Pdf417 {

/// Corrects `codewords` (data and the last `ecCount` error-correction codewords) in place with the
/// Reed-Solomon code of PDF417 over GF(929). Returns false when the errors cannot be corrected; the codewords
/// may then be partly changed.
bool CorrectCodewords(std::vector<int>& codewords, int ecCount);

} // namespace Symbra::Pdf417
