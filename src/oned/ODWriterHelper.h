#pragma once

// Shared drawing steps of the linear writers: module sequences built from run widths, and their rendering
// into a scaled, centred bit matrix.

#include "BitMatrix.h"

#include <string>
#include <vector>

namespace Symbra::OneD::WriterHelper {

/// Writes one run per width into `target` from `pos` on, the first run in `startColor` (true = bar) and
/// the following ones alternating. Returns the number of modules written. `target` must be large enough.
int AppendPattern(std::vector<bool>& target, int pos, const int* pattern, int count, bool startColor);

/// The same for any range of widths (arrays, `FixedPattern`s).
template<typename Range>
int AppendPattern(std::vector<bool>& target, int pos, const Range& pattern, bool startColor)
{
	const int start = pos;
	bool color = startColor;
	for (auto width : pattern) {
		for (int j = 0; j < static_cast<int>(width); ++j) target[pos++] = color;
		color = !color;
	}
	return pos - start;
}

/// The module sequence `code` drawn into a matrix of at least (code size + quietZone) x 1 pixels, each module
/// scaled by the largest whole number that fits `width` and centred; bars fill the full height.
BitMatrix RenderResult(const std::vector<bool>& code, int width, int height, int quietZone);

/// The character as UTF-8, for error messages.
std::string CharToUtf8(wchar_t c);

/// UTF-8 text as code points; invalid UTF-8 throws "Unexpected charcode" instead of being cut short.
std::wstring DecodeUtf8(const std::string& utf8);

/// The quiet zone to draw: `quietZone` when it is not negative, else `defaultQuietZone`.
inline int QuietZone(int quietZone, int defaultQuietZone) { return quietZone >= 0 ? quietZone : defaultQuietZone; }

} // namespace Symbra::OneD::WriterHelper
