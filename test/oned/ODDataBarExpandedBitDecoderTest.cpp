#include "oned/ODDataBarExpandedBitDecoder.h"

#include "BitArray.h"

#include <gtest/gtest.h>

#include <string>

using namespace Symbra;
using Symbra::OneD::DataBar::DecodeExpandedBits;

namespace {

// Bits from a string of '0' and '1'; other characters only separate fields for legibility.
BitArray Bits(const std::string& s)
{
	BitArray bits;
	for (char c : s)
		if (c == '0' || c == '1') bits.appendBit(c == '1');
	return bits;
}

std::string B(int value, int n)
{
	std::string s;
	for (int i = n - 1; i >= 0; --i) s.push_back((value >> i) & 1 ? '1' : '0');
	return s;
}

// The four 10-bit groups of the 12 digits 123456789012.
const std::string GTIN_GROUPS = B(123, 10) + B(456, 10) + B(789, 10) + B(12, 10);
const std::string GTIN = "01"
						 "9123456789012"
						 "1"; // with the GS1 check digit

} // namespace

TEST(ODDataBarExpandedBitDecoderTest, Methods)
{
	const std::string GS = "\x1D";
	struct Case {
		std::string bits, text;
	} const CASES[] = {
		// 1: GTIN with its first digit, then the general field (here numeric: "10" and "12")
		{"0 1 00 " + B(9, 4) + GTIN_GROUPS + B(1 * 11 + 0 + 8, 7) + B(1 * 11 + 2 + 8, 7), GTIN + "1012"},
		// 00: general field only
		{"0 00 00 " + B(1 * 11 + 0 + 8, 7) + B(1 * 11 + 2 + 8, 7), "1012"},
		// 0100: net weight in kg
		{"0 0100 " + GTIN_GROUPS + B(1234, 15), GTIN + "3103001234"},
		// 0101: weight in pounds; from 10000 on one more decimal place
		{"0 0101 " + GTIN_GROUPS + B(9999, 15), GTIN + "3202009999"},
		{"0 0101 " + GTIN_GROUPS + B(10000, 15), GTIN + "3203000000"},
		// 01100 / 01101: price, with currency
		{"0 01100 00 " + GTIN_GROUPS + B(2, 2) + B(1 * 11 + 2 + 8, 7), GTIN + "3922"
																			  "12"},
		{"0 01101 00 " + GTIN_GROUPS + B(1, 2) + B(978, 10) + B(1 * 11 + 2 + 8, 7), GTIN + "3931978"
																						   "12"},
		// 0111000 ... 0111111: weight and date, date 38400 = none
		{"0 0111000 " + GTIN_GROUPS + B(123456, 20) + B(38400, 16), GTIN + "3101"
																		   "023456"},
		{"0 0111000 " + GTIN_GROUPS + B(1234, 20) + B(24 * 384 + 5 * 32 + 15, 16), GTIN + "3100"
																						  "001234"
																						  "11"
																						  "240615"},
		{"0 0111111 " + GTIN_GROUPS + B(1234, 20) + B(24 * 384 + 5 * 32 + 15, 16), GTIN + "3200"
																						  "001234"
																						  "17"
																						  "240615"},
		// general field: a group separator between fields, a trailing one is dropped
		{"0 00 00 " + B(1 * 11 + 0 + 8, 7) + B(1 * 11 + 10 + 8, 7) + B(2 * 11 + 1 + 8, 7) + B(10 * 11 + 0 + 8, 7),
		 "101" + GS + "21" + GS + "0"},
		{"0 00 00 " + B(1 * 11 + 0 + 8, 7) + B(1 * 11 + 10 + 8, 7), "101"},
		// a single digit of 4 bits at the end, and 3 bits of padding
		{"0 00 00 " + B(1 * 11 + 0 + 8, 7) + B(5 + 1, 4), "105"},
		{"0 00 00 " + B(1 * 11 + 0 + 8, 7) + "001", "10"},
		// alphanumeric: latch 0000, letters, digits, punctuation, back to numeric with 000
		{"0 00 00 " + B(2 * 11 + 1 + 8, 7) + "0000" + B(32, 6) + B(57, 6) + B(5 + 7, 5) + B(62, 6) + "000" +
			 B(3 * 11 + 4 + 8, 7),
		 "21AZ7/34"},
		// alphanumeric group separator, then numeric again
		{"0 00 00 " + B(2 * 11 + 1 + 8, 7) + "0000" + B(33, 6) + B(15, 5) + B(3 * 11 + 4 + 8, 7), "21B" + GS + "34"},
		// ISO/IEC 646: latch 00100 from alphanumeric, lower case and punctuation, padding at the end
		{"0 00 00 " + B(2 * 11 + 1 + 8, 7) + "0000" + "00100" + B(97 - 7, 7) + B(122 - 7, 7) + B(65 - 1, 7) +
			 B(232, 8) + B(252, 8) + "0010",
		 "21azA! "},
	};
	for (const auto& c : CASES) EXPECT_EQ(DecodeExpandedBits(Bits(c.bits)), c.text) << c.bits;
}

TEST(ODDataBarExpandedBitDecoderTest, InvalidAndTruncated)
{
	const std::string CASES[] = {
		"0 00 00 " + B(2 * 11 + 1 + 8, 7) + "0000" + B(63, 6) + "0000",   // alphanumeric 63
		"0 00 00 " + B(2 * 11 + 1 + 8, 7) + "0000" + "00100" + B(253, 8), // ISO/IEC 646 beyond 252
		"0 00 00 " + B(12, 4),                                            // final digit value 11
		"0 0100 " + B(1000, 10) + B(0, 30) + B(0, 15),                    // GTIN group of 1000
		"0 01101 00 " + GTIN_GROUPS + B(1, 2) + B(1000, 10) + B(20, 7),   // currency of 1000
		"0 0111000 " + GTIN_GROUPS + B(0, 20) + B(38401, 16),             // date beyond 38400
		"0 01100 00 " + GTIN_GROUPS + B(2, 2),                            // price without general field
		"0 0100 " + GTIN_GROUPS + B(1, 10),                               // ends inside the weight
		"0 0111000 " + B(0, 10),                                          // ends inside the GTIN
		"0 1",                                                            // ends after the method
		"",
		"0 0110111", // unknown method
	};
	for (const auto& bits : CASES) EXPECT_EQ(DecodeExpandedBits(Bits(bits)), "") << bits;
}
