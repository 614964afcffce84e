#pragma once

// Builds rows of run lengths for the tests of the Code 39, Code 93, Codabar and ITF readers: symbol
// characters given as narrow/wide or module bit patterns are turned into module widths, and the module
// widths into a RunRow with quiet zones.

#include "PatternRow.h"

#include <cstdint>
#include <vector>

namespace Symbra::Testing {

struct RowLayout {
	int module = 2;      // pixels per module
	int quietLeft = 12;  // modules of white in front of the symbol (0: the symbol starts at the border)
	int quietRight = 12; // modules of white behind it (0: it ends at the border)
};

// Module widths (bar, space, ..., bar) with the quiet zones of `l` around them.
inline RunRow RowFromModuleWidths(const std::vector<int>& widths, const RowLayout& l = {})
{
	RunRow row = {static_cast<uint16_t>(l.quietLeft * l.module)};
	for (int w : widths) row.push_back(static_cast<uint16_t>(w * l.module));
	row.push_back(static_cast<uint16_t>(l.quietRight * l.module));
	return row;
}

// `row` with a bar of `bar` pixels in front of and behind it, so that its quiet zones end at other marks
// instead of the image border (which counts as an unlimited quiet zone).
inline RunRow BetweenBars(const RunRow& row, uint16_t bar = 4)
{
	RunRow res = {5, bar};
	res.insert(res.end(), row.begin(), row.end());
	res.insert(res.end(), {bar, 5});
	return res;
}

// Appends `len` elements of a narrow/wide pattern (first element in the most significant bit, 1 = wide):
// 1 module for narrow elements, `wide` modules for wide ones.
inline void AppendNarrowWide(std::vector<int>& widths, int pattern, int len, int wide = 3)
{
	for (int i = len - 1; i >= 0; --i) widths.push_back((pattern >> i) & 1 ? wide : 1);
}

// Appends the elements of a pattern given as `bits` modules (first module most significant, 1 = bar).
// The pattern must start with a bar.
inline void AppendModuleBits(std::vector<int>& widths, int pattern, int bits)
{
	int run = 0;
	bool bar = true;
	for (int i = bits - 1; i >= 0; --i) {
		const bool isBar = (pattern >> i) & 1;
		if (isBar != bar) {
			widths.push_back(run);
			run = 0;
			bar = isBar;
		}
		++run;
	}
	widths.push_back(run);
}

} // namespace Symbra::Testing
