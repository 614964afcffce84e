#include "ReedSolomonDecoder.h"

#include "GenericGF.h"
#include "GenericGFPoly.h"
#include "ReedSolomonEncoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <thread>
#include <vector>

using namespace Symbra;

namespace {

struct CodeCase {
	const char* name;
	const GenericGF& (*get)();
	int length; // codewords per block
	int R;      // check codewords
};

// One block per field, from full length (fieldSize - 1) down to strongly shortened.
const CodeCase CODES[] = {
	{"AztecData12", &GenericGF::AztecData12, 300, 24},
	{"AztecData10", &GenericGF::AztecData10, 200, 20},
	{"AztecData8", &GenericGF::AztecData8, 255, 32},
	{"AztecData6", &GenericGF::AztecData6, 63, 16},
	{"AztecParam", &GenericGF::AztecParam, 15, 6},
	{"QRCodeField256", &GenericGF::QRCodeField256, 26, 10},
	{"DataMatrixField256", &GenericGF::DataMatrixField256, 218, 62},
	{"MaxiCodeField64", &GenericGF::MaxiCodeField64, 40, 20},
};

std::vector<int> RandomCodeword(std::mt19937& rng, const GenericGF& f, int length, int R)
{
	std::uniform_int_distribution<int> elem(0, f.fieldSize() - 1);
	std::vector<int> message(length);
	for (int& v : message) v = elem(rng);
	ReedSolomonEncoder(f).encode(message, R);
	return message;
}

bool IsCodeword(const GenericGF& f, const std::vector<int>& message, int R)
{
	std::vector<int> copy = message;
	ReedSolomonEncoder(f).encode(copy, R);
	return copy == message;
}

// Adds a nonzero value at `count` distinct random positions.
void Corrupt(std::mt19937& rng, const GenericGF& f, std::vector<int>& message, int count)
{
	std::vector<int> positions(message.size());
	std::iota(positions.begin(), positions.end(), 0);
	std::shuffle(positions.begin(), positions.end(), rng);
	std::uniform_int_distribution<int> nonzero(1, f.fieldSize() - 1);
	for (int i = 0; i < count; ++i) message[positions[i]] ^= nonzero(rng);
}

int Distance(const std::vector<int>& a, const std::vector<int>& b)
{
	int d = 0;
	for (size_t i = 0; i < a.size(); ++i) d += a[i] != b[i];
	return d;
}

} // namespace

TEST(ReedSolomonDecoderTest, CorrectsUpToHalfTheCheckCodewords)
{
	std::mt19937 rng(2024);
	for (const auto& cc : CODES) {
		SCOPED_TRACE(cc.name);
		const GenericGF& f = cc.get();
		for (int errors = 0; errors <= cc.R / 2; ++errors) {
			for (int trial = 0; trial < 4; ++trial) {
				auto original = RandomCodeword(rng, f, cc.length, cc.R);
				auto received = original;
				Corrupt(rng, f, received, errors);
				ASSERT_TRUE(ReedSolomonDecode(f, received, cc.R)) << errors << " errors";
				ASSERT_EQ(received, original) << errors << " errors";
			}
		}
	}
}

TEST(ReedSolomonDecoderTest, TooManyErrorsNeverYieldGarbage)
{
	// Beyond R/2 errors the decoder must either fail or land on some other valid codeword within
	// R/2 of what it received; it must never report success for a block that is not a codeword.
	std::mt19937 rng(7);
	for (const auto& cc : CODES) {
		SCOPED_TRACE(cc.name);
		const GenericGF& f = cc.get();
		int t = cc.R / 2, failures = 0, miscorrections = 0;
		for (int errors = t + 1; errors <= std::min(cc.R, cc.length); ++errors) {
			for (int trial = 0; trial < 6; ++trial) {
				auto original = RandomCodeword(rng, f, cc.length, cc.R);
				auto received = original;
				Corrupt(rng, f, received, errors);
				auto corrected = received;
				if (!ReedSolomonDecode(f, corrected, cc.R)) {
					++failures;
					continue;
				}
				++miscorrections;
				ASSERT_TRUE(IsCodeword(f, corrected, cc.R)) << errors << " errors reported as corrected";
				ASSERT_LE(Distance(corrected, received), t);
				ASSERT_NE(corrected, original);
			}
		}
		EXPECT_GT(failures, miscorrections);
	}
}

TEST(ReedSolomonDecoderTest, QRBlockWithTenCheckCodewords)
{
	const GenericGF& f = GenericGF::QRCodeField256();
	const std::vector<int> original = {0x10, 0x20, 0x0C, 0x56, 0x61, 0x80, 0xEC, 0x11, 0xEC, 0x11, 0xEC, 0x11, 0xEC,
									   0x11, 0xEC, 0x11, 0xA5, 0x24, 0xD4, 0xC1, 0xED, 0x36, 0xC7, 0x87, 0x2C, 0x55};
	// Five errors, spread over data and check codewords, including both ends.
	auto received = original;
	for (int pos : {0, 7, 15, 16, 25}) received[pos] ^= 0xFF;
	EXPECT_TRUE(ReedSolomonDecode(f, received, 10));
	EXPECT_EQ(received, original);

	// Six errors: not correctable (this pattern is detected as such).
	received = original;
	for (int pos : {0, 3, 7, 15, 16, 25}) received[pos] ^= 0x5A;
	auto corrected = received;
	if (ReedSolomonDecode(f, corrected, 10)) {
		EXPECT_TRUE(IsCodeword(f, corrected, 10));
		EXPECT_NE(corrected, original);
	}
}

