#pragma once

// Module-width tables of EAN-13, EAN-8, UPC-A and UPC-E, shared by their reader and writers.

#include "GTIN.h"
#include "Pattern.h"

#include <array>
#include <stdexcept>
#include <string>

namespace Symbra::OneD::UPCEANCommon {

/// Start guard, and end guard of EAN-13, EAN-8 and UPC-A.
inline constexpr FixedPattern<3, 3> START_END_PATTERN = {1, 1, 1};
/// Middle guard of EAN-13, EAN-8 and UPC-A.
inline constexpr FixedPattern<5, 5> MIDDLE_PATTERN = {1, 1, 1, 1, 1};
/// End guard of UPC-E.
inline constexpr FixedPattern<6, 6> UPCE_END_PATTERN = {1, 1, 1, 1, 1, 1};

/// Digits 0-9 with odd parity (L), 7 modules each, read space first on the left and bar first on the right.
inline constexpr std::array<std::array<int, 4>, 10> L_PATTERNS = {{
	{3, 2, 1, 1}, // 0
	{2, 2, 2, 1}, // 1
	{2, 1, 2, 2}, // 2
	{1, 4, 1, 1}, // 3
	{1, 1, 3, 2}, // 4
	{1, 2, 3, 1}, // 5
	{1, 1, 1, 4}, // 6
	{1, 3, 1, 2}, // 7
	{1, 2, 1, 3}, // 8
	{3, 1, 1, 2}, // 9
}};

/// The ten L patterns followed by the ten G (even parity) patterns, which are the L patterns reversed.
inline constexpr std::array<std::array<int, 4>, 20> L_AND_G_PATTERNS = [] {
	std::array<std::array<int, 4>, 20> res{};
	for (int i = 0; i < 10; ++i) {
		res[i] = L_PATTERNS[i];
		for (int j = 0; j < 4; ++j) res[i + 10][j] = L_PATTERNS[i][3 - j];
	}
	return res;
}();

/// Parities (1 bit = G, first digit most significant) of the six UPC-E digits; entry 10 * n + c for number
/// system n (0 or 1) and check digit c.
inline constexpr std::array<int, 20> NUMSYS_AND_CHECK_DIGIT_PATTERNS = {
	0x38, 0x34, 0x32, 0x31, 0x2C, 0x26, 0x23, 0x2A, 0x29, 0x25, // number system 0
	0x07, 0x0B, 0x0D, 0x0E, 0x13, 0x19, 0x1C, 0x15, 0x16, 0x1A, // number system 1
};

/// Parities of the six left-half digits of EAN-13; the index is the implied first digit.
inline constexpr std::array<int, 10> FIRST_DIGIT_PARITIES = {0x00, 0x0B, 0x0D, 0x0E, 0x13,
															 0x19, 0x1C, 0x15, 0x16, 0x1A};

/// Expands a UPC-E number (number system, six digits and optionally the check digit) to its UPC-A form.
/// Strings of 6 characters or fewer are returned unchanged.
template<typename StringT>
StringT ConvertUPCEtoUPCA(const StringT& upce)
{
	if (upce.size() < 7) return upce;

	using CharT = typename StringT::value_type;
	const StringT d = upce.substr(1, 6);
	const CharT last = d[5];
	auto zeros = [](int n) { return StringT(n, CharT('0')); };

	StringT res(1, upce[0]);
	switch (last) {
	case '0':
	case '1':
	case '2':
		res += d.substr(0, 2) + last + zeros(4) + d.substr(2, 3);
		break;
	case '3':
		res += d.substr(0, 3) + zeros(5) + d.substr(3, 2);
		break;
	case '4':
		res += d.substr(0, 4) + zeros(5) + d[4];
		break;
	default:
		res += d.substr(0, 5) + zeros(4) + last;
		break;
	}
	if (upce.size() >= 8) res += upce[7];
	return res;
}

/// The N digits of an EAN/UPC number given as N - 1 digits (the check digit is appended) or N digits (the
/// last one must be the check digit). `checkDigit` is the check digit to use, or -1 to compute it. Throws
/// std::invalid_argument for a wrong length, a non-digit or a wrong check digit.
template<size_t N>
std::array<int, N> DigitString2IntArray(const std::wstring& in, int checkDigit = -1)
{
	if (in.size() != N && in.size() != N - 1) throw std::invalid_argument("Invalid input string length");
	for (wchar_t c : in)
		if (c < '0' || c > '9') throw std::invalid_argument("Contents must contain only digits: 0-9");

	if (checkDigit == -1) checkDigit = GTIN::ComputeCheckDigit(in, in.size() == N) - '0';

	std::array<int, N> res{};
	// The digit values as int: wchar_t arithmetic is unsigned where wchar_t is (aarch64).
	for (size_t i = 0; i < N - 1; ++i) res[i] = static_cast<int>(in[i] - '0');
	if (in.size() == N && static_cast<int>(in[N - 1] - '0') != checkDigit)
		throw std::invalid_argument("Checksum error");
	res[N - 1] = checkDigit;
	return res;
}

} // namespace Symbra::OneD::UPCEANCommon
