// Errors-and-erasures Reed-Solomon decoding (the QR Code reader uses it for blocks under a bright spot): what it
// corrects and where it must give up.

#include "GenericGF.h"
#include "ReedSolomonDecoder.h"
#include "ReedSolomonEncoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <vector>

using namespace Symbra;

namespace {

std::vector<int> Codeword(int dataCount, int ecCount, std::mt19937& rng)
{
	std::vector<int> message(static_cast<size_t>(dataCount + ecCount), 0);
	for (int i = 0; i < dataCount; ++i) message[static_cast<size_t>(i)] = static_cast<int>(rng() % 256);
	ReedSolomonEncoder(GenericGF::QRCodeField256()).encode(message, ecCount);
	return message;
}

} // namespace

TEST(QRErasureDecoderTest, CorrectsErrorsAndErasuresWithinCapacity)
{
	struct Case {
		int data, ec, errors, erasures, wrongErasures; // wrongErasures of the erasures hold a changed codeword
	};
	const Case CASES[] = {
		{19, 7, 0, 6, 6},  {19, 7, 1, 4, 4},   {19, 7, 2, 2, 1},     {16, 10, 0, 9, 5},
		{16, 10, 3, 3, 3}, {13, 13, 4, 4, 2},  {9, 17, 0, 16, 16},   {9, 17, 5, 6, 6},
		{43, 24, 7, 9, 9}, {15, 30, 10, 9, 4}, {100, 30, 0, 29, 29}, {19, 7, 3, 0, 0},
	};
	std::mt19937 rng(3);
	for (const auto& c : CASES) {
		SCOPED_TRACE(::testing::Message()
					 << c.data << "+" << c.ec << ": " << c.errors << " errors, " << c.erasures << " erasures");
		for (int round = 0; round < 20; ++round) {
			const auto original = Codeword(c.data, c.ec, rng);
			std::vector<int> order(original.size());
			std::iota(order.begin(), order.end(), 0);
			std::shuffle(order.begin(), order.end(), rng);
			auto received = original;
			std::vector<int> erasures(order.begin(), order.begin() + c.erasures);
			for (int i = 0; i < c.wrongErasures; ++i)
				received[static_cast<size_t>(erasures[static_cast<size_t>(i)])] ^= 1 + static_cast<int>(rng() % 255);
			for (int i = 0; i < c.errors; ++i)
				received[static_cast<size_t>(order[static_cast<size_t>(c.erasures + i)])] ^=
					1 + static_cast<int>(rng() % 255);
			ASSERT_TRUE(ReedSolomonDecodeWithErasures(GenericGF::QRCodeField256(), received, c.ec, erasures));
			ASSERT_EQ(received, original);
		}
	}
}

TEST(QRErasureDecoderTest, RefusesWhatItCannotCorrect)
{
	std::mt19937 rng(4);
	const auto original = Codeword(19, 7, rng);
	const auto field = &GenericGF::QRCodeField256();

	// As many erasures as check codewords: no reserve left.
	auto m = original;
	EXPECT_FALSE(ReedSolomonDecodeWithErasures(*field, m, 7, {0, 1, 2, 3, 4, 5, 6}));
	// Erasures outside the block, repeated, or a negative count of check codewords.
	m = original;
	m[0] ^= 5;
	EXPECT_FALSE(ReedSolomonDecodeWithErasures(*field, m, 7, {26}));
	EXPECT_FALSE(ReedSolomonDecodeWithErasures(*field, m, 7, {-1}));
	EXPECT_FALSE(ReedSolomonDecodeWithErasures(*field, m, 7, {0, 0}));
	EXPECT_FALSE(ReedSolomonDecodeWithErasures(*field, m, -1, {0}));
	// A value that is no field element.
	m = original;
	m[3] = 256;
	EXPECT_FALSE(ReedSolomonDecodeWithErasures(*field, m, 7, {3}));

	// Far too many errors at random places with a few erasures: never reported as corrected into another codeword
	// that the capacity would not allow. Counted over many rounds, miscorrections stay rare.
	int accepted = 0;
	for (int round = 0; round < 500; ++round) {
		auto received = Codeword(19, 7, rng);
		const auto sent = received;
		for (int i = 0; i < 12; ++i) received[rng() % received.size()] ^= 1 + static_cast<int>(rng() % 255);
		if (ReedSolomonDecodeWithErasures(*field, received, 7, {1, 2}) && received != sent) ++accepted;
	}
	EXPECT_LT(accepted, 10);
}

TEST(QRErasureDecoderTest, ReserveBoundsErrorsAndErasuresTogether)
{
	// With r check codewords in reserve, e errors and f erasures are corrected only while 2e + f <= R - r: an
	// error corrected beyond the erasures uses two of the spare check codewords.
	std::mt19937 rng(6);
	const auto field = &GenericGF::QRCodeField256();
	struct Case {
		int errors, erasures, reserve;
		bool corrects;
	};
	const Case CASES[] = {
		{0, 7, 3, true}, {1, 5, 3, true}, {1, 7, 3, false}, {0, 8, 3, false},
		{1, 7, 1, true}, {0, 9, 1, true}, {2, 6, 3, false}, {2, 5, 1, true}, {1, 8, 1, false},
	};
	for (const auto& c : CASES) {
		SCOPED_TRACE(::testing::Message() << c.errors << " errors, " << c.erasures << " erasures, reserve "
										  << c.reserve);
		const auto original = Codeword(16, 10, rng);
		auto received = original;
		std::vector<int> erasures;
		for (int i = 0; i < c.erasures; ++i) {
			erasures.push_back(2 * i);
			received[static_cast<size_t>(2 * i)] ^= 0x5a;
		}
		for (int i = 0; i < c.errors; ++i) received[static_cast<size_t>(2 * i + 1)] ^= 0x33;
		const bool corrected = ReedSolomonDecodeWithErasures(*field, received, 10, erasures, c.reserve);
		EXPECT_EQ(corrected, c.corrects);
		if (corrected) {
			EXPECT_EQ(received, original);
		}
	}
}
