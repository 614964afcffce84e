#pragma once

#include "pdf417/PDFModulusPoly.h"

#include <cstdint>
#include <vector>

namespace Symbra::Pdf417 {

/// Arithmetic in the prime field GF(modulus) given by a generator, with tables of powers and logarithms.
/// PDF417 uses GF(929) with generator 3.
class ModulusGF {
	int _modulus;
	std::vector<uint16_t> _powers; // generator^i, doubled in length so that sums of two logarithms need no reduction
	std::vector<uint16_t> _logs;
	ModulusPoly _zero;
	ModulusPoly _one;

public:
	ModulusGF(int modulus, int generator);

	ModulusGF(const ModulusGF&) = delete;
	ModulusGF& operator=(const ModulusGF&) = delete;

	const ModulusPoly& zero() const { return _zero; }
	const ModulusPoly& one() const { return _one; }

	/// coefficient * x^degree. Throws std::invalid_argument for a negative degree.
	ModulusPoly buildMonomial(int degree, int coefficient) const;

	int add(int a, int b) const { return (a + b) % _modulus; }
	int subtract(int a, int b) const { return (_modulus + a - b) % _modulus; }
	int exp(int a) const { return _powers[a]; }
	/// Throws std::invalid_argument "a == 0" for 0.
	int log(int a) const;
	/// Throws std::invalid_argument "a == 0" for 0.
	int inverse(int a) const;
	int multiply(int a, int b) const
	{
		if (a == 0 || b == 0) return 0;
		return _powers[_logs[a] + _logs[b]];
	}
	int size() const { return _modulus; }
};

/// GF(929) with generator 3, built once.
const ModulusGF& PDF417_FIELD();

} // namespace Symbra::Pdf417
