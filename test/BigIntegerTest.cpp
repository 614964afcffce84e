/*
 * Verifies arbitrary-precision signed integers by comparing their decimal strings with known
 * values, with 128-bit arithmetic, or with the identity a = q * b + r. Operations write into
 * output arguments, which the tests reuse and also alias with the inputs. Division rounds towards
 * negative infinity, unlike the built-in operator, so a nonzero remainder takes the divisor's
 * sign. Results are also checked for a single canonical form, since a stray zero limb or a signed
 * zero could go unnoticed in the printed text.
 */
#include "BigInteger.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

using namespace Symbra;

namespace {

// A failed parse marks the test as failed but doesn't stop it; the caller still gets a value.
BigInteger Parse(const std::string& s)
{
	BigInteger v;
	EXPECT_TRUE(BigInteger::TryParse(s, v)) << s;
	return v;
}

std::string ToDecimal(__int128 v)
{
	if (v == 0) return "0";
	bool neg = v < 0;
	// Negating in the unsigned type avoids overflow for the most negative value, whose magnitude
	// doesn't fit the signed type.
	unsigned __int128 m = neg ? -static_cast<unsigned __int128>(v) : static_cast<unsigned __int128>(v);
	std::string s;
	for (; m; m /= 10) s.insert(s.begin(), static_cast<char>('0' + static_cast<int>(m % 10)));
	return neg ? "-" + s : s;
}

// Zero has no limbs and no sign, and no result carries leading zero limbs.
void ExpectCanonical(const BigInteger& v)
{
	EXPECT_TRUE(v.mag.empty() || v.mag.back() != 0) << v.toString();
	if (v.mag.empty()) {
		EXPECT_FALSE(v.negative);
	}
}

} // namespace

TEST(BigIntegerTest, TryParse)
{
	BigInteger v;
	// Parsing skips leading white space, takes an optional sign and stops at the first character
	// that isn't a digit. Trailing text is no error.
	EXPECT_TRUE(BigInteger::TryParse("  -12abc", v));
	EXPECT_EQ(v.toString(), "-12");
	EXPECT_TRUE(v.negative);

	EXPECT_TRUE(BigInteger::TryParse(L"\t\n+0042 7", v));
	EXPECT_EQ(v.toString(), "42");

	// At least one digit must follow the white space and sign; a digit further on, as in " x1",
	// doesn't count.
	for (const char* bad : {"+", "-", "", "   ", "abc", " x1"}) EXPECT_FALSE(BigInteger::TryParse(bad, v)) << bad;

	// A negative zero is plain zero.
	EXPECT_TRUE(BigInteger::TryParse("-000", v));
	ExpectCanonical(v);
	EXPECT_EQ(v.toString(), "0");

	const std::string big = "-123456789012345678901234567890123456789012345678901234567890";
	EXPECT_TRUE(BigInteger::TryParse(std::wstring(big.begin(), big.end()), v));
	EXPECT_EQ(v.toString(), big);
	// The value is about 1.2e59 and needs 197 bits, which is just over three 64-bit limbs.
	EXPECT_EQ(v.mag.size(), 4u);
}

TEST(BigIntegerTest, ToStringAndToInt)
{
	EXPECT_EQ(BigInteger().toString(), "0");
	EXPECT_EQ(BigInteger().toInt(), 0);
	EXPECT_EQ(BigInteger(-899).toInt(), -899);
	EXPECT_EQ(BigInteger(899).toString(), "899");
	// Chunks below the most significant one keep their inner zeros.
	EXPECT_EQ(Parse("100000000000000000000000000000000000000001").toString(),
			  "100000000000000000000000000000000000000001");
	// 2^63 * 4 = 2^65 no longer fits one limb, so this needs the carry into a second.
	EXPECT_EQ((BigInteger(uint64_t(1) << 63) * BigInteger(4)).toString(), "36893488147419103232");
	// The magnitude 2^63 has no positive int64_t counterpart, so the constructor can't simply
	// negate its argument.
	EXPECT_EQ(BigInteger(INT64_MIN).toString(), "-9223372036854775808");
}

