#pragma once

// Builds PDF417 symbols for tests: codewords with length descriptor, padding and error correction, and their
// rendering as a BitMatrix.

#include "BitMatrix.h"
#include "pdf417/PDFCodewordTable.h"

#include <array>
#include <vector>

namespace Symbra::Pdf417::Testing {

inline constexpr int MOD = 929;

/// The error-correction codewords of `codewords` for `k` check codewords.
inline std::vector<int> ErrorCorrection(const std::vector<int>& codewords, int k)
{
	// Generator polynomial prod (x - 3^i), i = 1..k, lowest degree first.
	std::vector<int> gen = {1};
	int root = 1;
	for (int i = 1; i <= k; ++i) {
		root = root * 3 % MOD;
		std::vector<int> next(gen.size() + 1, 0);
		for (size_t d = 0; d < gen.size(); ++d) {
			next[d + 1] = (next[d + 1] + gen[d]) % MOD;
			next[d] = (next[d] + MOD - gen[d] * root % MOD) % MOD;
		}
		gen = next;
	}
	std::vector<int> e(k, 0);
	for (int c : codewords) {
		const int t = (c + e[k - 1]) % MOD;
		for (int j = k - 1; j > 0; --j) e[j] = (e[j - 1] + MOD - t * gen[j] % MOD) % MOD;
		e[0] = (MOD - t * gen[0] % MOD) % MOD;
	}
	std::vector<int> res;
	for (int j = k - 1; j >= 0; --j) res.push_back(e[j] ? MOD - e[j] : 0);
	return res;
}

struct Symbol {
	std::vector<int> codewords; // length descriptor, data, padding, error correction
	int rows = 0;
	int columns = 0;
	int ecLevel = 0;
};

/// A complete symbol of `columns` data columns for the data codewords (without length descriptor).
inline Symbol MakeSymbol(const std::vector<int>& data, int columns, int ecLevel = 2)
{
	const int k = 2 << ecLevel;
	const int n = static_cast<int>(data.size()) + 1;
	int rows = std::max(3, (n + k + columns - 1) / columns);
	Symbol s{{}, rows, columns, ecLevel};
	s.codewords.push_back(rows * columns - k);
	s.codewords.insert(s.codewords.end(), data.begin(), data.end());
	s.codewords.resize(rows * columns - k, 900);
	auto ec = ErrorCorrection(s.codewords, k);
	s.codewords.insert(s.codewords.end(), ec.begin(), ec.end());
	return s;
}

/// The 17-module pattern (bit 16 = first module) of `value` in cluster 0, 1 or 2.
inline int Pattern(int cluster, int value)
{
	static const auto table = [] {
		std::array<std::array<int, MOD>, 3> t{};
		for (size_t i = 0; i < PATTERN_TABLE.size(); ++i) {
			const int entry = PATTERN_CODEWORDS[i] - 1;
			t[entry / MOD][entry % MOD] = PATTERN_TABLE[i] | 0x10000;
		}
		return t;
	}();
	return table[cluster][value];
}

/// Draws the symbol: `module` pixels per module, `rowHeight` pixels per row, `quiet` white pixels around it.
/// A compact symbol ends each row with a single bar instead of the right indicator and stop guard.
inline BitMatrix Render(const Symbol& s, int module = 2, int rowHeight = 6, int quiet = 20, bool compact = false)
{
	const int modules = 17 * (s.columns + 2) + (compact ? 1 : 17 + 18);
	BitMatrix m(modules * module + 2 * quiet, s.rows * rowHeight + 2 * quiet);
	for (int r = 0; r < s.rows; ++r) {
		const int c = r % 3, base = (r / 3) * 30;
		int left, right;
		if (c == 0) {
			left = base + (s.rows - 1) / 3;
			right = base + s.columns - 1;
		} else if (c == 1) {
			left = base + s.ecLevel * 3 + (s.rows - 1) % 3;
			right = base + (s.rows - 1) / 3;
		} else {
			left = base + s.columns - 1;
			right = base + s.ecLevel * 3 + (s.rows - 1) % 3;
		}
		std::vector<std::pair<int, int>> parts = {{0x1FEA8, 17}, {Pattern(c, left), 17}};
		for (int j = 0; j < s.columns; ++j) parts.push_back({Pattern(c, s.codewords[r * s.columns + j]), 17});
		if (compact)
			parts.push_back({1, 1});
		else {
			parts.push_back({Pattern(c, right), 17});
			parts.push_back({0x3FA29, 18});
		}
		int x = 0;
		for (auto [bits, len] : parts)
			for (int b = len - 1; b >= 0; --b, ++x)
				if ((bits >> b) & 1)
					for (int dx = 0; dx < module; ++dx)
						for (int dy = 0; dy < rowHeight; ++dy)
							m.set(quiet + x * module + dx, quiet + r * rowHeight + dy);
	}
	return m;
}

} // namespace Symbra::Pdf417::Testing
