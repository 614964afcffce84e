#pragma once

// Shared drawing steps of the linear writers: module sequences built from run widths, and their rendering
// into a scaled, centred bit matrix.

#include "BitMatrix.h"
#include "Utf.h"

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

/// The quiet zone to draw: `quietZone` when it is not negative, else `defaultQuietZone`.
inline int QuietZone(int quietZone, int defaultQuietZone) { return quietZone >= 0 ? quietZone : defaultQuietZone; }

} // namespace Symbra::OneD::WriterHelper

namespace Symbra::OneD {

/// What every linear writer shares: the quiet zone setting, the UTF-8 form of `encode` and the rendering of a
/// module sequence with the writer's quiet zone. `Derived` provides `encode(const std::wstring&, int, int)`.
template<typename Derived, int DEFAULT_QUIET_ZONE>
class LinearWriter {
public:
	/// Total number of white modules added to the symbol's width (split over both sides); negative: the
	/// writer's default.
	Derived& setQuietZone(int quietZone)
	{
		_quietZone = quietZone;
		return static_cast<Derived&>(*this);
	}

	/// The UTF-8 form of `encode`; invalid UTF-8 throws "Unexpected charcode".
	BitMatrix encode(const std::string& contents, int width, int height) const
	{
		return static_cast<const Derived&>(*this).encode(FromUtf8Strict(contents), width, height);
	}

protected:
	/// The module sequence scaled by a whole number to fit `width`, `height` rows high (at least 1), centred.
	BitMatrix render(const std::vector<bool>& code, int width, int height) const
	{
		return WriterHelper::RenderResult(code, width, height, WriterHelper::QuietZone(_quietZone, DEFAULT_QUIET_ZONE));
	}

	int _quietZone = -1;
};

} // namespace Symbra::OneD
