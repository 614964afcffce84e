/*
 * Builds check codewords by polynomial division over the field held by reference, which must
 * outlive the encoder. encode asks buildGenerator for the divisor, and buildGenerator extends a
 * cache that starts with the constant 1, so later calls reuse earlier products.
 */
#include "ReedSolomonEncoder.h"

#include "GenericGF.h"

#include <stdexcept>

namespace Symbra {

ReedSolomonEncoder::ReedSolomonEncoder(const GenericGF& field)
	: _field(field)
{
	_generatorCache.emplace_back(field, std::vector<int>{1});
}

const GenericGFPoly& ReedSolomonEncoder::buildGenerator(int degree)
{
	if (degree < 0) throw std::invalid_argument("Invalid number of error correction code words");
	while (static_cast<int>(_generatorCache.size()) <= degree) {
		// The last entry has degree d, so one more factor gives degree d + 1. Appending to a deque
		// leaves references returned earlier valid.
		int d = static_cast<int>(_generatorCache.size()) - 1;
		GenericGFPoly next = _generatorCache.back();
		next.multiply(GenericGFPoly(_field, {1, _field.power(d + _field.rootBase())}));
		_generatorCache.push_back(std::move(next));
	}
	return _generatorCache[degree];
}

void ReedSolomonEncoder::encode(std::vector<int>& message, int numECCodeWords)
{
	if (numECCodeWords <= 0 || numECCodeWords >= static_cast<int>(message.size()))
		throw std::invalid_argument("Invalid number of error correction code words");

	int numDataCodeWords = static_cast<int>(message.size()) - numECCodeWords;
	GenericGFPoly info(_field, std::vector<int>(message.begin(), message.begin() + numDataCodeWords));
	info.multiplyByMonomial(1, numECCodeWords);
	GenericGFPoly quotient;
	info.divide(buildGenerator(numECCodeWords), quotient);

	const auto& remainder = info.coefficients();
	// The remainder comes without leading zeros: with 4 check codewords and 3 coefficients, one
	// zero must be written first.
	int numZeroCoefficients = numECCodeWords - static_cast<int>(remainder.size());
	auto ecBegin = message.begin() + numDataCodeWords;
	std::fill(ecBegin, ecBegin + numZeroCoefficients, 0);
	std::copy(remainder.begin(), remainder.end(), ecBegin + numZeroCoefficients);
}

} // namespace Symbra
