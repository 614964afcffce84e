/*
 * Implements signed integers of arbitrary size as a sign flag plus a magnitude of 64-bit limbs,
 * least significant limb first. The static helpers work on magnitudes alone, and the public
 * operations pick a helper and a sign from the operands' signs and sizes. Magnitudes carry no
 * leading zero limbs, so zero is the empty vector; comparison by length and the zero tests depend
 * on this. Results are built in temporaries before being stored, which lets an output be the same
 * object as an input.
 */
#include "BigInteger.h"

#include <algorithm>
#include <cctype>
#include <cwctype>
#include <utility>

namespace Symbra {

using Block = BigInteger::Block;
using Magnitude = BigInteger::Magnitude;
using DoubleBlock = unsigned __int128;

static constexpr int BLOCK_BITS = 64;

static void Trim(Magnitude& m)
{
	while (!m.empty() && m.back() == 0) m.pop_back();
}

static int CompareMag(const Magnitude& a, const Magnitude& b)
{
	// Without leading zero limbs the longer magnitude is the larger one, so limbs are compared
	// only at equal length, from the top down.
	if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
	for (size_t i = a.size(); i-- > 0;)
		if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
	return 0;
}

static Magnitude AddMag(const Magnitude& a, const Magnitude& b)
{
	const Magnitude& lng = a.size() >= b.size() ? a : b;
	const Magnitude& sht = a.size() >= b.size() ? b : a;
	// The extra limb takes a final carry, and Trim drops it when the carry is 0.
	Magnitude res(lng.size() + 1);
	Block carry = 0;
	for (size_t i = 0; i < lng.size(); ++i) {
		DoubleBlock s = DoubleBlock(lng[i]) + (i < sht.size() ? sht[i] : 0) + carry;
		res[i] = static_cast<Block>(s);
		carry = static_cast<Block>(s >> BLOCK_BITS);
	}
	res[lng.size()] = carry;
	Trim(res);
	return res;
}

// a - b, requires |a| >= |b|.
static Magnitude SubMag(const Magnitude& a, const Magnitude& b)
{
	Magnitude res(a.size());
	Block borrow = 0;
	for (size_t i = 0; i < a.size(); ++i) {
		Block sub = i < b.size() ? b[i] : 0;
		// Unsigned wrap-around gives the right limb. For limbs {0, 1} minus {1}, the low limb
		// becomes 2^64-1 with a borrow, the high limb becomes 0, and Trim leaves a single limb.
		Block d = a[i] - sub - borrow;
		borrow = (a[i] < sub || (a[i] == sub && borrow)) ? 1 : 0;
		res[i] = d;
	}
	Trim(res);
	return res;
}

static Magnitude MulMag(const Magnitude& a, const Magnitude& b)
{
	if (a.empty() || b.empty()) return {};
	Magnitude res(a.size() + b.size(), 0);
	for (size_t i = 0; i < a.size(); ++i) {
		Block carry = 0;
		for (size_t j = 0; j < b.size(); ++j) {
			// This cannot overflow: (2^64-1)^2 plus two more values of at most 2^64-1 is at most
			// 2^128-1.
			DoubleBlock p = DoubleBlock(a[i]) * b[j] + res[i + j] + carry;
			res[i + j] = static_cast<Block>(p);
			carry = static_cast<Block>(p >> BLOCK_BITS);
		}
		res[i + b.size()] = carry;
	}
	Trim(res);
	return res;
}

// m = m * mul + add, in place.
static void MulAddSmall(Magnitude& m, Block mul, Block add)
{
	Block carry = add;
	for (auto& limb : m) {
		DoubleBlock p = DoubleBlock(limb) * mul + carry;
		limb = static_cast<Block>(p);
		carry = static_cast<Block>(p >> BLOCK_BITS);
	}
	if (carry) m.push_back(carry);
	Trim(m);
}

// Divides m by a non-zero single limb d, in place; returns the remainder.
static Block DivSmall(Magnitude& m, Block d)
{
	DoubleBlock rem = 0;
	for (size_t i = m.size(); i-- > 0;) {
		DoubleBlock cur = (rem << BLOCK_BITS) | m[i];
		// The remainder carried down is below d, so each quotient digit fits in one limb.
		m[i] = static_cast<Block>(cur / d);
		rem = cur % d;
	}
	Trim(m);
	return static_cast<Block>(rem);
}

// q = a / b, r = a mod b for magnitudes, b non-zero.
static void DivModMag(const Magnitude& a, const Magnitude& b, Magnitude& q, Magnitude& r)
{
	// A smaller dividend is its own remainder and the quotient is zero. It is copied before q is
	// cleared, so q may be the same object as a.
	if (CompareMag(a, b) < 0) {
		Magnitude rem = a;
		q.clear();
		r = std::move(rem);
		return;
	}
	if (b.size() == 1) {
		Magnitude quot = a;
		Block rem = DivSmall(quot, b[0]);
		q = std::move(quot);
		r.clear();
		if (rem) r.push_back(rem);
		return;
	}
	// Binary long division; the divisor has at least two limbs so the quotient is comparatively short.
	Magnitude quot(a.size(), 0);
	Magnitude rem;
	rem.reserve(b.size() + 1);
	for (size_t bit = a.size() * BLOCK_BITS; bit-- > 0;) {
		// rem = rem << 1 | bit of a
		Block carry = (a[bit / BLOCK_BITS] >> (bit % BLOCK_BITS)) & 1;
		for (auto& limb : rem) {
			Block next = limb >> (BLOCK_BITS - 1);
			limb = (limb << 1) | carry;
			carry = next;
		}
		if (carry) rem.push_back(carry);
		// The remainder was below b before the shift, so it is now below 2b and one subtraction is
		// enough.
		if (CompareMag(rem, b) >= 0) {
			rem = SubMag(rem, b);
			quot[bit / BLOCK_BITS] |= Block(1) << (bit % BLOCK_BITS);
		}
	}
	Trim(quot);
	q = std::move(quot);
	r = std::move(rem);
}

// Stores a result and clears the sign when the magnitude is empty, so callers can pass a sign
// without checking for zero.
static void Assign(BigInteger& c, bool negative, Magnitude&& mag)
{
	c.mag = std::move(mag);
	c.negative = negative && !c.mag.empty();
}

// Skips leading white space, takes an optional sign, then reads digits up to the first other
// character. Trailing text is ignored: " -12x" gives -12 and true. Blank input returns false and
// leaves out untouched, while a lone sign returns false with out set to zero.
template<typename StrT>
static bool ParseImpl(const StrT& str, BigInteger& out)
{
	using CharT = typename StrT::value_type;
	auto isSpace = [](CharT c) { return c == ' ' || (c >= 9 && c <= 13); };

	auto it = str.begin();
	auto end = str.end();
	while (it != end && isSpace(*it)) ++it;
	if (it == end) return false;

	out.negative = false;
	out.mag.clear();
	if (*it == '-') {
		out.negative = true;
		++it;
	} else if (*it == '+') {
		++it;
	}

	bool anyDigit = false;
	for (; it != end && *it >= '0' && *it <= '9'; ++it) {
		MulAddSmall(out.mag, 10, static_cast<Block>(*it - '0'));
		anyDigit = true;
	}
	// "-0" is zero, and zero is never negative.
	if (out.mag.empty()) out.negative = false;
	return anyDigit;
}

bool BigInteger::TryParse(const std::string& str, BigInteger& out) { return ParseImpl(str, out); }

bool BigInteger::TryParse(const std::wstring& str, BigInteger& out) { return ParseImpl(str, out); }

void BigInteger::Add(const BigInteger& a, const BigInteger& b, BigInteger& c)
{
	if (a.isZero()) {
		c = b;
		return;
	}
	if (b.isZero()) {
		c = a;
		return;
	}
	if (a.negative == b.negative) {
		Assign(c, a.negative, AddMag(a.mag, b.mag));
		return;
	}
	// With opposite signs the smaller magnitude is taken from the larger, as SubMag requires, and
	// the result has the sign of the larger: -7 + 5 gives -2.
	int cmp = CompareMag(a.mag, b.mag);
	if (cmp == 0)
		Assign(c, false, {});
	else if (cmp > 0)
		Assign(c, a.negative, SubMag(a.mag, b.mag));
	else
		Assign(c, b.negative, SubMag(b.mag, a.mag));
}

void BigInteger::Subtract(const BigInteger& a, const BigInteger& b, BigInteger& c)
{
	if (a.isZero()) {
		// 0 - b is b with its sign flipped. The magnitude is copied because b is const and may
		// also be c.
		Magnitude m = b.mag;
		Assign(c, !b.negative, std::move(m));
		return;
	}
	if (b.isZero()) {
		c = a;
		return;
	}
	if (a.negative != b.negative) {
		Assign(c, a.negative, AddMag(a.mag, b.mag));
		return;
	}
	// With equal signs, a smaller |a| flips the sign: 3 - 5 gives -(5 - 3), and -3 - (-5) gives 2.
	int cmp = CompareMag(a.mag, b.mag);
	if (cmp == 0)
		Assign(c, false, {});
	else if (cmp > 0)
		Assign(c, a.negative, SubMag(a.mag, b.mag));
	else
		Assign(c, !a.negative, SubMag(b.mag, a.mag));
}

void BigInteger::Multiply(const BigInteger& a, const BigInteger& b, BigInteger& c)
{
	if (a.isZero() || b.isZero()) {
		Assign(c, false, {});
		return;
	}
	bool neg = a.negative != b.negative;
	Assign(c, neg, MulMag(a.mag, b.mag));
}

// Floor division: a non-zero remainder has the sign of b, and a = quotient * b + remainder. A zero
// divisor does not throw; it gives quotient 0 and remainder a.
void BigInteger::Divide(const BigInteger& a, const BigInteger& b, BigInteger& quotient, BigInteger& remainder)
{
	if (b.isZero() || a.isZero()) {
		BigInteger r = a;
		Assign(quotient, false, {});
		remainder = std::move(r);
		return;
	}

	Magnitude q, r;
	const bool bNegative = b.negative; // read before the outputs, which may alias b, are written
	if (a.negative == bNegative) {
		DivModMag(a.mag, b.mag, q, r);
		Assign(quotient, false, std::move(q));
		Assign(remainder, bNegative, std::move(r));
		return;
	}

	// Different signs, rounding toward negative infinity:
	// q = -((|a| - 1) / |b| + 1), r = |b| - ((|a| - 1) mod |b|) - 1
	Magnitude bMag = b.mag; // copy: b may alias one of the outputs
	// For -7 / 2: |a| - 1 is 6, which gives q = 3 and r = 0; the quotient is then -(3 + 1) = -4
	// and the remainder 2 - 0 - 1 = 1. Taking 1 off first keeps exact divisions exact, so -6 / 2
	// gives -3 and remainder 0.
	Magnitude aMinus1 = SubMag(a.mag, Magnitude{1});
	DivModMag(aMinus1, bMag, q, r);
	q = AddMag(q, Magnitude{1});
	Magnitude rem = SubMag(SubMag(bMag, r), Magnitude{1});
	Assign(quotient, true, std::move(q));
	Assign(remainder, bNegative, std::move(rem));
}

std::string BigInteger::toString() const
{
	if (isZero()) return "0";
	std::string digits;
	Magnitude m = mag;
	// Peel off 19 decimal digits per division step.
	constexpr Block CHUNK = 10000000000000000000ull;
	while (!m.empty()) {
		Block chunk = DivSmall(m, CHUNK);
		// While higher digits remain, all 19 digits are written, zeros included, because they sit
		// inside the number. The last chunk stops at its leading digit, so there are no leading
		// zeros.
		for (int i = 0; i < 19 && (!m.empty() || chunk != 0); ++i) {
			digits.push_back(static_cast<char>('0' + chunk % 10));
			chunk /= 10;
		}
	}
	// Digits are collected lowest first, so the sign goes in last and the reversal brings it to
	// the front.
	if (negative) digits.push_back('-');
	std::reverse(digits.begin(), digits.end());
	return digits;
}

int BigInteger::toInt() const
{
	if (isZero()) return 0;
	auto v = static_cast<uint32_t>(mag.back());
	// Negate in the unsigned domain: the result wraps instead of overflowing.
	return static_cast<int>(negative ? 0u - v : v);
}

BigInteger& BigInteger::operator+=(BigInteger&& other)
{
	if (isZero())
		*this = std::move(other);
	else
		Add(*this, other, *this);
	return *this;
}

BigInteger operator*(const BigInteger& a, const BigInteger& b)
{
	BigInteger c;
	BigInteger::Multiply(a, b, c);
	return c;
}

} // namespace Symbra
