/*
 * Turns the data bits of a DataBar Expanded symbol into a GS1 element string. Decode selects a
 * layout from a prefix code of one to seven bits, GtinBlock expands the compressed GTIN that
 * layouts other than 00 begin with, and GeneralField reads the variable-length rest. They share
 * one BitArrayView whose position only moves forward, so fields must be read in stored order.
 * Errors surface as exceptions, which DecodeExpandedBits turns into an empty string.
 */
#include "ODDataBarExpandedBitDecoder.h"

#include "BitArray.h"
#include "ErrorMacros.h"
#include "SBAlgorithms.h"

#include <stdexcept>

namespace Symbra::OneD::DataBar {

namespace {

constexpr char GS = 29; // group separator (FNC1)

std::string CheckDigitAppended(std::string digits)
{
	// GS1 check digit over all digits: from the right, every second digit weighted 3, the others 1.
	int sum = 0, weight = 3;
	for (auto i = digits.rbegin(); i != digits.rend(); ++i, weight = 4 - weight) sum += (*i - '0') * weight;
	// The outer modulo turns 10 into 0 when the sum is a multiple of ten. For 9000000000000 the 9
	// has weight 3, the sum is 27 and the digit is 3.
	digits.push_back(static_cast<char>('0' + (10 - sum % 10) % 10));
	return digits;
}

// "01", the rest of `prefix`, four groups of 3 digits from 10 bits each and the check digit.
std::string GtinBlock(BitArrayView& bits, const std::string& prefix)
{
	// The check digit must not cover the "01" identifier, only the 13 digits that follow it.
	std::string digits = prefix.substr(2);
	for (int i = 0; i < 4; ++i) digits += ToString(bits.readBits(10), 3);
	return "01" + CheckDigitAppended(digits);
}

// The fields of variable length from the current position to the end, in numeric, alphanumeric and
// ISO/IEC 646 modes.
std::string GeneralField(BitArrayView& bits)
{
	enum class Mode { Numeric, Alpha, Iso646 } mode = Mode::Numeric;
	std::string res;

	auto groupSeparator = [&] {
		res.push_back(GS);
		mode = Mode::Numeric;
		// Seven bits of at most 7 start with four zeros; the first three are dropped, numeric mode
		// being set already.
		if (bits.size() >= 7 && bits.peakBits(7) <= 7) bits.skipBits(3);
	};
	// The last 3 or 4 bits may be the beginning of the padding pattern 00100.
	auto isPadding = [&] {
		const int n = bits.size();
		// With 4 bits left this compares with 0010, with 3 bits left with 001.
		return n <= 4 && bits.peakBits(n) == (0b00100 >> (5 - n));
	};

	while (bits.size() > 2) {
		switch (mode) {
		case Mode::Numeric:
			if (bits.size() == 3) {
				bits.skipBits(3);
			} else if (bits.size() <= 6) {
				// a single digit of 4 bits at the end
				if (int v = bits.readBits(4); v > 0) res.push_back(ToDigit(v - 1));
			} else if (bits.peakBits(4) == 0) {
				bits.skipBits(4);
				mode = Mode::Alpha;
			} else {
				// Two base-11 digits, where 10 stands for the separator: 127 gives 119, hence a
				// separator and a 9.
				const int g = bits.readBits(7) - 8;
				for (int d : {g / 11, g % 11}) {
					if (g < 0) throw FormatError("Invalid numeric value");
					if (d == 10)
						res.push_back(GS);
					else
						res.push_back(ToDigit(d));
				}
			}
			break;
		case Mode::Alpha:
			if (isPadding()) {
				bits.skipBits(bits.size());
			} else if (bits.peakBits(1) == 1) {
				const int g = bits.readBits(6);
				if (g >= 32 && g <= 57)
					res.push_back(static_cast<char>(g + 33));
				else if (g >= 58 && g <= 62)
					res.push_back("*,-./"[g - 58]);
				else
					throw FormatError("Invalid alphanumeric value");
			} else if (bits.peakBits(3) == 0) {
				bits.skipBits(3);
				mode = Mode::Numeric;
			} else {
				const int g = bits.readBits(5);
				// Complete 00100 padding groups land here too: they merely toggle between the two
				// text modes and add no output.
				if (g == 4)
					mode = Mode::Iso646;
				else if (g == 15)
					groupSeparator();
				else if (g >= 5 && g <= 14)
					res.push_back(static_cast<char>('0' + g - 5));
				else
					throw FormatError("Invalid alphanumeric value");
			}
			break;
		case Mode::Iso646:
			if (isPadding()) {
				bits.skipBits(bits.size());
			} else if (bits.peakBits(3) == 0) {
				bits.skipBits(3);
				mode = Mode::Numeric;
			} else if (const int g = bits.peakBits(5); g <= 15) {
				bits.skipBits(5);
				if (g == 4)
					mode = Mode::Alpha;
				else if (g == 15)
					groupSeparator();
				else if (g >= 5 && g <= 14)
					res.push_back(static_cast<char>('0' + g - 5));
				else
					throw FormatError("Invalid ISO/IEC 646 value");
			} else if (g <= 28) {
				// Leading five bits of 16 to 28 put v in 64 to 115: 64 becomes 'A', 90 becomes
				// 'a'.
				const int v = bits.readBits(7);
				if (v >= 64 && v <= 89)
					res.push_back(static_cast<char>(v + 1));
				else if (v >= 90 && v <= 115)
					res.push_back(static_cast<char>(v + 7));
				else
					throw FormatError("Invalid ISO/IEC 646 value");
			} else {
				static const char PUNCTUATION[] = "!\"%&'()*+,-./:;<=>?_ ";
				const int v = bits.readBits(8);
				if (v < 232 || v > 252) throw FormatError("Invalid ISO/IEC 646 value");
				res.push_back(PUNCTUATION[v - 232]);
			}
			break;
		}
	}
	// A separator is only needed between fields, and one may merely fill the second half of the
	// last digit pair.
	if (!res.empty() && res.back() == GS) res.pop_back();
	return res;
}

std::string Decode(BitArrayView& bits)
{
	bits.skipBits(1); // linkage flag

	if (bits.peakBits(1) == 1) {
		bits.skipBits(1 + 2); // method, variable length field
		const int d = bits.readBits(4);
		// Stored first because + does not fix the order in which its operands would consume the
		// shared bits.
		auto gtin = GtinBlock(bits, "01" + std::to_string(d));
		return gtin + GeneralField(bits);
	}
	if (bits.peakBits(2) == 0) {
		bits.skipBits(2 + 2);
		return GeneralField(bits);
	}
	switch (bits.peakBits(4)) {
	case 0b0100: {
		bits.skipBits(4);
		auto gtin = GtinBlock(bits, "019");
		return gtin + "3103" + ToString(bits.readBits(15), 6);
	}
	case 0b0101: {
		bits.skipBits(4);
		auto gtin = GtinBlock(bits, "019");
		const int weight = bits.readBits(15);
		// 9999 yields 3202009999, 12345 yields 3203002345.
		return gtin + (weight >= 10000 ? "3203" + ToString(weight - 10000, 6) : "3202" + ToString(weight, 6));
	}
	}
	if (const int m = bits.peakBits(5); m == 0b01100 || m == 0b01101) {
		bits.skipBits(5 + 2);
		auto res = GtinBlock(bits, "019");
		res += "39";
		res.push_back(m == 0b01100 ? '2' : '3');
		res.push_back(ToDigit(bits.readBits(2)));
		if (m == 0b01101) res += ToString(bits.readBits(10), 3); // currency
		auto general = GeneralField(bits);
		// A price identifier without an amount is useless, so the whole symbol is rejected.
		return general.empty() ? std::string() : res + general;
	}
	if (const int m = bits.peakBits(7); m >= 0b0111000) {
		// The first bit is 0 here, so k is 0 to 7: its lowest bit selects the weight identifier,
		// the upper two the date identifier.
		const int k = m - 0b0111000;
		bits.skipBits(7);
		auto res = GtinBlock(bits, "019");
		res += k % 2 == 0 ? "310" : "320";
		const int v = bits.readBits(20);
		// The leading decimal digit completes the identifier: 201750 after 310 gives 3102001750.
		res += std::to_string(v / 100000) + ToString(v % 100000, 6);
		const int date = bits.readBits(16);
		// 38400 is 100 × 384, just past year 99, and means no date. 9295 gives 240315.
		if (date != 38400) {
			static const char* const DATE_AI[] = {"11", "13", "15", "17"};
			res += DATE_AI[k / 2];
			res += ToString(date / 384, 2) + ToString((date / 32) % 12 + 1, 2) + ToString(date % 32, 2);
		}
		return res;
	}
	return {};
}

} // namespace

std::string DecodeExpandedBits(const BitArray& bits)
{
	try {
		BitArrayView view(bits);
		return Decode(view);
	} catch (const Error&) {
		return {};
	} catch (const std::out_of_range&) {
		return {};
	}
}

} // namespace Symbra::OneD::DataBar
