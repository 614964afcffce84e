/*
 * Checks the finite fields' lookup tables against a bit-by-bit multiplication that uses no tables.
 * One list of expected parameters drives the first two tests over the fields, and the last test
 * pins down which arguments the lookups refuse and with which exception.
 */
#include "GenericGF.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <stdexcept>
#include <string>

using namespace Symbra;

namespace {

struct FieldCase {
	const char* name;
	// A function rather than a reference, so that a test can call it twice and compare the
	// addresses.
	const GenericGF& (*get)();
	int primitive;
	int size;
	int rootBase;
};

const FieldCase FIELDS[] = {
	{"AztecData12", &GenericGF::AztecData12, 0x1069, 4096, 1},
	{"AztecData10", &GenericGF::AztecData10, 0x409, 1024, 1},
	{"AztecData8", &GenericGF::AztecData8, 0x12d, 256, 1},
	{"AztecData6", &GenericGF::AztecData6, 0x43, 64, 1},
	{"AztecParam", &GenericGF::AztecParam, 0x13, 16, 1},
	{"QRCodeField256", &GenericGF::QRCodeField256, 0x11d, 256, 0},
	{"DataMatrixField256", &GenericGF::DataMatrixField256, 0x12d, 256, 1},
	{"MaxiCodeField64", &GenericGF::MaxiCodeField64, 0x43, 64, 1},
};

// Carry-less multiplication reduced by the primitive polynomial, independent of the tables.
int SlowProduct(int a, int b, int primitive, int size)
{
	int result = 0;
	while (b) {
		if (b & 1) result ^= a;
		b >>= 1;
		a <<= 1;
		// The primitive polynomial's top bit equals size, so the XOR clears the overflow bit. With
		// size 16 and 0x13, 8 doubles to 16 and becomes 3.
		if (a & size) a ^= primitive;
	}
	return result;
}

} // namespace

TEST(GenericGFTest, FieldsHaveTheirParametersAndAreSingletons)
{
	for (const auto& fc : FIELDS) {
		SCOPED_TRACE(fc.name);
		const GenericGF& f = fc.get();
		EXPECT_EQ(&f, &fc.get());
		EXPECT_EQ(f.fieldSize(), fc.size);
		EXPECT_EQ(f.rootBase(), fc.rootBase);
	}
	// Equal fields, distinct objects.
	EXPECT_NE(&GenericGF::AztecData8(), &GenericGF::DataMatrixField256());
	EXPECT_NE(&GenericGF::AztecData6(), &GenericGF::MaxiCodeField64());
}

TEST(GenericGFTest, TablesMatchArithmeticModuloThePrimitivePolynomial)
{
	std::mt19937 rng(42);
	for (const auto& fc : FIELDS) {
		SCOPED_TRACE(fc.name);
		const GenericGF& f = fc.get();
		const int n = fc.size;

		// alpha is primitive: one period visits every nonzero element once, then repeats.
		std::set<int> seen;
		// Starts at alpha^0 = 1 and multiplies by alpha, which is 2, on each step.
		int x = 1;
		for (int i = 0; i < n - 1; ++i) {
			ASSERT_EQ(f.power(i), x) << i;
			seen.insert(x);
			x = SlowProduct(x, 2, fc.primitive, n);
		}
		EXPECT_EQ(static_cast<int>(seen.size()), n - 1);
		EXPECT_EQ(seen.count(0), 0u);
		// Exponents up to 2n - 1 are accepted without reduction; n - 1 wraps to 0.
		for (int k = 0; k < 2 * n; ++k) ASSERT_EQ(f.power(k), f.power(k % (n - 1))) << k;

		// Starts at 1 because zero has neither a logarithm nor a reciprocal.
		for (int a = 1; a < n; ++a) {
			ASSERT_EQ(f.power(f.log(a)), a);
			ASSERT_EQ(f.product(a, f.reciprocal(a)), 1) << a;
		}

		std::uniform_int_distribution<int> elem(0, n - 1);
		for (int i = 0; i < 2000; ++i) {
			int a = elem(rng), b = elem(rng);
			ASSERT_EQ(f.product(a, b), SlowProduct(a, b, fc.primitive, n)) << a << " * " << b;
		}
		EXPECT_EQ(f.product(0, n - 1), 0);
		EXPECT_EQ(f.product(n - 1, 0), 0);
		// XOR, not integer addition: 255 and 1 give 254, where a sum would leave the field.
		EXPECT_EQ(GenericGF::AddOrSubtract(n - 1, 1), n - 2);
	}
}

TEST(GenericGFTest, LookupsOutsideTheTablesThrow)
{
	const GenericGF& f = GenericGF::QRCodeField256();
	try {
		f.log(0);
		FAIL() << "log(0) did not throw";
	} catch (const std::invalid_argument& e) {
		EXPECT_EQ(std::string(e.what()), "a == 0");
	}
	EXPECT_THROW(f.reciprocal(0), std::invalid_argument);
	// For 256 elements log ends at 255 and power at 511. Zero gets a different exception type
	// because it lies in the field but has no logarithm.
	EXPECT_THROW(f.log(256), std::out_of_range);
	EXPECT_THROW(f.log(-1), std::out_of_range);
	EXPECT_NO_THROW(f.power(2 * 256 - 1));
	EXPECT_THROW(f.power(2 * 256), std::out_of_range);
	EXPECT_THROW(f.power(-1), std::out_of_range);
}
