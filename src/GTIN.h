#pragma once

// Retail-number helpers: the GS1 modulo-10 check digit, the country of a GTIN prefix and the meaning of
// EAN/UPC add-on symbols.

#include "BarcodeFormat.h"
#include "Export.h"

#include <cstdint>
#include <string>

namespace Symbra {

class Result;

namespace GTIN {

/// An inclusive range of 3-digit GS1 prefixes and the ISO 3166 code of the country they were given to.
struct CountryId {
	uint16_t firstPrefix; ///< first prefix of the range
	uint16_t lastPrefix;  ///< last prefix of the range
	char countryCode[4];  ///< ISO 3166 alpha-2 code, NUL-terminated

	/// Orders ranges by their end, for binary search.
	bool operator<(const CountryId& other) const { return lastPrefix < other.lastPrefix; }
};

/// The GS1 check digit ('0'-'9') of the digit string `digits`. With `skipTail` the last character is an
/// existing check digit and is left out of the computation. Expects digits only.
template<typename T>
T ComputeCheckDigit(const std::basic_string<T>& digits, bool skipTail = false)
{
	int n = static_cast<int>(digits.size()) - (skipTail ? 1 : 0);
	int sum = 0;
	// From the right end of the data: every second digit, starting with the last, weighs 3.
	for (int i = n - 1; i >= 0; i -= 2) sum += digits[i] - '0';
	sum *= 3;
	for (int i = n - 2; i >= 0; i -= 2) sum += digits[i] - '0';
	return static_cast<T>('0' + (10 - sum % 10) % 10);
}

/// The last character of `digits` is the GS1 check digit of the ones before it.
template<typename T>
bool IsCheckDigitValid(const std::basic_string<T>& digits)
{
	return !digits.empty() && digits.back() == ComputeCheckDigit(digits, true);
}

/// The two-letter ISO 3166 code of the country whose GS1 prefix `gtin` (8, 12, 13 or 14 digits, optionally
/// followed by a space and an add-on) starts with, or "" when there is none (restricted distribution,
/// unassigned prefix, unknown length). An 8-digit code is read as an EAN-8 when `format` is EAN8, as a
/// UPC-E otherwise.
SB_EXPORT std::string LookupCountryIdentifier(const std::string& gtin, BarcodeFormat format = BarcodeFormat::None);

/// The add-on digits of an EAN/UPC result (the text behind the space), or "".
SB_EXPORT std::string EanAddOn(const Result& result);

/// The issue number held by a 2-digit add-on ("07" gives "7"), or "".
SB_EXPORT std::string IssueNr(const std::string& ean2AddOn);

/// The suggested retail price held by a 5-digit add-on, with its currency where the add-on names one
/// ("52495" gives "USD $24.95"), or "".
SB_EXPORT std::string Price(const std::string& ean5AddOn);

} // namespace GTIN
} // namespace Symbra
