/*
 * Exercises Reed-Solomon correction of PDF417 codewords from the bottom up: arithmetic modulo 929,
 * then polynomials over that field, then correction with and without known error places, then the
 * decoding built on it. The correction tests share one pattern: build a symbol, damage a copy of
 * its codewords, correct the copy in place and compare it with the untouched symbol. The last
 * tests check which error kind a failure reports and how the length descriptor is treated.
 */
#include "pdf417/PDFErrorCorrection.h"
#include "pdf417/PDFModulusGF.h"
#include "pdf417/PDFModulusPoly.h"
#include "pdf417/PDFScanningDecoder.h"

#include "PDFTestSymbol.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

using namespace Symbra;
using namespace Symbra::Pdf417;
using namespace Symbra::Pdf417::Testing;

namespace {

// "PDF417 TEST" in text compaction: PD F4 17 ... (Alpha: P=15 D=3 -> 15*30+3, and so on).
std::vector<int> TextData()
{
	// "ABCDEFGHIJKL": pairs of Alpha values.
	std::vector<int> data;
	// Each pair packs as first * 30 + second: c = 0 gives 1 (AB), c = 2 gives 63 (CD) and c = 10
	// gives 311 (KL), six codewords in all.
	for (int c = 0; c < 12; c += 2) data.push_back(c * 30 + c + 1);
	return data;
}

} // namespace

TEST(PDFModulusGFTest, FieldArithmetic)
{
	const auto& f = PDF417_FIELD();
	EXPECT_EQ(f.exp(1), 3);
	EXPECT_EQ(f.multiply(f.inverse(5), 5), 1);
	// Sums wrap at 929: 928 + 2 = 930 becomes 1, and 1 - 2 = -1 becomes 928.
	EXPECT_EQ(f.add(928, 2), 1);
	EXPECT_EQ(f.subtract(1, 2), 928);
	EXPECT_THROW(f.inverse(0), std::invalid_argument);
	EXPECT_THROW(f.log(0), std::invalid_argument);
	EXPECT_THROW(f.buildMonomial(-1, 1), std::invalid_argument);
	EXPECT_TRUE(f.buildMonomial(3, 0).isZero());
}

TEST(PDFModulusPolyTest, Operations)
{
	const auto& f = PDF417_FIELD();
	// Coefficients run from the highest degree down, so this is 928x + 2, which equals -x + 2 in
	// the field. At x = 3 that is -1, stored as 928.
	ModulusPoly p(f, {928, 2});
	EXPECT_EQ(p.evaluateAt(1), 1);
	EXPECT_EQ(p.evaluateAt(0), 2);
	EXPECT_EQ(p.evaluateAt(3), (928 * 3 + 2) % 929);
	// Leading zeros are dropped, so the degree comes from the first nonzero coefficient and not
	// from the length of the list.
	EXPECT_EQ(ModulusPoly(f, {0, 0, 5}).degree(), 0);
	EXPECT_TRUE(ModulusPoly(f, {0, 0}).isZero());

	// (x + 1)(x + 2) = x^2 + 3x + 2, and back by division.
	ModulusPoly a(f, {1, 1}), b(f, {1, 2});
	auto prod = a.multiply(b);
	EXPECT_EQ(prod.coefficients(), (std::vector<int>{1, 3, 2}));
	ModulusPoly q, r;
	prod.divide(b, q, r);
	EXPECT_EQ(q.coefficients(), a.coefficients());
	EXPECT_TRUE(r.isZero());
	EXPECT_TRUE(prod.subtract(prod).isZero());
	EXPECT_EQ(f.zero().add(a).coefficients(), a.coefficients());
	EXPECT_EQ(a.negative().coefficients(), (std::vector<int>{928, 928}));
	EXPECT_THROW(a.divide(f.zero(), q, r), std::invalid_argument);
	EXPECT_THROW(a.multiplyByMonomial(-1, 1), std::invalid_argument);

	// Same modulus and generator, but a separate field object: polynomials combine only when they
	// refer to the same field instance.
	ModulusGF other(929, 3);
	EXPECT_THROW(a.add(ModulusPoly(other, {1})), std::invalid_argument);
}

