#pragma once

#include <vector>

namespace Symbra {

class GenericGF;

/// Corrects, in place, a block of codewords (data first, then numECCodeWords check codewords) of a
/// Reed-Solomon code over field. Up to numECCodeWords / 2 wrong codewords are corrected.
/// Returns true if the block is (now) a valid codeword, false if it cannot be corrected; on false
/// the block may already hold some of the attempted corrections.
bool ReedSolomonDecode(const GenericGF& field, std::vector<int>& message, int numECCodeWords);

/// Reed-Solomon decoding of one block (data codewords first, then numECCodeWords check codewords) where the
/// codewords at the positions `erasures` (indexes into message) are known to be unreliable: e errors at unknown
/// places and f erasures are corrected when 2e + f <= numECCodeWords - reserve (at least one check codeword is
/// kept in reserve, as the erasures come from a guess: with r in reserve, a reading beyond repair is fitted to
/// some other codeword about once in fieldSize^r blocks). Corrects message in place and returns true on success;
/// on failure message may be changed.
bool ReedSolomonDecodeWithErasures(const GenericGF& field, std::vector<int>& message, int numECCodeWords,
								   const std::vector<int>& erasures, int reserve = 1);

} // namespace Symbra
