#pragma once

#include "GenericGF.h"

#include <algorithm>
#include <cassert>
#include <utility>
#include <vector>

namespace Symbra {

/// A polynomial over a GenericGF, coefficients stored highest degree first.
///
/// All public operations leave the polynomial normalized: the first coefficient is nonzero, except
/// for the zero polynomial, which is the single coefficient 0. The operations work in place and
/// reuse their buffers so that the Reed-Solomon decoder does not allocate in steady state.
class GenericGFPoly {
public:
	/// A vector of int that never grows to a capacity below 32, so small polynomials rarely
	/// reallocate while the decoder works with them.
	class Coefficients : public std::vector<int> {
		void reserveFor(size_type n)
		{
			if (capacity() < n) reserve(std::max<size_type>(n, 32));
		}

	public:
		Coefficients() = default;
		Coefficients(const std::vector<int>& v)
			: std::vector<int>(v)
		{
		}
		Coefficients(std::vector<int>&& v) noexcept
			: std::vector<int>(std::move(v))
		{
		}
		Coefficients(const Coefficients&) = default;
		Coefficients(Coefficients&&) noexcept = default;
		Coefficients& operator=(Coefficients&&) noexcept = default;
		Coefficients& operator=(const Coefficients& other)
		{
			reserveFor(other.size());
			assign(other.begin(), other.end());
			return *this;
		}

		void resize(size_type n)
		{
			reserveFor(n);
			std::vector<int>::resize(n);
		}

		void resize(size_type n, int value)
		{
			reserveFor(n);
			std::vector<int>::resize(n, value);
		}
	};

private:
	const GenericGF* _field = nullptr;
	Coefficients _coefficients;
	Coefficients _scratch; // multiply() computes into this and swaps it with _coefficients

public:
	/// A polynomial without a field; setField() must be called before it is used.
	GenericGFPoly() = default;

	GenericGFPoly(const GenericGF& field, const std::vector<int>& coefficients)
		: _field(&field)
		, _coefficients(coefficients)
	{
		normalize();
	}

	GenericGFPoly(const GenericGF& field, std::vector<int>&& coefficients)
		: _field(&field)
		, _coefficients(std::move(coefficients))
	{
		normalize();
	}

	GenericGFPoly(const GenericGFPoly& other)
		: _field(other._field)
		, _coefficients(other._coefficients)
	{
	}
	GenericGFPoly(GenericGFPoly&& other) noexcept = default;
	GenericGFPoly& operator=(GenericGFPoly&& other) noexcept = default;

	/// Copies the coefficients only; both polynomials must be over the same field (a polynomial that has
	/// no field yet takes the other's).
	GenericGFPoly& operator=(const GenericGFPoly& other)
	{
		assert(_field == nullptr || _field == other._field);
		if (_field == nullptr)
			_field = other._field;
		_coefficients = other._coefficients;
		return *this;
	}

	friend void swap(GenericGFPoly& a, GenericGFPoly& b) noexcept
	{
		std::swap(a._field, b._field);
		std::swap(a._coefficients, b._coefficients);
	}

	const GenericGF* field() const noexcept { return _field; }
	void setField(const GenericGF& field) noexcept { _field = &field; }

	const Coefficients& coefficients() const noexcept { return _coefficients; }
	/// Direct access for filling in coefficients; call normalize() afterwards.
	Coefficients& coefficients() noexcept { return _coefficients; }

	int degree() const noexcept { return static_cast<int>(_coefficients.size()) - 1; }

	bool isZero() const noexcept { return _coefficients.empty() || _coefficients[0] == 0; }

	/// The coefficient of x^degree (0 beyond the polynomial's degree).
	int coefficient(int degree) const noexcept
	{
		return degree < 0 || degree > this->degree() ? 0 : _coefficients[_coefficients.size() - 1 - degree];
	}

	int constant() const noexcept { return _coefficients.empty() ? 0 : _coefficients.back(); }

	/// Makes this the monomial coefficient * x^degree (the zero polynomial for coefficient 0).
	GenericGFPoly& setMonomial(int coefficient, int degree = 0)
	{
		assert(degree >= 0);
		if (coefficient == 0) degree = 0;
		_coefficients.resize(degree + 1);
		std::fill(_coefficients.begin(), _coefficients.end(), 0);
		_coefficients[0] = coefficient;
		return *this;
	}

	/// The value of the polynomial at a.
	int evaluateAt(int a) const;

	/// Adds (= subtracts) other to this. other's contents may be taken over; treat it as consumed.
	GenericGFPoly& addOrSubtract(GenericGFPoly& other);

	GenericGFPoly& multiply(const GenericGFPoly& other);

	/// Multiplies by coefficient * x^degree.
	GenericGFPoly& multiplyByMonomial(int coefficient, int degree = 0);

	/// This becomes the remainder of this / divisor, quotient the quotient.
	/// Throws std::invalid_argument("Divide by 0") for the zero divisor.
	GenericGFPoly& divide(const GenericGFPoly& divisor, GenericGFPoly& quotient);

	/// Removes leading zero coefficients; an all-zero (or empty) vector becomes the single 0.
	GenericGFPoly& normalize();
};

} // namespace Symbra
