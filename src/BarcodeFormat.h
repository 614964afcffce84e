#pragma once

#include "Export.h"
#include "Flags.h"

#include <string>
#include <string_view>

namespace Symbra {

/// One bit per symbology.
enum class BarcodeFormat : int {
	None = 0,
	Aztec = (1 << 0),
	Codabar = (1 << 1),
	Code39 = (1 << 2),
	Code93 = (1 << 3),
	Code128 = (1 << 4),
	DataBar = (1 << 5),
	DataBarExpanded = (1 << 6),
	DataMatrix = (1 << 7),
	EAN8 = (1 << 8),
	EAN13 = (1 << 9),
	ITF = (1 << 10),
	MaxiCode = (1 << 11),
	PDF417 = (1 << 12),
	QRCode = (1 << 13),
	UPCA = (1 << 14),
	UPCE = (1 << 15),
	MicroQRCode = (1 << 16),
	rMQRCode = (1 << 17),
	DXFilmEdge = (1 << 18),
	DataBarLimited = (1 << 19),

	/// All linear (one-dimensional) formats.
	LinearCodes = Codabar | Code39 | Code93 | Code128 | EAN8 | EAN13 | ITF | DataBar | DataBarExpanded |
				  DataBarLimited | DXFilmEdge | UPCA | UPCE,
	/// All matrix (two-dimensional and stacked) formats.
	MatrixCodes = Aztec | DataMatrix | MaxiCode | PDF417 | QRCode | MicroQRCode | rMQRCode,
};

/// A set of formats, e.g. `BarcodeFormat::QRCode | BarcodeFormat::EAN13`; the empty set means "all" to the
/// readers (see ReaderOptions::setEnabledFormats).
SB_DECLARE_FLAGS(BarcodeFormats, BarcodeFormat)

/// The name of `format` ("QRCode", "EAN-13", "Linear-Codes", ...), or "" when it has none.
SB_EXPORT std::string ToString(BarcodeFormat format);

/// The names of the formats in `formats`, lowest bit first, joined with "|"; "None" for the empty set.
SB_EXPORT std::string ToString(BarcodeFormats formats);

/// Looks up a format by name, ignoring ASCII case and the characters '_', '-', '[' and ']'.
/// Returns None for unknown names.
SB_EXPORT BarcodeFormat BarcodeFormatFromString(std::string_view text);

/// Parses a list of format names separated by '|', ',' or ' ' (names normalised as in BarcodeFormatFromString).
/// Throws std::invalid_argument for an unknown name. An empty list gives the empty set.
SB_EXPORT BarcodeFormats BarcodeFormatsFromString(std::string_view text);

} // namespace Symbra
