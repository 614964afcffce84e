#pragma once

// The formats the library reads, with the share of the corpus images of each format that must be read
// correctly (every symbol of the image found with the expected text). The sample-set test checks these
// formats and reports the others as skipped; the corpus test fails when a format falls below its share.
// Add a format here once its reader is in place.

#include <map>
#include <string>

namespace Symbra::Testing {

inline const std::map<std::string, double> READ_RATE_THRESHOLDS = {
	{"Codabar", 0.95},
	{"Code39", 0.95},
	{"Code93", 0.95},
	{"Code128", 0.95},
	{"DataMatrix", 0.95},
	{"EAN-13", 0.95},
	{"EAN-8", 0.95},
	{"UPC-A", 0.95},
	{"UPC-E", 0.95},
	{"ITF", 0.95},
	{"MaxiCode", 0.95},
	{"DataBar", 0.9},
	{"DataBarExpanded", 0.9},
	{"DataBarLimited", 0.9},
	{"DXFilmEdge", 0.9},
	{"QRCode", 0.97},
	{"MicroQRCode", 0.97},
	{"rMQRCode", 0.97},
	{"PDF417", 0.9},
	{"Aztec", 0.94},
};

inline bool IsReadFormat(const std::string& format) { return READ_RATE_THRESHOLDS.count(format) != 0; }

} // namespace Symbra::Testing
