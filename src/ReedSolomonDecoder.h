#pragma once

#include <vector>

namespace Symbra {

class GenericGF;

/// Corrects, in place, a block of codewords (data first, then numECCodeWords check codewords) of a
/// Reed-Solomon code over field. Up to numECCodeWords / 2 wrong codewords are corrected.
/// Returns true if the block is (now) a valid codeword, false if it cannot be corrected; on false
/// the block may already hold some of the attempted corrections.
bool ReedSolomonDecode(const GenericGF& field, std::vector<int>& message, int numECCodeWords);

} // namespace Symbra
