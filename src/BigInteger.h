#pragma once

#include <concepts>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

namespace Symbra {

/// Small signed arbitrary-precision integer (sign and magnitude), used for the base-900 conversions of
/// PDF417 numeric compaction. Zero has an empty magnitude and is never negative; no operation leaves
/// leading zero limbs.
class BigInteger {
public:
	using Block = uint64_t;
	using Magnitude = std::vector<Block>;

	bool negative = false;
	Magnitude mag; // least significant limb first

	BigInteger() = default;

	template<std::integral T>
	BigInteger(T x)
	{
		if constexpr (std::is_signed_v<T>) {
			negative = x < 0;
			// Negate in the unsigned domain so that the smallest value of T does not overflow.
			Block m = negative ? Block(0) - static_cast<Block>(static_cast<int64_t>(x)) : static_cast<Block>(x);
			if (m) mag.push_back(m);
		} else if (x) {
			mag.push_back(static_cast<Block>(x));
		}
	}

	bool isZero() const { return mag.empty(); }

	/// Parses optional leading white space, an optional sign and decimal digits up to the first non-digit.
	/// Returns true when at least one digit was read.
	static bool TryParse(const std::string& str, BigInteger& out);
	static bool TryParse(const std::wstring& str, BigInteger& out);

	// The result may be the same object as an operand.
	static void Add(const BigInteger& a, const BigInteger& b, BigInteger& c);
	static void Subtract(const BigInteger& a, const BigInteger& b, BigInteger& c);
	static void Multiply(const BigInteger& a, const BigInteger& b, BigInteger& c);

	/// Floor division: the remainder takes the sign of the divisor. Dividing by zero gives a zero quotient
	/// and a remainder equal to a.
	static void Divide(const BigInteger& a, const BigInteger& b, BigInteger& quotient, BigInteger& remainder);

	std::string toString() const;

	/// The low 32 bits of the most significant limb, with the sign; meant for small values.
	int toInt() const;

	BigInteger& operator+=(BigInteger&& other);

	bool operator==(const BigInteger& other) const = default;
};

BigInteger operator*(const BigInteger& a, const BigInteger& b);

} // namespace Symbra
