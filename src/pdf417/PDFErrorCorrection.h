#pragma once

#include <vector>

namespace Symbra::Pdf417 {

/// Corrects `codewords` (data and the last `ecCount` error-correction codewords) in place with the
/// Reed-Solomon code of PDF417 over GF(929). Returns false when the errors cannot be corrected; the codewords
/// may then be partly changed.
bool CorrectCodewords(std::vector<int>& codewords, int ecCount);

/// As CorrectCodewords, where the codewords at the indexes `erasures` (distinct, in range) are known to be lost:
/// each costs one check codeword instead of two. Two check codewords are kept in reserve (errors e and erasures f
/// with 2e + f <= ecCount - 2), so that a reading beyond repair is not fitted to another codeword.
bool CorrectCodewordsWithErasures(std::vector<int>& codewords, int ecCount, const std::vector<int>& erasures);

} // namespace Symbra::Pdf417
