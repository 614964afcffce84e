/*
 * Checks polynomial arithmetic over finite fields, with coefficients listed from the highest power
 * down to the constant. Add, multiply and divide work in place on the left operand; divide leaves
 * the remainder there and writes the quotient to its second argument. Results are read back as
 * plain vectors and compared with hand-worked values, a slow evaluation, or an identity such as
 * quotient times divisor plus remainder. Random inputs come from fixed seeds, so a failing case
 * repeats.
 */
#include "GenericGFPoly.h"

#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Symbra;

namespace {

using Coefs = std::vector<int>;

Coefs C(const GenericGFPoly& p) { return Coefs(p.coefficients().begin(), p.coefficients().end()); }

Coefs RandomCoefs(std::mt19937& rng, const GenericGF& f, int len)
{
	// Both bounds are inclusive, so zeros can be drawn, even in front; the polynomial built from
	// the result may then have a lower degree than len - 1.
	std::uniform_int_distribution<int> elem(0, f.fieldSize() - 1);
	Coefs c(len);
	for (int& v : c) v = elem(rng);
	return c;
}

// Schoolbook evaluation: sum c_k * a^k.
int NaiveEvaluate(const GenericGF& f, const Coefs& c, int a)
{
	// Walks from the constant upwards with power = a^k. Starting at 1 keeps the constant term when
	// a is 0: {5, 7} at 0 gives 7. Addition in these fields is XOR.
	int result = 0, power = 1;
	for (auto it = c.rbegin(); it != c.rend(); ++it) {
		result ^= f.product(*it, power);
		power = f.product(power, a);
	}
	return result;
}

} // namespace

TEST(GenericGFPolyTest, ConstructionNormalizes)
{
	const GenericGF& f = GenericGF::QRCodeField256();
	struct {
		Coefs in, out;
	} cases[] = {
		{{0, 0, 5, 0, 7}, {5, 0, 7}}, {{0, 0, 0}, {0}}, {{}, {0}}, {{3}, {3}}, {{9, 0}, {9, 0}},
	};
	for (const auto& c : cases) {
		GenericGFPoly copied(f, c.in);
		// The cases are const, so a temporary copy supplies the rvalue and leaves c.in intact.
		GenericGFPoly moved(f, Coefs(c.in));
		EXPECT_EQ(C(copied), c.out);
		EXPECT_EQ(C(moved), c.out);
		// Zero is kept as the single coefficient {0}, so its degree is 0, not -1.
		EXPECT_EQ(copied.degree(), static_cast<int>(c.out.size()) - 1);
		EXPECT_EQ(copied.isZero(), c.out == Coefs{0});
	}
	// The leading zero is dropped, leaving {4, 5, 6}. Indices count from the constant term, and an
	// index above the degree reads as 0.
	GenericGFPoly p(f, {0, 4, 5, 6});
	EXPECT_EQ(p.coefficient(0), 6);
	EXPECT_EQ(p.coefficient(2), 4);
	EXPECT_EQ(p.coefficient(3), 0);
	EXPECT_EQ(p.constant(), 6);
	EXPECT_GE(p.coefficients().capacity(), 3u);
}

TEST(GenericGFPolyTest, CoefficientBuffersReserveAtLeast32)
{
	GenericGFPoly::Coefficients c;
	c.resize(3);
	EXPECT_GE(c.capacity(), 32u);
	GenericGFPoly::Coefficients d;
	d.resize(40, 1);
	EXPECT_GE(d.capacity(), 40u);
	GenericGFPoly::Coefficients e;
	e = c;
	EXPECT_GE(e.capacity(), 32u);
	EXPECT_EQ(e.size(), 3u);
}

