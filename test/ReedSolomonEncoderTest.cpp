#include "ReedSolomonEncoder.h"

#include "GenericGF.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace Symbra;

TEST(ReedSolomonEncoderTest, QRCodeVersion1MExample)
{
	// "01234567" as version 1-M: 16 data codewords and 10 check codewords.
	std::vector<int> message = {0x10, 0x20, 0x0C, 0x56, 0x61, 0x80, 0xEC, 0x11, 0xEC, 0x11, 0xEC, 0x11, 0xEC,
								0x11, 0xEC, 0x11, 0,    0,    0,    0,    0,    0,    0,    0,    0,    0};
	ReedSolomonEncoder(GenericGF::QRCodeField256()).encode(message, 10);
	std::vector<int> ec(message.begin() + 16, message.end());
	EXPECT_EQ(ec, (std::vector<int>{0xA5, 0x24, 0xD4, 0xC1, 0xED, 0x36, 0xC7, 0x87, 0x2C, 0x55}));
	EXPECT_EQ(message[0], 0x10); // data untouched
	EXPECT_EQ(message[15], 0x11);
}

TEST(ReedSolomonEncoderTest, DataMatrix10x10Example)
{
	// "123456" in a 10x10 Data Matrix symbol: 3 data codewords, 5 check codewords.
	std::vector<int> message = {142, 164, 186, 9, 9, 9, 9, 9};
	ReedSolomonEncoder(GenericGF::DataMatrixField256()).encode(message, 5);
	EXPECT_EQ(message, (std::vector<int>{142, 164, 186, 114, 25, 5, 88, 102}));
}

TEST(ReedSolomonEncoderTest, AztecData12Example)
{
	// Check codewords computed with an independent script.
	std::vector<int> message = {2652, 1235, 3234, 395, 593, 771, 2995, 475, 1758, 307, 704, 3552};
	message.resize(20);
	ReedSolomonEncoder(GenericGF::AztecData12()).encode(message, 8);
	EXPECT_EQ(std::vector<int>(message.begin() + 12, message.end()),
			  (std::vector<int>{2345, 2900, 2002, 16, 3575, 2062, 903, 385}));
}

TEST(ReedSolomonEncoderTest, GeneratorsHaveTheExpectedRoots)
{
	for (const GenericGF* f : {&GenericGF::QRCodeField256(), &GenericGF::DataMatrixField256(), &GenericGF::AztecParam(),
							   &GenericGF::AztecData12()}) {
		ReedSolomonEncoder encoder(*f);
		const auto& g0 = encoder.buildGenerator(0);
		EXPECT_EQ(g0.degree(), 0);
		EXPECT_EQ(g0.constant(), 1);

		for (int d : {1, 7, 12, 3}) {
			const auto& g = encoder.buildGenerator(d);
			ASSERT_EQ(g.degree(), d);
			EXPECT_EQ(g.coefficient(d), 1); // monic
			for (int i = 0; i < d; ++i) EXPECT_EQ(g.evaluateAt(f->power(i + f->rootBase())), 0) << "root " << i;
			EXPECT_NE(g.evaluateAt(f->power(d + f->rootBase())), 0);
			EXPECT_NE(g.evaluateAt(f->power(f->rootBase() + f->fieldSize() - 2)), 0);
		}
		// Cached: the same object on every call.
		EXPECT_EQ(&encoder.buildGenerator(7), &encoder.buildGenerator(7));
	}

	// The degree-7 QR generator, as exponents of alpha: x^7 + a^87 x^6 + a^229 x^5 + a^146 x^4 + a^149 x^3 +
	// a^238 x^2 + a^102 x + a^21.
	const GenericGF& qr = GenericGF::QRCodeField256();
	ReedSolomonEncoder encoder(qr);
	std::vector<int> exponents;
	for (int c : encoder.buildGenerator(7).coefficients()) exponents.push_back(qr.log(c));
	EXPECT_EQ(exponents, (std::vector<int>{0, 87, 229, 146, 149, 238, 102, 21}));
}

TEST(ReedSolomonEncoderTest, CheckSequenceWithLeadingZerosIsRightAligned)
{
	// All-zero data has the all-zero remainder; stale entries must be cleared.
	std::vector<int> message = {0, 0, 0, 7, 7, 7};
	ReedSolomonEncoder(GenericGF::QRCodeField256()).encode(message, 3);
	EXPECT_EQ(message, (std::vector<int>{0, 0, 0, 0, 0, 0}));

	// Data equal to a multiple of the generator (shifted) has a remainder of lower degree.
	ReedSolomonEncoder encoder(GenericGF::QRCodeField256());
	std::vector<int> data(encoder.buildGenerator(2).coefficients().begin(),
						  encoder.buildGenerator(2).coefficients().end());
	// data(x) * x^2 mod g(x) with data = g: 0.
	data.resize(5);
	encoder.encode(data, 2);
	EXPECT_EQ(data[3], 0);
	EXPECT_EQ(data[4], 0);
}

TEST(ReedSolomonEncoderTest, RejectsImpossibleCheckCounts)
{
	ReedSolomonEncoder encoder(GenericGF::AztecData6());
	for (int R : {0, 4, 5, -1}) {
		std::vector<int> message = {1, 2, 3, 4};
		try {
			encoder.encode(message, R);
			FAIL() << "R = " << R << " did not throw";
		} catch (const std::invalid_argument& e) {
			EXPECT_EQ(std::string(e.what()), "Invalid number of error correction code words");
		}
		EXPECT_EQ(message, (std::vector<int>{1, 2, 3, 4}));
	}
	std::vector<int> message = {1, 2, 3, 4};
	EXPECT_NO_THROW(encoder.encode(message, 3));
}
