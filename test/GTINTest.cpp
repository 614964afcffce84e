/*
 * Checks the arithmetic and lookups on retail product numbers: check digits, the country behind a
 * prefix, and the meaning of two-digit and five-digit add-ons. A scanned text may hold a number, a
 * space and an add-on; EanAddOn cuts out the last part, which is the form that Price and IssueNr
 * take. These lookups answer unsuitable input with an empty string.
 */
#include "GTIN.h"

#include "Barcode.h"

#include <gtest/gtest.h>

using namespace Symbra;
using namespace Symbra::GTIN;

TEST(GTINTest, CheckDigit)
{
	// Weights 3 and 1 alternate from the right, so one rule serves numbers of different lengths.
	// For 400638133393 the weighted sum is 89, and 1 brings it up to 90.
	EXPECT_EQ(ComputeCheckDigit(std::string("400638133393")), '1');
	// Passing true leaves out the last digit, which is the check digit already present. Counted
	// in, it would shift the weights and the result would be 4.
	EXPECT_EQ(ComputeCheckDigit(std::string("4006381333931"), true), '1');
	EXPECT_TRUE(IsCheckDigitValid(std::string("4006381333931")));
	EXPECT_FALSE(IsCheckDigitValid(std::string("4006381333932")));
	EXPECT_TRUE(IsCheckDigitValid(std::string("96385074")));       // EAN-8
	EXPECT_TRUE(IsCheckDigitValid(std::string("036000291452")));   // UPC-A
	EXPECT_TRUE(IsCheckDigitValid(std::string("00012345600012"))); // GTIN-14
	EXPECT_EQ(ComputeCheckDigit(std::string("0")), '0');
	// With no digits the sum is 0 and the computed digit is '0', but an empty number is still not
	// valid.
	EXPECT_EQ(ComputeCheckDigit(std::string("")), '0');
	EXPECT_FALSE(IsCheckDigitValid(std::string("")));
	EXPECT_EQ(ComputeCheckDigit(std::wstring(L"400638133393")), L'1');
	EXPECT_TRUE(IsCheckDigitValid(std::wstring(L"4006381333931")));
}

TEST(GTINTest, Country)
{
	struct Case {
		const char* gtin;
		BarcodeFormat format;
		const char* country;
	};
	// The format matters for 8 digits, which may be EAN-8 or UPC-E. Check digits are not verified
	// by the lookup: 3800000000009 would have to end in 3, yet it gives BG.
	const Case cases[] = {
		{"4006381333931", BarcodeFormat::None, "DE"},
		{"4006381333931 12345", BarcodeFormat::None, "DE"}, // add-on ignored
		{"036000291452", BarcodeFormat::None, "US"},        // UPC-A: leading 0 implied
		{"96385074", BarcodeFormat::EAN8, ""},              // prefix 963 is in no range
		{"50123452", BarcodeFormat::EAN8, "GB"},
		{"04812345", BarcodeFormat::EAN8, ""}, // EAN-8 below 100: restricted
		{"01234565", BarcodeFormat::UPCE, "US"},
		{"14006381333938", BarcodeFormat::None, "DE"}, // GTIN-14: indicator digit skipped
		{"0000000123457", BarcodeFormat::None, ""},    // restricted distribution
		{"0000100000006", BarcodeFormat::None, "US"},  // first 5 digits 1-9
		{"0009000000009", BarcodeFormat::None, "US"},  // first 4 digits 1-9
		{"3800000000009", BarcodeFormat::None, "BG"},  // single prefix
		{"3810000000008", BarcodeFormat::None, ""},    // gap between ranges
		{"9580000000001", BarcodeFormat::None, "MO"},  // last entry
		{"9590000000000", BarcodeFormat::None, ""},    // beyond the table
		{"0190000000002", BarcodeFormat::None, "US"},  // range end inclusive
		{"0200000000003", BarcodeFormat::None, ""},    // 020-029: store internal
		{"400638133393", BarcodeFormat::None, ""},     // 12 digits read as UPC-A: prefix 040 is in no range
		{"400638133", BarcodeFormat::None, ""},        // unknown length
		{"", BarcodeFormat::None, ""},
		{"40063813339A1", BarcodeFormat::None, ""}, // not digits
		{"ABCDEFGHIJKLM", BarcodeFormat::None, ""},
	};
	for (const auto& c : cases) EXPECT_EQ(LookupCountryIdentifier(c.gtin, c.format), c.country) << c.gtin;
}

TEST(GTINTest, AddOnMeaning)
{
	// The first digit picks the currency and the other four are hundredths: 52495 splits into 5
	// for USD and 2495 for 24.95. A first digit of 2 or 9 gives the amount alone. 90000, 99990 and
	// 99991 are exceptions that must win over this rule, by which 99990 would read 99.90.
	EXPECT_EQ(Price("52495"), "USD $24.95");
	// The literal is split because a hex escape takes in the hex digits that follow it, here the 0
	// of the amount.
	EXPECT_EQ(Price("00000"), "GBP \xC2\xA3"
							  "0.00");
	EXPECT_EQ(Price("10199"), "GBP \xC2\xA3"
							  "1.99");
	EXPECT_EQ(Price("31000"), "AUD $10.00");
	EXPECT_EQ(Price("40001"), "NZD $0.01");
	EXPECT_EQ(Price("69999"), "CAD $99.99");
	EXPECT_EQ(Price("21234"), "12.34");
	EXPECT_EQ(Price("90000"), "");
	EXPECT_EQ(Price("99991"), "0.00");
	EXPECT_EQ(Price("99990"), "Used");
	EXPECT_EQ(Price("91234"), "12.34");
	EXPECT_EQ(Price("5249"), "");
	EXPECT_EQ(Price("5249A"), "");
	EXPECT_EQ(Price("     "), "");

	// Exactly two digits are required. A leading zero is dropped, but 00 keeps one so that the
	// number is not empty.
	EXPECT_EQ(IssueNr("05"), "5");
	EXPECT_EQ(IssueNr("00"), "0");
	EXPECT_EQ(IssueNr("52"), "52");
	EXPECT_EQ(IssueNr("052"), "");
	EXPECT_EQ(IssueNr("5"), "");
	EXPECT_EQ(IssueNr("A5"), "");
}

// The format decides as well as the text: AB 12 has the shape of a number with an add-on, but as
// Code128 it gives nothing.
TEST(GTINTest, EanAddOnOfResult)
{
	const SymbologyIdentifier si = {'E', '3'};
	EXPECT_EQ(EanAddOn(Result("4006381333931 12345", 0, 0, 10, BarcodeFormat::EAN13, si)), "12345");
	EXPECT_EQ(EanAddOn(Result("96385074 07", 0, 0, 10, BarcodeFormat::EAN8, si)), "07");
	EXPECT_EQ(EanAddOn(Result("036000291452 07", 0, 0, 10, BarcodeFormat::UPCA, si)), "07");
	EXPECT_EQ(EanAddOn(Result("01234565 52495", 0, 0, 10, BarcodeFormat::UPCE, si)), "52495");
	EXPECT_EQ(EanAddOn(Result("4006381333931", 0, 0, 10, BarcodeFormat::EAN13, si)), "");
	EXPECT_EQ(EanAddOn(Result("AB 12", 0, 0, 10, BarcodeFormat::Code128, {'C', '0'})), ""); // other format
	EXPECT_EQ(EanAddOn(Result()), "");
}