TEST(PDFErrorCorrectionTest, CorrectsUpToHalfTheCheckCodewords)
{
	for (int ecLevel : {0, 1, 2, 4}) {
		const auto symbol = MakeSymbol(TextData(), 4, ecLevel);
		const int k = 2 << ecLevel;
		const int n = static_cast<int>(symbol.codewords.size());

		auto clean = symbol.codewords;
		EXPECT_TRUE(CorrectCodewords(clean, k));
		EXPECT_EQ(clean, symbol.codewords);

		for (int errors = 1; errors <= k / 2; ++errors) {
			auto damaged = symbol.codewords;
			// The added 100 + e is at most 115 and so never 0 modulo 929, which means that a hit
			// really changes the codeword.
			for (int e = 0; e < errors; ++e) damaged[(e * 7 + 3) % n] = (damaged[(e * 7 + 3) % n] + 100 + e) % 929;
			EXPECT_TRUE(CorrectCodewords(damaged, k)) << ecLevel << " " << errors;
			EXPECT_EQ(damaged, symbol.codewords) << ecLevel << " " << errors;
		}
	}
}

TEST(PDFErrorCorrectionTest, ErasuresCostOneCheckCodewordEach)
{
	// Lost codewords at known places (erasures) and errors e with 2e + f <= k - 2: two check codewords in reserve.
	struct Case {
		int ecLevel, erasures, errors;
		bool corrects;
	};
	// Level 2 has k = 8 and so a budget of 6: 4 erasures and 1 error cost 4 + 2 = 6 and pass, 3
	// and 2 cost 3 + 4 = 7 and fail. Level 4 has k = 32 and a budget of 30.
	const Case CASES[] = {
		{2, 6, 0, true}, {2, 4, 1, true}, {2, 7, 0, false}, {2, 3, 2, false},
		{4, 30, 0, true}, {4, 20, 5, true}, {4, 16, 7, true}, {4, 31, 0, false}, {4, 22, 5, false},
	};
	for (const auto& c : CASES) {
		SCOPED_TRACE(std::to_string(c.ecLevel) + ": " + std::to_string(c.erasures) + " erasures, " +
					 std::to_string(c.errors) + " errors");
		const auto symbol = MakeSymbol(TextData(), 6, c.ecLevel);
		const int k = 2 << c.ecLevel;
		const int n = static_cast<int>(symbol.codewords.size());
		auto damaged = symbol.codewords;
		std::vector<int> erasures;
		for (int i = 0; i < c.erasures; ++i) {
			const int p = (i * 5 + 1) % n;
			erasures.push_back(p);
			damaged[p] = (i * 37) % 929; // what a lost codeword reads as is unknown
		}
		for (int e = 0; e < c.errors; ++e) {
			const int p = (e * 5 + 3) % n; // not among the erasures
			damaged[p] = (damaged[p] + 200 + e) % 929;
		}
		if (2 * (c.errors + c.erasures) > k) { // beyond the plain correction
			auto plain = damaged;
			// Without the places, a lost codeword costs two check codewords like any error. Plain
			// correction may still return true by landing on a different valid word, so only
			// success together with the original content is ruled out.
			EXPECT_FALSE(CorrectCodewords(plain, k) && plain == symbol.codewords);
		}
		const bool corrected = CorrectCodewordsWithErasures(damaged, k, erasures);
		EXPECT_EQ(corrected, c.corrects);
		if (corrected) {
			EXPECT_EQ(damaged, symbol.codewords);
		}
	}

	// Nothing to correct; erasures out of range or repeated are refused.
	auto clean = MakeSymbol(TextData(), 6, 2).codewords;
	const auto original = clean;
	EXPECT_TRUE(CorrectCodewordsWithErasures(clean, 8, {1, 2}));
	EXPECT_EQ(clean, original);
	clean[1] = 5;
	// A repeated place, then the first index past the end, then a negative one. One damaged
	// codeword would otherwise be well within reach of 8 check codewords.
	EXPECT_FALSE(CorrectCodewordsWithErasures(clean, 8, {1, 1}));
	EXPECT_FALSE(CorrectCodewordsWithErasures(clean, 8, {static_cast<int>(clean.size())}));
	EXPECT_FALSE(CorrectCodewordsWithErasures(clean, 8, {-1}));
}

