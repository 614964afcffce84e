#pragma once

#include "Range.h"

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
	res.assign(width + 2, 0);
	if (width <= 0) {
		res.resize(1);
		return;
	}

	auto* entry = res.data() + (b_row[0] != 0 ? 1 : 0);
	auto pos = b_row.begin();
	const auto last = b_row.end() - 1;

	if constexpr (std::is_pointer_v<I>) {
		// Contiguous bytes: when the next 8 bytes equal the 8 bytes one further on, the run grows by 8.
		while (last - pos >= 8) {
			uint64_t a, b;
			std::memcpy(&a, pos, 8);
			std::memcpy(&b, pos + 1, 8);
			if (a == b) {
				*entry += 8;
				pos += 8;
				continue;
			}
			// Bytes can differ without differing in colour (any non-zero value is black).
			for (int i = 0; i < 8; ++i, ++pos) {
				++*entry;
				if ((pos[0] != 0) != (pos[1] != 0)) ++entry;
			}
		}
	}
	for (; pos != last; ++pos) {
		++*entry;
		if ((pos[0] != 0) != (pos[1] != 0)) ++entry;
	}
	++*entry;                // the last pixel
	if (*last != 0) ++entry; // end with a (zero) white run
	res.resize(entry - res.data() + 1);
}

} // namespace Symbra
