#pragma once

// Builds test rows and images from the module rows of a symbol, given as hexadecimal strings (each digit
// four modules, most significant first, 1 = bar), as printed by a symbol generator's row dump.

#include "ImageView.h"
#include "PatternRow.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Symbra::Testing {

inline std::vector<bool> ModulesFromHex(std::string_view hex)
{
	std::vector<bool> modules;
	for (char c : hex) {
		int v = c >= '0' && c <= '9'   ? c - '0'
				: c >= 'A' && c <= 'F' ? c - 'A' + 10
				: c >= 'a' && c <= 'f' ? c - 'a' + 10
									   : -1;
		if (v < 0) continue; // separators
		for (int b = 3; b >= 0; --b) modules.push_back((v >> b) & 1);
	}
	return modules;
}

// The run lengths of one module row with `quiet` modules of white on both sides.
inline RunRow RowFromModules(const std::vector<bool>& modules, int module = 2, int quiet = 10)
{
	RunRow row = {static_cast<uint16_t>(quiet * module)};
	bool bar = false;
	for (bool m : modules) {
		if (m != bar) {
			row.push_back(0);
			bar = m;
		}
		row.back() += module;
	}
	if (bar) row.push_back(0);
	row.back() += quiet * module;
	return row;
}

inline RunRow RowFromHex(std::string_view hex, int module = 2, int quiet = 10)
{
	return RowFromModules(ModulesFromHex(hex), module, quiet);
}

/// An 8-bit gray image (0 black, 255 white) of module rows, each drawn `rowHeight` pixels high with
/// `module` pixels per module and a quiet zone of `quiet` modules all around.
struct ModuleImage {
	std::vector<uint8_t> pixels;
	int width = 0, height = 0;

	ImageView view() const { return {pixels.data(), width, height, ImageFormat::Lum}; }

	ModuleImage(const std::vector<std::string>& hexRows, int module = 2, int rowHeight = 20, int quiet = 10)
	{
		size_t maxModules = 0;
		std::vector<std::vector<bool>> rows;
		for (const auto& h : hexRows) {
			rows.push_back(ModulesFromHex(h));
			maxModules = std::max(maxModules, rows.back().size());
		}
		width = static_cast<int>(maxModules + 2 * quiet) * module;
		height = static_cast<int>(rows.size()) * rowHeight + 2 * quiet * module;
		pixels.assign(size_t(width) * height, 255);
		for (size_t r = 0; r < rows.size(); ++r)
			for (int y = 0; y < rowHeight; ++y) {
				auto* line = pixels.data() + (size_t(quiet * module) + r * rowHeight + y) * width;
				for (size_t m = 0; m < rows[r].size(); ++m)
					if (rows[r][m]) std::fill_n(line + (quiet + m) * module, module, 0);
			}
	}

	/// The image turned by half a turn.
	ModuleImage& turn180()
	{
		std::reverse(pixels.begin(), pixels.end());
		return *this;
	}
};

} // namespace Symbra::Testing
