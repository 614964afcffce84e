/*
 * Derives the country, issue number and price that the digits of a retail barcode stand for. The
 * country lookup reduces a number of 8, 12, 13 or 14 digits to the leading digits of its 13-digit
 * form and searches a sorted range table with them. For add-ons, EanAddOn cuts the text behind the
 * space out of a result, and that string is what IssueNr and Price take. No state is kept, and a
 * number of the wrong length or with non-digits gives an empty string.
 */
#include "GTIN.h"

#include "Barcode.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string_view>

namespace Symbra::GTIN {

namespace {

// GS1 prefixes of the member organisations, sorted by range.
constexpr CountryId COUNTRIES[] = {
	{1, 19, "US"},    {30, 39, "US"},   {60, 99, "US"},   {100, 139, "US"}, {300, 379, "FR"}, {380, 380, "BG"},
	{383, 383, "SI"}, {385, 385, "HR"}, {387, 387, "BA"}, {389, 389, "ME"}, {400, 440, "DE"}, {450, 459, "JP"},
	{460, 469, "RU"}, {470, 470, "KG"}, {471, 471, "TW"}, {474, 474, "EE"}, {475, 475, "LV"}, {476, 476, "AZ"},
	{477, 477, "LT"}, {478, 478, "UZ"}, {479, 479, "LK"}, {480, 480, "PH"}, {481, 481, "BY"}, {482, 482, "UA"},
	{483, 483, "TM"}, {484, 484, "MD"}, {485, 485, "AM"}, {486, 486, "GE"}, {487, 487, "KZ"}, {488, 488, "TJ"},
	{489, 489, "HK"}, {490, 499, "JP"}, {500, 509, "GB"}, {520, 521, "GR"}, {528, 528, "LB"}, {529, 529, "CY"},
	{530, 530, "AL"}, {531, 531, "MK"}, {535, 535, "MT"}, {539, 539, "IE"}, {540, 549, "BE"}, {560, 560, "PT"},
	{569, 569, "IS"}, {570, 579, "DK"}, {590, 590, "PL"}, {594, 594, "RO"}, {599, 599, "HU"}, {600, 601, "ZA"},
	{603, 603, "GH"}, {604, 604, "SN"}, {608, 608, "BH"}, {609, 609, "MU"}, {611, 611, "MA"}, {613, 613, "DZ"},
	{615, 615, "NG"}, {616, 616, "KE"}, {617, 617, "CM"}, {618, 618, "CI"}, {619, 619, "TN"}, {620, 620, "TZ"},
	{621, 621, "SY"}, {622, 622, "EG"}, {623, 623, "BN"}, {624, 624, "LY"}, {625, 625, "JO"}, {626, 626, "IR"},
	{627, 627, "KW"}, {628, 628, "SA"}, {629, 629, "AE"}, {630, 630, "QA"}, {631, 631, "NA"}, {640, 649, "FI"},
	{690, 699, "CN"}, {700, 709, "NO"}, {729, 729, "IL"}, {730, 739, "SE"}, {740, 740, "GT"}, {741, 741, "SV"},
	{742, 742, "HN"}, {743, 743, "NI"}, {744, 744, "CR"}, {745, 745, "PA"}, {746, 746, "DO"}, {750, 750, "MX"},
	{754, 755, "CA"}, {759, 759, "VE"}, {760, 769, "CH"}, {770, 771, "CO"}, {773, 773, "UY"}, {775, 775, "PE"},
	{777, 777, "BO"}, {778, 779, "AR"}, {780, 780, "CL"}, {784, 784, "PY"}, {786, 786, "EC"}, {789, 790, "BR"},
	{800, 839, "IT"}, {840, 849, "ES"}, {850, 850, "CU"}, {858, 858, "SK"}, {859, 859, "CZ"}, {860, 860, "RS"},
	{865, 865, "MN"}, {867, 867, "KP"}, {868, 869, "TR"}, {870, 879, "NL"}, {880, 880, "KR"}, {883, 883, "MM"},
	{884, 884, "KH"}, {885, 885, "TH"}, {888, 888, "SG"}, {890, 890, "IN"}, {893, 893, "VN"}, {896, 896, "PK"},
	{899, 899, "ID"}, {900, 919, "AT"}, {930, 939, "AU"}, {940, 949, "NZ"}, {955, 955, "MY"}, {958, 958, "MO"},
};

bool IsDigits(std::string_view s)
{
	// The empty view needs its own test because all_of is true for an empty range.
	return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Value of a string of digits (at most 9, so it fits an int).
int ToInt(std::string_view s)
{
	// Nothing is checked here: the callers run IsDigits first, and the longest piece they pass is
	// a 7-digit prefix.
	int v = 0;
	for (char c : s) v = v * 10 + (c - '0');
	return v;
}

} // namespace

std::string LookupCountryIdentifier(const std::string& gtin, BarcodeFormat format)
{
	const auto space = gtin.find(' ');
	const int size = static_cast<int>(space == std::string::npos ? gtin.size() : space);
	if (size != 8 && size != 12 && size != 13 && size != 14) return {};
	if (!IsDigits(std::string_view(gtin).substr(0, size))) return {};

	const bool isEan8 = size == 8 && format == BarcodeFormat::EAN8;
	// The leading digit of a GTIN-14 is not part of the prefix; UPC-A and UPC-E imply a leading 0.
	const int skip = size == 14 ? 1 : 0;
	// For these lengths the 13-digit form starts with a 0 that the text does not hold. It adds
	// nothing to the value, so prefix(n) reads just n - 1 digits: for "012345678905", prefix(3) is
	// 01 = 1, which lies in 1-19 and gives US.
	const bool implied0 = size == 12 || (size == 8 && !isEan8);
	// The first n digits of the 13-digit form.
	auto prefix = [&](int n) {
		return implied0 ? ToInt(std::string_view(gtin).substr(0, n - 1))
						: ToInt(std::string_view(gtin).substr(skip, n));
	};

	if (!isEan8) {
		// Numbers starting with 000 are settled here, as the table begins at 1. 0000099 gives no
		// country, while 0000123 has p5 = 1 and gives US.
		if (prefix(7) <= 99) return {}; // restricted distribution
		const int p5 = prefix(5), p4 = prefix(4);
		if ((p5 >= 1 && p5 <= 9) || (p4 >= 1 && p4 <= 9)) return "US";
	}

	const int p = prefix(3);
	// Without this, an EAN-8 starting with 012 would match the range 1-19 and be reported as US.
	if (isEan8 && p <= 99) return {};

	// Finds the first range that ends at or after p, which requires the table to stay sorted
	// without overlaps. When p falls in a gap the range found begins above it: 381 finds 383-383,
	// and the firstPrefix test rejects that.
	const auto it =
		std::lower_bound(std::begin(COUNTRIES), std::end(COUNTRIES), CountryId{0, static_cast<uint16_t>(p), ""});
	if (it != std::end(COUNTRIES) && it->firstPrefix <= p) return it->countryCode;
	return {};
}

std::string EanAddOn(const Result& result)
{
	// In other formats a space can be ordinary data, so their text is not split.
	if (!(BarcodeFormats(BarcodeFormat::EAN13) | BarcodeFormat::EAN8 | BarcodeFormat::UPCA | BarcodeFormat::UPCE)
			 .testFlag(result.format()))
		return {};
	const std::string text(result.bytes().begin(), result.bytes().end());
	const auto pos = text.find(' ');
	return pos == std::string::npos ? std::string() : text.substr(pos + 1);
}

std::string IssueNr(const std::string& ean2AddOn)
{
	if (ean2AddOn.size() != 2 || !IsDigits(ean2AddOn)) return {};
	// Going through an int drops a leading zero, yet "00" still gives "0".
	return std::to_string(ToInt(ean2AddOn));
}

std::string Price(const std::string& ean5AddOn)
{
	if (ean5AddOn.size() != 5 || !IsDigits(ean5AddOn)) return {};

	std::string currency;
	switch (ean5AddOn.front()) {
	case '0':
	case '1':
		currency = "GBP \xC2\xA3";
		break; // pound sign
	case '3':
		currency = "AUD $";
		break;
	case '4':
		currency = "NZD $";
		break;
	case '5':
		currency = "USD $";
		break;
	case '6':
		currency = "CAD $";
		break;
	case '9':
		// Just these exact codes are special. Another value starting with 9, such as 91250, leaves
		// the switch without a currency and gives "12.50".
		if (ean5AddOn == "90000") return {};     // no suggested retail price
		if (ean5AddOn == "99991") return "0.00"; // complimentary item
		if (ean5AddOn == "99990") return "Used";
		break;
	default:
		break;
	}

	// Four digits make at most 99.99, so the text fits buf, and printing two decimals rounds away
	// the inexact float fraction.
	const float amount = static_cast<float>(ToInt(std::string_view(ean5AddOn).substr(1))) / 100.0f;
	char buf[16];
	std::snprintf(buf, sizeof(buf), "%.2f", static_cast<double>(amount));
	return currency + buf;
}

} // namespace Symbra::GTIN
