#pragma once

#include "Export.h"
#include "Range.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

namespace Symbra {

/// Run lengths of one row: alternating white and black runs, starting and ending with a white run
/// (either may be 0), so the count is always odd.
using RunRow = std::vector<uint16_t>;

/// Fills res with the run lengths of a row of bytes in which non-zero means black.
template<typename I>
void GetPatternRow(Range<I> b_row, RunRow& res)
{
	const int width = b_row.size();
	res.clear();
	if (width <= 0) {
		res.push_back(0);
		return;
	}
	// Runs are appended as they end; the reserve is a no-op for a vector reused from row to row, so that
	// neither an allocation nor a cleared buffer of the row's length is paid per row.
	res.reserve(width + 2);
	if (b_row[0] != 0) res.push_back(0); // start with a (zero) white run
	int run = 0;
	auto pos = b_row.begin();
	const auto last = b_row.end() - 1;

	if constexpr (std::is_pointer_v<I>) {
		// Contiguous bytes, 8 at a time: mark the bytes whose colour differs from the next byte's and add the
		// run lengths between the marks.
		constexpr uint64_t LOW7 = 0x7F7F7F7F7F7F7F7Full;
		constexpr uint64_t HIGH = 0x8080808080808080ull;
		auto nonZero = [](uint64_t v) { return (((v & LOW7) + LOW7) | v) & HIGH; }; // high bit of each non-zero byte
		auto load = [](const uint8_t* p) {
			uint64_t v;
			std::memcpy(&v, p, 8);
			if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v); // first byte lowest
			return v;
		};
		while (last - pos >= 8) {
			uint64_t changes = nonZero(load(pos)) ^ nonZero(load(pos + 1));
			if (!changes) {
				run += 8;
			} else {
				int done = 0;
				for (; changes; changes &= changes - 1) {
					int i = std::countr_zero(changes) >> 3;
					res.push_back(static_cast<uint16_t>(run + i + 1 - done));
					run = 0;
					done = i + 1;
				}
				run = 8 - done;
			}
			pos += 8;
		}
	}
	for (; pos != last; ++pos) {
		++run;
		if ((pos[0] != 0) != (pos[1] != 0)) {
			res.push_back(static_cast<uint16_t>(run));
			run = 0;
		}
	}
	res.push_back(static_cast<uint16_t>(run + 1)); // the last pixel
	if (*last != 0) res.push_back(0);              // end with a (zero) white run
}

} // namespace Symbra
