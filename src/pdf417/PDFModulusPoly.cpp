/*
 * Implements arithmetic on polynomials with coefficients in a ModulusGF, stored from the highest
 * degree down. A polynomial keeps only a pointer to its field, so the field must outlive it, and
 * operations on two polynomials throw when their fields differ. Sums, products and remainders pass
 * through the constructor, whose removal of leading zeros keeps the degree exact for the division
 * loops.
 */
#include "pdf417/PDFModulusPoly.h"

#include "pdf417/PDFModulusGF.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace Symbra::Pdf417 {

ModulusPoly::ModulusPoly(const ModulusGF& field, const std::vector<int>& coefficients)
	: _field(&field)
{
	// Leading zeros are dropped so that the first coefficient is non-zero, except in the zero
	// polynomial, which keeps a single 0 and is never empty.
	auto first = std::find_if(coefficients.begin(), coefficients.end(), [](int c) { return c != 0; });
	if (first == coefficients.end())
		_coefficients = {0};
	else
		_coefficients.assign(first, coefficients.end());
}

void ModulusPoly::checkField(const ModulusPoly& other) const
{
	if (_field != other._field) throw std::invalid_argument("ModulusPolys do not have same ModulusGF field");
}

int ModulusPoly::evaluateAt(int a) const
{
	if (a == 0) return coefficient(0);
	if (a == 1) {
		int result = 0;
		for (int c : _coefficients) result = _field->add(result, c);
		return result;
	}
	// Horner's scheme needs one multiplication per further coefficient: 2x^2 + 3x + 4 at 5 goes 2,
	// 13, 69.
	int result = _coefficients[0];
	for (size_t i = 1; i < _coefficients.size(); ++i)
		result = _field->add(_field->multiply(a, result), _coefficients[i]);
	return result;
}

ModulusPoly ModulusPoly::add(const ModulusPoly& other) const
{
	checkField(other);
	if (isZero()) return other;
	if (other.isZero()) return *this;

	const auto* smaller = &_coefficients;
	const auto* larger = &other._coefficients;
	if (smaller->size() > larger->size()) std::swap(smaller, larger);
	std::vector<int> sum(larger->size());
	// Both lists end with the constant term, so the shorter one is aligned at the end and the
	// surplus high terms are copied: {1, 2, 3} plus {5, 6} gives {1, 7, 9}.
	const size_t diff = larger->size() - smaller->size();
	std::copy_n(larger->begin(), diff, sum.begin());
	for (size_t i = diff; i < larger->size(); ++i) sum[i] = _field->add((*smaller)[i - diff], (*larger)[i]);
	return ModulusPoly(*_field, sum);
}

ModulusPoly ModulusPoly::subtract(const ModulusPoly& other) const
{
	checkField(other);
	if (other.isZero()) return *this;
	return add(other.negative());
}

ModulusPoly ModulusPoly::multiply(const ModulusPoly& other) const
{
	checkField(other);
	if (isZero() || other.isZero()) return _field->zero();
	const auto& a = _coefficients;
	const auto& b = other._coefficients;
	std::vector<int> product(a.size() + b.size() - 1, 0);
	for (size_t i = 0; i < a.size(); ++i)
		for (size_t j = 0; j < b.size(); ++j)
			product[i + j] = _field->add(product[i + j], _field->multiply(a[i], b[j]));
	return ModulusPoly(*_field, product);
}

ModulusPoly ModulusPoly::negative() const
{
	std::vector<int> negated(_coefficients.size());
	for (size_t i = 0; i < _coefficients.size(); ++i) negated[i] = _field->subtract(0, _coefficients[i]);
	return ModulusPoly(*_field, negated);
}

ModulusPoly ModulusPoly::multiply(int scalar) const
{
	if (scalar == 0) return _field->zero();
	if (scalar == 1) return *this;
	std::vector<int> product(_coefficients.size());
	for (size_t i = 0; i < _coefficients.size(); ++i) product[i] = _field->multiply(_coefficients[i], scalar);
	return ModulusPoly(*_field, product);
}

ModulusPoly ModulusPoly::multiplyByMonomial(int degree, int coefficient) const
{
	if (degree < 0) throw std::invalid_argument("degree < 0");
	if (coefficient == 0) return _field->zero();
	// The extra places at the end stay 0 and raise every term by `degree`.
	std::vector<int> product(_coefficients.size() + degree, 0);
	for (size_t i = 0; i < _coefficients.size(); ++i) product[i] = _field->multiply(_coefficients[i], coefficient);
	return ModulusPoly(*_field, product);
}

void ModulusPoly::divide(const ModulusPoly& other, ModulusPoly& quotient, ModulusPoly& remainder) const
{
	checkField(other);
	if (other.isZero()) throw std::invalid_argument("Divide by 0");

	ModulusPoly q = _field->zero();
	ModulusPoly r = *this;
	const int inverseLeading = _field->inverse(other.coefficient(other.degree()));
	// Each pass cancels the leading term of r, so its degree falls or r becomes zero. The zero
	// check ends the loop for a constant divisor, where the degree alone would not. Dividing x^2 +
	// 1 by x + 1 leaves 928x + 1 after the first pass, then the quotient x + 928 and the remainder
	// 2.
	while (r.degree() >= other.degree() && !r.isZero()) {
		const int degreeDifference = r.degree() - other.degree();
		const int scale = _field->multiply(r.coefficient(r.degree()), inverseLeading);
		q = q.add(_field->buildMonomial(degreeDifference, scale));
		r = r.subtract(other.multiplyByMonomial(degreeDifference, scale));
	}
	// The outputs are written only after the last use of `other`, so either may be the same object
	// as an operand.
	quotient = std::move(q);
	remainder = std::move(r);
}

} // namespace Symbra::Pdf417
