#pragma once

#include <vector>

namespace Symbra::Pdf417 {

class ModulusGF;

/// A polynomial over a ModulusGF, coefficients highest degree first. Leading zeros are stripped; the zero
/// polynomial has the single coefficient 0. Operations on polynomials of different fields throw
/// std::invalid_argument.
class ModulusPoly {
	const ModulusGF* _field = nullptr;
	std::vector<int> _coefficients;

public:
	ModulusPoly() = default;
	ModulusPoly(const ModulusGF& field, const std::vector<int>& coefficients);

	const std::vector<int>& coefficients() const { return _coefficients; }
	int degree() const { return static_cast<int>(_coefficients.size()) - 1; }
	bool isZero() const { return _coefficients.at(0) == 0; }
	/// The coefficient of x^degree.
	int coefficient(int degree) const { return _coefficients[_coefficients.size() - 1 - degree]; }

	int evaluateAt(int a) const;

	ModulusPoly add(const ModulusPoly& other) const;
	ModulusPoly subtract(const ModulusPoly& other) const;
	ModulusPoly multiply(const ModulusPoly& other) const;
	ModulusPoly negative() const;
	ModulusPoly multiply(int scalar) const;
	/// Throws std::invalid_argument "degree < 0" for a negative degree.
	ModulusPoly multiplyByMonomial(int degree, int coefficient) const;
	/// Long division; throws std::invalid_argument "Divide by 0" for a zero divisor.
	void divide(const ModulusPoly& other, ModulusPoly& quotient, ModulusPoly& remainder) const;

private:
	void checkField(const ModulusPoly& other) const;
};

} // namespace Symbra::Pdf417
