/*
 * Turns run widths into a module sequence and that sequence into pixels. Because AppendPattern
 * returns the modules it wrote, a caller can add that to its position for the next pattern.
 * RenderResult then scales the finished sequence by a whole number and centres it.
 */
#include "ODWriterHelper.h"

#include "Utf.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <stdexcept>

namespace Symbra::OneD::WriterHelper {

int AppendPattern(std::vector<bool>& target, int pos, const int* pattern, int count, bool startColor)
{
	bool color = startColor;
	int added = 0;
	for (int i = 0; i < count; ++i) {
		for (int j = 0; j < pattern[i]; ++j) target[pos++] = color;
		added += pattern[i];
		color = !color;
	}
	return added;
}

BitMatrix RenderResult(const std::vector<bool>& code, int width, int height, int quietZone)
{
	const int n = static_cast<int>(code.size());
	// A huge quiet zone must not overflow: it asks for a matrix too big to create.
	if (int64_t(n) + std::max(quietZone, 0) > INT_MAX)
		throw std::invalid_argument("Invalid size: width * height is too big");
	const int full = n + std::max(quietZone, 0);
	const int outWidth = std::max(width, full);
	const int outHeight = std::max(1, height);
	const int k = full > 0 ? outWidth / full : 0;
	// Rounding leftovers widen the margins: 95 modules with quiet zone 9 at width 300 give scale 2
	// and a left margin of (300 - 190) / 2 = 55 pixels.
	const int left = (outWidth - n * k) / 2;

	BitMatrix res(outWidth, outHeight);
	for (int i = 0; i < n;) {
		if (!code[i]) {
			++i;
			continue;
		}
		int end = i;
		while (end < n && code[end]) ++end;
		res.setRegion(left + i * k, 0, (end - i) * k, outHeight);
		i = end;
	}
	return res;
}

std::string CharToUtf8(wchar_t c) { return ToUtf8(std::wstring_view(&c, 1)); }

} // namespace Symbra::OneD::WriterHelper
