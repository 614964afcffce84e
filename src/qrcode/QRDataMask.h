#pragma once

#include <stdexcept>

namespace Symbra::QRCode {

/// Whether data mask `maskIndex` inverts the module in column `x`, row `y`. Micro QR symbols number their
/// four masks 0..3 (the QR masks 1, 4, 6 and 7). Throws std::invalid_argument for an unknown mask.
inline bool GetDataMaskBit(int maskIndex, int x, int y, bool microSymbol = false)
{
	if (microSymbol) {
		if (maskIndex < 0 || maskIndex > 3) throw std::invalid_argument("QRCode maskIndex out of range");
		constexpr int MICRO_TO_QR[] = {1, 4, 6, 7};
		maskIndex = MICRO_TO_QR[maskIndex];
	}

	switch (maskIndex) {
	case 0:
		return (y + x) % 2 == 0;
	case 1:
		return y % 2 == 0;
	case 2:
		return x % 3 == 0;
	case 3:
		return (y + x) % 3 == 0;
	case 4:
		return ((y / 2) + (x / 3)) % 2 == 0;
	case 5:
		return (y * x) % 6 == 0;
	case 6:
		return (y * x) % 6 < 3;
	case 7:
		return (y + x + (y * x) % 3) % 2 == 0;
	}

	throw std::invalid_argument("QRCode maskIndex out of range");
}

} // namespace Symbra::QRCode
