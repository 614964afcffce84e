#pragma once

// Reads the manifests of the sample set and of the image corpus: one JSON object per line,
//   {"file": "...", "symbols": [{"format": "...", "text": "..."}], "read": true|false, ...}
// "read" is optional (default true); other members are ignored.

#include <string>
#include <vector>

namespace Symbra::Testing {

struct ManifestSymbol {
	std::string format; // library format name, e.g. "Code128"
	std::string text;   // expected Result::text() with default options
};

struct ManifestEntry {
	std::string file; // relative to the manifest's folder
	std::vector<ManifestSymbol> symbols;
	bool read = true; // "read": false marks an image the readers are known to miss (the photo samples)
};

// Throws std::runtime_error naming the line when the file cannot be read or a line is not valid JSON of
// the expected shape.
std::vector<ManifestEntry> ReadManifest(const std::string& path);

} // namespace Symbra::Testing