TEST(PDFErrorCorrectionTest, TooManyErrorsFail)
{
	const auto symbol = MakeSymbol(TextData(), 4, 2);
	auto cw = symbol.codewords;
	// Five errors at places 0, 3, 6, 9 and 12, one more than the 8 / 2 = 4 that can be corrected.
	for (int i = 0; i < 5; ++i) cw[i * 3] = (cw[i * 3] + 11 * (i + 1)) % 929;
	auto res = DecodeCodewords(cw, 8);
	EXPECT_EQ(res.error.kind(), Error::Checksum);

	// Values outside the field are not codewords.
	auto bad = symbol.codewords;
	// A single wrong codeword is correctable, so the refusal comes from the value: 928 is the
	// largest one in the field.
	bad[2] = 929;
	EXPECT_FALSE(CorrectCodewords(bad, 8));
}

TEST(PDFErrorCorrectionTest, DecodeCodewords)
{
	const auto symbol = MakeSymbol(TextData(), 4, 2);
	auto cw = symbol.codewords;
	auto res = DecodeCodewords(cw, 8);
	ASSERT_TRUE(res.isValid()) << ToString(res.error);
	EXPECT_EQ(res.content.text(TextMode::Decoded), "ABCDEFGHIJKL");
	// The percentage is check codewords over all codewords, rounded down: 8 of 30 would give 26%.
	EXPECT_EQ(res.ecLevelName, std::to_string(8 * 100 / static_cast<int>(cw.size())) + "%");

	// An unread codeword (-1) becomes 0, a value beyond 928 becomes 928; both are then corrected.
	cw = symbol.codewords;
	cw[1] = -1;
	cw[3] = 1000;
	res = DecodeCodewords(cw, 8);
	EXPECT_TRUE(res.isValid());
	// The caller's vector itself holds the corrected codewords afterwards.
	EXPECT_EQ(cw, symbol.codewords);
}

TEST(PDFErrorCorrectionTest, LengthDescriptor)
{
	// 30 codewords with 8 check codewords and a descriptor of 0: repaired to 22.
	std::vector<int> data(21, 1);
	std::vector<int> cw = {0};
	cw.insert(cw.end(), data.begin(), data.end());
	// The check codewords are computed over the descriptor 0, so the word is already consistent
	// and correction leaves it alone. The 22 comes from the separate repair, 30 - 8.
	auto ec = ErrorCorrection(cw, 8);
	cw.insert(cw.end(), ec.begin(), ec.end());
	ASSERT_EQ(cw.size(), 30u);
	auto res = DecodeWithErasures(cw, 8, {});
	EXPECT_EQ(cw[0], 22);
	EXPECT_TRUE(res.isValid());

	struct Case {
		std::vector<int> data; // before error correction is added
		int ecCount;
		Error::Kind kind;
	};
	const Case cases[] = {
		{{}, 2, Error::Format},        // nothing at all
		{{2, 1}, 1, Error::Format},    // fewer than 4 codewords
		{{9, 1, 1}, 1, Error::Format}, // descriptor beyond the array
	};
	for (const auto& c : cases) {
		auto words = c.data;
		// The empty case is passed on without check codewords. The others grow by one: {2, 1} to 3
		// codewords, {9, 1, 1} to 4, still short of the 9 its descriptor claims.
		if (!words.empty()) {
			auto check = ErrorCorrection(words, c.ecCount);
			words.insert(words.end(), check.begin(), check.end());
		}
		EXPECT_EQ(DecodeWithErasures(words, c.ecCount, {}).error.kind(), c.kind);
	}

	auto symbol = MakeSymbol(TextData(), 4, 2);
	EXPECT_EQ(DecodeWithErasures(symbol.codewords, 1024, {}).error.kind(), Error::Checksum);
	// As many erasures as check codewords are refused even though nothing is damaged. Seven pass,
	// although repeated and over the budget of 6, because the word needs no correction.
	EXPECT_EQ(DecodeWithErasures(symbol.codewords, 8, std::vector<int>(8, 0)).error.kind(), Error::Checksum);
	EXPECT_TRUE(DecodeWithErasures(symbol.codewords, 8, std::vector<int>(7, 0)).isValid());
}