TEST(ReedSolomonDecoderTest, ConsistentBlockIsLeftUntouched)
{
	const GenericGF& f = GenericGF::DataMatrixField256();
	std::vector<int> zeros(20, 0);
	EXPECT_TRUE(ReedSolomonDecode(f, zeros, 8));
	EXPECT_EQ(zeros, std::vector<int>(20, 0));

	std::mt19937 rng(5);
	auto codeword = RandomCodeword(rng, f, 20, 8);
	auto copy = codeword;
	EXPECT_TRUE(ReedSolomonDecode(f, copy, 8));
	EXPECT_EQ(copy, codeword);

	// Without check codewords every block is consistent.
	EXPECT_TRUE(ReedSolomonDecode(f, copy, 0));
}

TEST(ReedSolomonDecoderTest, LocatorOfDegreeZeroFails)
{
	// r(x) = (x - a^(b+5))...(x - a^(b+9)) has syndromes S_5..S_9 = 0 and S_0..S_4 != 0, so the
	// syndrome polynomial has degree < R/2 and the Euclidean step leaves the constant locator 1.
	const GenericGF& f = GenericGF::QRCodeField256();
	GenericGFPoly r(f, {1});
	for (int i = 5; i < 10; ++i) r.multiply(GenericGFPoly(f, {1, f.power(i + f.rootBase())}));
	std::vector<int> message(30, 0);
	const auto& c = r.coefficients();
	std::copy(c.begin(), c.end(), message.end() - c.size());
	auto copy = message;
	EXPECT_FALSE(ReedSolomonDecode(f, copy, 10));
}

TEST(ReedSolomonDecoderTest, ErrorBeforeTheStartOfAShortenedBlockFails)
{
	// A 30-codeword codeword whose only nonzero data codeword sits at position 5; dropping its first
	// 10 codewords leaves a 20-codeword block that looks like a single error at position -5.
	for (const GenericGF* f : {&GenericGF::QRCodeField256(), &GenericGF::AztecData10()}) {
		std::vector<int> full(30, 0);
		full[5] = 0x2B;
		ReedSolomonEncoder(*f).encode(full, 10);
		std::vector<int> shortened(full.begin() + 10, full.end());
		EXPECT_FALSE(ReedSolomonDecode(*f, shortened, 10));
	}
}

TEST(ReedSolomonDecoderTest, SingleCheckCodewordDetectsButDoesNotCorrect)
{
	for (const GenericGF* f : {&GenericGF::QRCodeField256(), &GenericGF::AztecParam()}) {
		std::vector<int> message = {1, 2, 3, 4, 0};
		ReedSolomonEncoder(*f).encode(message, 1);
		auto copy = message;
		EXPECT_TRUE(ReedSolomonDecode(*f, copy, 1));
		copy[2] ^= 1;
		EXPECT_FALSE(ReedSolomonDecode(*f, copy, 1));
	}
}

TEST(ReedSolomonDecoderTest, CodewordsOutsideTheFieldAreRejected)
{
	const GenericGF& f = GenericGF::AztecParam();
	std::vector<int> message = {1, 2, 3, 4, 5, 0, 0, 0, 0};
	ReedSolomonEncoder(f).encode(message, 4);
	for (int bad : {16, -1, 4096}) {
		auto copy = message;
		copy[1] = bad;
		EXPECT_FALSE(ReedSolomonDecode(f, copy, 4)) << bad;
	}
}

TEST(ReedSolomonDecoderTest, BlocksLongerThanTheFieldAreNotMiscorrected)
{
	// With more codewords than nonzero field elements, positions i and i + fieldSize - 1 cannot be told
	// apart, so an error cannot be located.
	const GenericGF& f = GenericGF::AztecParam();
	std::mt19937 rng(11);
	for (int length : {16, 20, 40}) {
		auto original = RandomCodeword(rng, f, length, 4);
		auto copy = original;
		EXPECT_TRUE(ReedSolomonDecode(f, copy, 4));
		EXPECT_EQ(copy, original);
		for (int pos : {0, length - 16, length - 1}) {
			copy = original;
			copy[pos] ^= 5;
			auto corrected = copy;
			bool ok = ReedSolomonDecode(f, corrected, 4);
			EXPECT_TRUE(!ok || corrected == original) << "length " << length << " pos " << pos;
		}
	}
}

TEST(ReedSolomonDecoderTest, ConcurrentDecodesDoNotInterfere)
{
	auto worker = [](const CodeCase& cc, unsigned seed, bool* ok) {
		std::mt19937 rng(seed);
		const GenericGF& f = cc.get();
		*ok = true;
		for (int i = 0; i < 40 && *ok; ++i) {
			auto original = RandomCodeword(rng, f, cc.length, cc.R);
			auto received = original;
			Corrupt(rng, f, received, i % (cc.R / 2 + 1));
			*ok = ReedSolomonDecode(f, received, cc.R) && received == original;
		}
	};
	bool results[4] = {};
	std::vector<std::thread> threads;
	for (int i = 0; i < 4; ++i) threads.emplace_back(worker, CODES[i * 2 + 1], 100 + i, &results[i]);
	for (auto& t : threads) t.join();
	for (bool r : results) EXPECT_TRUE(r);
}