TEST(BigIntegerTest, ArithmeticMatchesWideIntegers)
{
	std::mt19937_64 rng(7);
	// Mixes values from -10 to 9, values up to a million and magnitudes below 2^62. Small ones
	// make zeros, equal operands and exact divisions likely, and the largest product stays below
	// 2^124, so the 128-bit reference can't overflow. The fixed seed makes failures repeatable.
	auto pick = [&]() -> int64_t {
		switch (rng() % 4) {
		case 0:
			return static_cast<int64_t>(rng() % 20) - 10;
		case 1:
			return static_cast<int64_t>(rng() % 2000000) - 1000000;
		default:
			return static_cast<int64_t>(rng() >> 2) * ((rng() & 1) ? 1 : -1);
		}
	};
	for (int i = 0; i < 3000; ++i) {
		int64_t x = pick(), y = pick();
		__int128 X = x, Y = y;
		// c is reused for all three operations, so a result must fully replace the old limbs and
		// sign.
		BigInteger a(x), b(y), c;

		BigInteger::Add(a, b, c);
		EXPECT_EQ(c.toString(), ToDecimal(X + Y)) << x << " + " << y;
		ExpectCanonical(c);

		BigInteger::Subtract(a, b, c);
		EXPECT_EQ(c.toString(), ToDecimal(X - Y)) << x << " - " << y;
		ExpectCanonical(c);

		BigInteger::Multiply(a, b, c);
		EXPECT_EQ(c.toString(), ToDecimal(X * Y)) << x << " * " << y;
		ExpectCanonical(c);

		if (y != 0) {
			// floor division
			__int128 q = X / Y, r = X % Y;
			// The built-in division truncates towards zero, so an inexact quotient with operands
			// of opposite sign is one too high. For -7 / 2 it gives -3 and -1, which becomes -4
			// and 1.
			if (r != 0 && ((r < 0) != (Y < 0))) {
				q -= 1;
				r += Y;
			}
			BigInteger bq, br;
			BigInteger::Divide(a, b, bq, br);
			EXPECT_EQ(bq.toString(), ToDecimal(q)) << x << " / " << y;
			EXPECT_EQ(br.toString(), ToDecimal(r)) << x << " % " << y;
			ExpectCanonical(bq);
			ExpectCanonical(br);
		}
	}
}

TEST(BigIntegerTest, DivideEdgeCases)
{
	BigInteger q, r;
	BigInteger::Divide(BigInteger(-7), BigInteger(2), q, r);
	EXPECT_EQ(q.toString(), "-4");
	EXPECT_EQ(r.toString(), "1");

	BigInteger::Divide(BigInteger(7), BigInteger(-2), q, r);
	EXPECT_EQ(q.toString(), "-4");
	EXPECT_EQ(r.toString(), "-1");

	BigInteger::Divide(BigInteger(-8), BigInteger(-2), q, r);
	EXPECT_EQ(q.toString(), "4");
	EXPECT_EQ(r.toString(), "0");
	ExpectCanonical(r);

	// Division by zero leaves the dividend as the remainder.
	BigInteger::Divide(BigInteger(-5), BigInteger(), q, r);
	EXPECT_EQ(q.toString(), "0");
	EXPECT_EQ(r.toString(), "-5");

	// A dividend shorter than the divisor still rounds toward negative infinity.
	BigInteger two64 = Parse("18446744073709551616");
	// The quotient -1 leaves -7 + 2^64 = 18446744073709551609, so the remainder is far larger than
	// the dividend.
	BigInteger::Divide(BigInteger(-7), two64, q, r);
	EXPECT_EQ(q.toString(), "-1");
	EXPECT_EQ(r.toString(), "18446744073709551609");
	BigInteger::Divide(BigInteger(7), two64, q, r);
	EXPECT_EQ(q.toString(), "0");
	EXPECT_EQ(r.toString(), "7");
}

