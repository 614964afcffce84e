/*
 * Does polynomial arithmetic over a binary extension field, where adding and subtracting are both
 * XOR and products come from the field. Index 0 holds the leading coefficient, and isZero() looks
 * at nothing else, so operands must arrive normalized. Buffers are swapped rather than copied
 * where possible, which is why arguments can change.
 */
#include "GenericGFPoly.h"

#include <stdexcept>

namespace Symbra {

int GenericGFPoly::evaluateAt(int a) const
{
	if (_coefficients.empty()) return 0;
	if (a == 0) return _coefficients.back();
	if (a == 1) {
		int result = 0;
		for (int c : _coefficients) result ^= c;
		return result;
	}
	// Horner's scheme: [c2, c1, c0] is computed as (c2 * a + c1) * a + c0.
	int result = 0;
	for (int c : _coefficients) result = _field->product(a, result) ^ c;
	return result;
}

GenericGFPoly& GenericGFPoly::addOrSubtract(GenericGFPoly& other)
{
	assert(_field == other._field || isZero() || other.isZero());
	if (isZero()) {
		swap(*this, other);
		return *this;
	}
	if (other.isZero()) return *this;

	// The sum is built in the longer vector; diff then aligns both at their constant terms.
	if (_coefficients.size() < other._coefficients.size()) std::swap(_coefficients, other._coefficients);
	auto& larger = _coefficients;
	const auto& smaller = other._coefficients;
	size_t diff = larger.size() - smaller.size();
	for (size_t i = 0; i < smaller.size(); ++i) larger[diff + i] ^= smaller[i];

	// Leading terms can cancel: [5, 1] + [5, 3] is [0, 2], which shrinks to [2].
	return normalize();
}

GenericGFPoly& GenericGFPoly::multiply(const GenericGFPoly& other)
{
	if (isZero() || other.isZero()) return setMonomial(0);

	const auto& a = _coefficients;
	const auto& b = other._coefficients;
	_scratch.resize(a.size() + b.size() - 1);
	// The reused buffer still holds old entries, and the loop accumulates into it with XOR.
	std::fill(_scratch.begin(), _scratch.end(), 0);
	for (size_t i = 0; i < a.size(); ++i) {
		int ai = a[i];
		for (size_t j = 0; j < b.size(); ++j) _scratch[i + j] ^= _field->product(ai, b[j]);
	}
	std::swap(_coefficients, _scratch);

	return normalize();
}

GenericGFPoly& GenericGFPoly::multiplyByMonomial(int coefficient, int degree)
{
	assert(degree >= 0);
	if (coefficient == 0) return setMonomial(0);

	for (int& c : _coefficients) c = _field->product(c, coefficient);
	// Zeros at the end raise each power: [3, 1] times x^2 becomes [3, 1, 0, 0].
	_coefficients.resize(_coefficients.size() + degree, 0);

	return normalize();
}

// This, divisor and quotient must be three different objects, since the swap below would otherwise
// change the divisor while it is read.
GenericGFPoly& GenericGFPoly::divide(const GenericGFPoly& divisor, GenericGFPoly& quotient)
{
	if (divisor.isZero()) throw std::invalid_argument("Divide by 0");

	quotient._field = _field;
	if (_coefficients.size() < divisor._coefficients.size()) {
		quotient.setMonomial(0);
		return *this;
	}

	// Synthetic division in place inside the dividend's coefficient vector, which the quotient takes
	// over. Each step replaces the leading entry by the quotient coefficient and subtracts that
	// multiple of the divisor from the entries after it; the last L - 1 entries end up holding
	// the remainder.
	std::swap(_coefficients, quotient._coefficients);
	auto& work = quotient._coefficients;
	const auto& d = divisor._coefficients;
	const size_t L = d.size();
	// Number of quotient coefficients. Dividing [1, 0, 1] by [1, 1] gives c = 2 and turns work
	// into [1, 1, 0]: quotient [1, 1], remainder 0.
	const size_t c = work.size() - L + 1;
	const int inverseLeading = _field->reciprocal(d[0]);

	for (size_t i = 0; i < c; ++i) {
		if (work[i] == 0) continue;
		int q = _field->product(work[i], inverseLeading);
		work[i] = q;
		for (size_t j = 1; j < L; ++j) work[i + j] ^= _field->product(d[j], q);
	}

	// The remainder has to be copied out before work.resize(c) cuts it off. For a constant divisor
	// this range is empty and the remainder is zero.
	auto remainderBegin = std::find_if(work.begin() + c, work.end(), [](int v) { return v != 0; });
	if (remainderBegin == work.end()) {
		setMonomial(0);
	} else {
		_coefficients.resize(work.end() - remainderBegin);
		std::copy(remainderBegin, work.end(), _coefficients.begin());
	}
	work.resize(c);
	quotient.normalize();

	return *this;
}

GenericGFPoly& GenericGFPoly::normalize()
{
	auto firstNonZero = std::find_if(_coefficients.begin(), _coefficients.end(), [](int v) { return v != 0; });
	if (firstNonZero == _coefficients.end()) {
		_coefficients.resize(1);
		_coefficients[0] = 0;
	} else if (firstNonZero != _coefficients.begin()) {
		_coefficients.erase(_coefficients.begin(), firstNonZero);
	}
	return *this;
}

} // namespace Symbra
