#pragma once

#include "BitMatrix.h"
#include "Export.h"

#include <string>

namespace Symbra::OneD {

/// Writes UPC-A from 11 digits (the check digit is appended) or 12 digits, as an EAN-13 with a leading 0.
/// Invalid input throws std::invalid_argument.
class SB_EXPORT UPCAWriter {
public:
	/// Total number of white modules added to the symbol's width (split over both sides); negative: the
	/// writer's default.
	UPCAWriter& setQuietZone(int quietZone)
	{
		_quietZone = quietZone;
		return *this;
	}

	/// The symbol scaled by a whole number to fit `width` (0: one pixel per module), `height` rows high (at
	/// least 1), centred.
	BitMatrix encode(const std::wstring& contents, int width, int height) const;
	/// The same for UTF-8 text; invalid UTF-8 throws "Unexpected charcode".
	BitMatrix encode(const std::string& contents, int width, int height) const;

private:
	int _quietZone = -1;
};

} // namespace Symbra::OneD
