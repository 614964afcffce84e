#pragma once

#include "GenericGFPoly.h"

#include <deque>
#include <vector>

namespace Symbra {

class GenericGF;

/// Appends Reed-Solomon check codewords to blocks of data codewords over one field. Generator
/// polynomials are built on demand and kept for the lifetime of the encoder.
class ReedSolomonEncoder {
	const GenericGF& _field;
	std::deque<GenericGFPoly> _generatorCache; // entry d is the generator of degree d

public:
	explicit ReedSolomonEncoder(const GenericGF& field);

	/// The generator polynomial (x - alpha^b)(x - alpha^(b+1))...(x - alpha^(b+degree-1)).
	const GenericGFPoly& buildGenerator(int degree);

	/// Overwrites the last numECCodeWords entries of message with the check codewords of the entries
	/// before them. Throws std::invalid_argument unless 0 < numECCodeWords < message.size().
	void encode(std::vector<int>& message, int numECCodeWords);
};

} // namespace Symbra
