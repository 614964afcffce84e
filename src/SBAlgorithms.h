#pragma once

#include "ErrorMacros.h"

#include <string>

namespace Symbra {

/// Returns `value` as exactly `width` decimal digits, zero-padded on the left. Throws a Format Error
/// "Invalid value" for a negative value or one that needs more than `width` digits.
inline std::string ToString(int value, int width)
{
	// Zero needs one digit as well.
	if (value < 0 || width < 1) throw FormatError("Invalid value");
	std::string res(width, '0');
	for (int i = width - 1; i >= 0 && value > 0; --i, value /= 10) res[i] = static_cast<char>('0' + value % 10);
	if (value > 0) throw FormatError("Invalid value");
	return res;
}

/// Converts a digit value 0-9 to its character ('0'-'9'). Throws a Format Error "Invalid digit value" otherwise.
template<typename T = char>
T ToDigit(int value)
{
	if (value < 0 || value > 9) throw FormatError("Invalid digit value");
	return static_cast<T>('0' + value);
}

} // namespace Symbra