TEST(GenericGFPolyTest, EvaluateAtMatchesSchoolbookEvaluation)
{
	std::mt19937 rng(1);
	const GenericGF& f = GenericGF::AztecData10();
	for (int len : {1, 2, 7, 30}) {
		Coefs c = RandomCoefs(rng, f, len);
		// Forces a non-zero leading coefficient, so the polynomial really has len terms.
		c[0] |= 1;
		GenericGFPoly p(f, c);
		for (int a : {0, 1, 2, 3, 500, 1023})
			EXPECT_EQ(p.evaluateAt(a), NaiveEvaluate(f, c, a)) << "len " << len << " a " << a;
	}
	EXPECT_EQ(GenericGFPoly().evaluateAt(5), 0);
}

TEST(GenericGFPolyTest, AddOrSubtract)
{
	const GenericGF& f = GenericGF::QRCodeField256();
	{
		GenericGFPoly a(f, {1, 2, 3}), b(f, {7, 7});
		a.addOrSubtract(b);
		// Terms are aligned at the constant: 3 ^ 7 = 4, 2 ^ 7 = 5, and the 1 has no partner.
		EXPECT_EQ(C(a), (Coefs{1, 5, 4}));
	}
	{
		GenericGFPoly a(f, {7, 7}), b(f, {1, 2, 3}); // shorter on the left
		a.addOrSubtract(b);
		EXPECT_EQ(C(a), (Coefs{1, 5, 4}));
	}
	{
		GenericGFPoly a(f, {1, 2, 3}), b(f, {1, 2, 4}); // leading terms cancel
		a.addOrSubtract(b);
		// Only 3 ^ 4 = 7 survives; the two cancelled leading terms must be stripped, or the degree
		// would stay 2.
		EXPECT_EQ(C(a), (Coefs{7}));
	}
	{
		GenericGFPoly a(f, {1, 2, 3}), b(f, {1, 2, 3});
		a.addOrSubtract(b);
		EXPECT_TRUE(a.isZero());
		EXPECT_EQ(C(a), (Coefs{0}));
	}
	{
		GenericGFPoly a(f, {0}), b(f, {4, 5});
		a.addOrSubtract(b);
		EXPECT_EQ(C(a), (Coefs{4, 5}));
	}
	{
		GenericGFPoly a(f, {4, 5}), b(f, {0});
		a.addOrSubtract(b);
		EXPECT_EQ(C(a), (Coefs{4, 5}));
	}
}

TEST(GenericGFPolyTest, MultiplyAndMonomials)
{
	const GenericGF& f = GenericGF::DataMatrixField256();
	std::mt19937 rng(2);
	// The lengths reach 9 and 5, so a product has degree 12 at most, and agreement at 256 points
	// proves it right.
	for (int i = 0; i < 20; ++i) {
		Coefs ca = RandomCoefs(rng, f, 1 + i % 9), cb = RandomCoefs(rng, f, 1 + i % 5);
		GenericGFPoly a(f, ca), b(f, cb);
		GenericGFPoly product = a;
		product.multiply(b);
		// A product is determined by its values; check at every field element.
		for (int x = 0; x < 256; ++x) ASSERT_EQ(product.evaluateAt(x), f.product(a.evaluateAt(x), b.evaluateAt(x)));
		// Zero reports degree 0, so the degrees do not add up when a factor is zero.
		if (!a.isZero() && !b.isZero()) {
			EXPECT_EQ(product.degree(), a.degree() + b.degree());
		}
	}
	GenericGFPoly a(f, {3, 0, 1});
	a.multiply(GenericGFPoly(f, {0}));
	EXPECT_EQ(C(a), (Coefs{0}));

	GenericGFPoly m(f, {1, 2});
	// Scales by 3 and raises the degree by 2, which appends two zeros.
	m.multiplyByMonomial(3, 2);
	EXPECT_EQ(C(m), (Coefs{3, f.product(2, 3), 0, 0}));
	m.multiplyByMonomial(0, 4);
	EXPECT_EQ(C(m), (Coefs{0}));
	// Zero must stay {0} and not grow to {0, 0, 0, 0}.
	GenericGFPoly z(f, {0});
	z.multiplyByMonomial(5, 3);
	EXPECT_EQ(C(z), (Coefs{0}));
}

