#pragma once

// Reads the manifests of the sample set and of the image corpus: one JSON object per line,
//   {"file": "...", "symbols": [{"format": "...", "text": "..."}], ...}
// Other members are ignored.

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
};

// Throws std::runtime_error naming the line when the file cannot be read or a line is not valid JSON of
// the expected shape.
std::vector<ManifestEntry> ReadManifest(const std::string& path);

} // namespace Symbra::Testing