TEST(BigIntegerTest, MultiLimbDivisionRoundTrips)
{
	std::mt19937_64 rng(11);
	auto randomBig = [&](int digits) {
		// The first digit is never 0, so the number has exactly the requested length and is
		// nonzero. That also makes it valid to set the sign directly further down.
		std::string s(1, static_cast<char>('1' + rng() % 9));
		for (int i = 1; i < digits; ++i) s.push_back(static_cast<char>('0' + rng() % 10));
		return s;
	};
	for (int i = 0; i < 200; ++i) {
		// The dividend has 20 to 79 digits and the divisor 1 to 45, which includes divisors longer
		// than the dividend.
		BigInteger a = Parse(randomBig(20 + static_cast<int>(rng() % 60)));
		BigInteger b = Parse(randomBig(1 + static_cast<int>(rng() % 45)));
		if (rng() & 1) a.negative = true;
		if (rng() & 1) b.negative = true;
		BigInteger q, r, back;
		BigInteger::Divide(a, b, q, r);
		// a == q * b + r with r between 0 and b (exclusive), sharing b's sign
		BigInteger::Multiply(q, b, back);
		BigInteger::Add(back, r, back);
		EXPECT_EQ(back.toString(), a.toString()) << a.toString() << " / " << b.toString();
		if (!r.isZero()) {
			EXPECT_EQ(r.negative, b.negative);
			BigInteger rAbs = r, bAbs = b;
			rAbs.negative = bAbs.negative = false;
			BigInteger diff;
			// |b| - |r| must be strictly positive; a remainder as large as the divisor would mean
			// the quotient is off by one.
			BigInteger::Subtract(bAbs, rAbs, diff);
			EXPECT_FALSE(diff.negative || diff.isZero());
		}
	}
}

TEST(BigIntegerTest, AliasingAndOperators)
{
	// 44 digits of PDF417 numeric compaction, built base 900 the way its decoder does
	BigInteger acc;
	const std::string digits = "12345678901234567890123456789012345678901234";
	BigInteger ref = Parse(digits);
	BigInteger rest = ref, q, r;
	std::vector<int> base900;
	while (!rest.isZero()) {
		BigInteger::Divide(rest, BigInteger(900), q, r);
		// Remainders appear from the least significant digit up, so inserting at the front puts
		// the highest first. Each is from 0 to 899 and fits an int.
		base900.insert(base900.begin(), r.toInt());
		rest = q;
	}
	// 900^15 is about 2.06e44, more than any 44-digit number, so 15 codewords are enough.
	EXPECT_LE(base900.size(), 15u);
	for (int cw : base900) {
		acc = acc * BigInteger(900);
		acc += BigInteger(cw);
	}
	EXPECT_EQ(acc.toString(), digits);

	BigInteger a(5);
	// Output and both inputs are the same object, so an operand must not be overwritten while it
	// is still being read.
	BigInteger::Add(a, a, a);
	EXPECT_EQ(a.toString(), "10");
	BigInteger::Subtract(a, a, a);
	EXPECT_EQ(a.toString(), "0");
	ExpectCanonical(a);
	BigInteger b(-3);
	BigInteger::Multiply(b, b, b);
	EXPECT_EQ(b.toString(), "9");
	BigInteger::Divide(b, BigInteger(2), b, r); // quotient written over the dividend
	EXPECT_EQ(b.toString(), "4");
	EXPECT_EQ(r.toString(), "1");

	BigInteger z;
	z += BigInteger(-17);
	EXPECT_EQ(z.toString(), "-17");
	z += BigInteger(17);
	EXPECT_EQ(z.toString(), "0");
	ExpectCanonical(z);
}
