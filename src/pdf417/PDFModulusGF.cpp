/*
 * Builds the power and logarithm tables of a prime field, which turn multiplication and inversion
 * into index arithmetic, and provides the shared field for PDF417. The generator must reach every
 * non-zero element for the logarithms to be complete.
 */
#include "pdf417/PDFModulusGF.h"

#include <stdexcept>

namespace Symbra::Pdf417 {

ModulusGF::ModulusGF(int modulus, int generator)
	: _modulus(modulus)
	, _powers(2 * modulus, 0)
	, _logs(modulus, 0)
{
	int x = 1;
	for (int i = 0; i < modulus; ++i) {
		_powers[i] = static_cast<uint16_t>(x);
		x = (x * generator) % modulus;
	}
	// Powers repeat after modulus - 1 steps: for 929 and 3, index 929 takes the 3 at index 1.
	for (int i = modulus; i < 2 * modulus; ++i) _powers[i] = _powers[i - (modulus - 1)];
	// Stopping before modulus - 1 keeps the logarithm of 1 at 0.
	for (int i = 0; i < modulus - 1; ++i) _logs[_powers[i]] = static_cast<uint16_t>(i);
	_zero = ModulusPoly(*this, {0});
	_one = ModulusPoly(*this, {1});
}

ModulusPoly ModulusGF::buildMonomial(int degree, int coefficient) const
{
	if (degree < 0) throw std::invalid_argument("degree < 0");
	if (coefficient == 0) return _zero;
	std::vector<int> coefficients(degree + 1, 0);
	coefficients[0] = coefficient;
	return ModulusPoly(*this, coefficients);
}

int ModulusGF::log(int a) const
{
	if (a == 0) throw std::invalid_argument("a == 0");
	return _logs[a];
}

int ModulusGF::inverse(int a) const
{
	if (a == 0) throw std::invalid_argument("a == 0");
	return _powers[_modulus - 1 - _logs[a]];
}

const ModulusGF& PDF417_FIELD()
{
	static const ModulusGF field(929, 3);
	return field;
}

} // namespace Symbra::Pdf417
