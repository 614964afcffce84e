#pragma once

#include "BitMatrix.h"
#include "Export.h"

#include <string>

namespace Symbra::OneD {

/// Writes EAN-8 from 7 digits (the check digit is appended) or 8 digits (the last one must be the check digit).
/// Invalid input throws std::invalid_argument.
class SB_EXPORT EAN8Writer {
public:
	/// Total number of white modules added to the symbol's width (split over both sides); negative: the
	/// writer's default.
	EAN8Writer& setQuietZone(int quietZone)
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