TEST(GenericGFPolyTest, DivideGivesQuotientAndRemainder)
{
	std::mt19937 rng(3);
	for (const GenericGF* f : {&GenericGF::QRCodeField256(), &GenericGF::AztecParam(), &GenericGF::AztecData12()}) {
		for (int i = 0; i < 30; ++i) {
			// Leading zeros in the inputs must not matter.
			Coefs cd = RandomCoefs(rng, *f, 1 + i % 12), cv = RandomCoefs(rng, *f, 1 + i % 6);
			cd.insert(cd.begin(), 0);
			cv.insert(cv.begin(), {0, 0});
			GenericGFPoly divisor(*f, cv);
			// Short random divisors can be all zeros, above all in the 16-element field, and
			// dividing by them throws.
			if (divisor.isZero()) continue;
			// The remainder starts as a copy because the dividend is needed for the check below.
			// The quotient starts without a field and must take over the operands' field.
			GenericGFPoly dividend(*f, cd), remainder = dividend, quotient;
			remainder.divide(divisor, quotient);
			EXPECT_EQ(quotient.field(), f);
			// A constant divisor has degree 0, and so has the zero remainder, so the degree test
			// alone would fail.
			EXPECT_TRUE(remainder.isZero() || remainder.degree() < divisor.degree());
			EXPECT_TRUE(quotient.coefficients().front() != 0 || quotient.coefficients().size() == 1);
			// dividend == quotient * divisor + remainder
			GenericGFPoly check = quotient;
			check.multiply(divisor);
			check.addOrSubtract(remainder);
			EXPECT_EQ(C(check), C(dividend));
		}
	}
	const GenericGF& f = GenericGF::QRCodeField256();
	// The dividend's degree is below the divisor's, so it is itself the remainder, and the old {9,
	// 9, 9} must be replaced by zero.
	GenericGFPoly small(f, {5, 6}), quotient(f, {9, 9, 9});
	small.divide(GenericGFPoly(f, {1, 2, 3}), quotient);
	EXPECT_EQ(C(small), (Coefs{5, 6}));
	EXPECT_EQ(C(quotient), (Coefs{0}));

	// Exact division leaves the zero remainder.
	GenericGFPoly exact(f, {1, 3, 2}); // (x + 1)(x + 2)
	// The middle coefficient is 1 ^ 2 = 3, so dividing by x + 1 gives x + 2.
	exact.divide(GenericGFPoly(f, {1, 1}), quotient);
	EXPECT_EQ(C(exact), (Coefs{0}));
	EXPECT_EQ(C(quotient), (Coefs{1, 2}));

	try {
		GenericGFPoly(f, {1, 2}).divide(GenericGFPoly(f, {0, 0}), quotient);
		FAIL() << "division by zero did not throw";
	} catch (const std::invalid_argument& e) {
		EXPECT_EQ(std::string(e.what()), "Divide by 0");
	}
}

TEST(GenericGFPolyTest, SwapAndAssignment)
{
	const GenericGF& f = GenericGF::AztecData6();
	const GenericGF& g = GenericGF::AztecParam();
	GenericGFPoly a(f, {1, 2}), b(g, {3});
	// The fields must change places along with the coefficients, since these belong to different
	// fields.
	swap(a, b);
	EXPECT_EQ(a.field(), &g);
	EXPECT_EQ(C(a), (Coefs{3}));
	EXPECT_EQ(b.field(), &f);
	EXPECT_EQ(C(b), (Coefs{1, 2}));

	GenericGFPoly c(f, {7, 7, 7});
	c = b;
	EXPECT_EQ(C(c), (Coefs{1, 2}));
	GenericGFPoly d(c);
	EXPECT_EQ(d.field(), &f);
	EXPECT_EQ(C(d), (Coefs{1, 2}));
}
