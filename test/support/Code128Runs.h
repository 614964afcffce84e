#pragma once

// Builds Code 128 symbols from code values for tests: as run lengths of one row, or as a grayscale image.

#include "PatternRow.h"
#include "oned/ODCode128Patterns.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace Symbra::Testing {

struct Code128Layout {
	int module = 2;       // pixels per module
	int quietLeft = 10;   // modules of white in front of the start character
	int quietRight = 10;  // modules of white behind the stop pattern (0: the stop touches the border)
	bool addCheck = true; // append the correct check character
	int checkOffset = 0;  // added to the check character (to make it wrong)
	int finalBar = 2;     // modules of the stop pattern's final bar
};

// `codes` starts with the start character and holds the data characters; the check character and the stop
// pattern are added.
inline RunRow Code128Row(const std::vector<int>& codes, const Code128Layout& l = {})
{
	using OneD::Code128::CODE_PATTERNS;
	std::vector<int> all = codes;
	if (l.addCheck && !codes.empty()) {
		int sum = codes[0];
		for (size_t i = 1; i < codes.size(); ++i) sum += static_cast<int>(i) * codes[i];
		all.push_back((sum % 103 + l.checkOffset) % 103);
	}
	RunRow row = {static_cast<uint16_t>(l.quietLeft * l.module)};
	auto add = [&](int modules) { row.push_back(static_cast<uint16_t>(modules * l.module)); };
	for (int c : all)
		for (int w : CODE_PATTERNS.at(c)) add(w);
	for (int w : CODE_PATTERNS[OneD::Code128::CODE_STOP]) add(w);
	add(l.finalBar);
	add(l.quietRight);
	return row;
}

// A symbol built from explicit module widths (bar, space, ..., bar) with quiet zones, for malformed rows.
inline RunRow RowFromModules(const std::vector<int>& widths, int module = 2, int quiet = 10)
{
	RunRow row = {static_cast<uint16_t>(quiet * module)};
	for (int w : widths) row.push_back(static_cast<uint16_t>(w * module));
	row.push_back(static_cast<uint16_t>(quiet * module));
	return row;
}

// An 8-bit gray image (0 black, 255 white) of `height` identical rows drawn from `row`.
inline std::vector<uint8_t> RenderRows(const RunRow& row, int height, int& width)
{
	std::vector<uint8_t> line;
	for (size_t i = 0; i < row.size(); ++i) line.insert(line.end(), row[i], i % 2 ? 0 : 255);
	width = static_cast<int>(line.size());
	std::vector<uint8_t> img;
	img.reserve(line.size() * height);
	for (int y = 0; y < height; ++y) img.insert(img.end(), line.begin(), line.end());
	return img;
}

} // namespace Symbra::Testing
