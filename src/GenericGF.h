#pragma once

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace Symbra {

/// A binary extension field GF(2^m) with the primitive element alpha = 2.
///
/// Multiplication goes through a log/antilog table pair. The power table holds two periods so
/// that the sum of two logarithms indexes it without a modulo.
class GenericGF {
	int _fieldSize;
	int _rootBase;
	std::vector<uint16_t> _powers;
	std::vector<uint16_t> _logs;

public:
	/// Builds the tables of the field with the given primitive polynomial and size. rootBase is the
	/// exponent b of the first root alpha^b of the generator polynomial of codes over this field.
	GenericGF(int primitive, int size, int rootBase);

	GenericGF(const GenericGF&) = delete;
	GenericGF& operator=(const GenericGF&) = delete;

	static const GenericGF& AztecData12();
	static const GenericGF& AztecData10();
	static const GenericGF& AztecData8();
	static const GenericGF& AztecData6();
	static const GenericGF& AztecParam();
	static const GenericGF& QRCodeField256();
	static const GenericGF& DataMatrixField256();
	static const GenericGF& MaxiCodeField64();

	int fieldSize() const noexcept { return _fieldSize; }
	int rootBase() const noexcept { return _rootBase; }

	/// alpha^i for 0 <= i < 2 * fieldSize; throws std::out_of_range otherwise.
	int power(int i) const { return _powers.at(i); }

	/// The i with alpha^i = a. Throws std::invalid_argument for 0 and std::out_of_range for a value
	/// outside the field.
	int log(int a) const
	{
		if (a == 0) throw std::invalid_argument("a == 0");
		return _logs.at(a);
	}

	/// The multiplicative inverse of a (a != 0).
	int reciprocal(int a) const { return _powers[_fieldSize - 1 - log(a)]; }

	/// a * b in the field; both must be elements of the field.
	int product(int a, int b) const noexcept
	{
		if (a == 0 || b == 0) return 0;
		return _powers[_logs[a] + _logs[b]];
	}

	static int AddOrSubtract(int a, int b) noexcept { return a ^ b; }
};

} // namespace Symbra
