#pragma once

#include "Barcode.h"
#include "Pattern.h"
#include "ReaderOptions.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <limits>
#include <memory>
#include <utility>

namespace Symbra::OneD {

/// Reader of one linear symbology on the run lengths of a single image row. The linear reader
/// (OneD::Reader) calls `decodePattern` for each row it scans, forward and reversed.
class RowReader {
protected:
	const ReaderOptions& _opts;

public:
	explicit RowReader(const ReaderOptions& opts)
		: _opts(opts)
	{
	}
	explicit RowReader(ReaderOptions&& opts) = delete;
	virtual ~RowReader() {}

	/// Per-image state of readers that combine several rows (DataBar pairs, DX film edge clock tracks).
	/// The linear reader creates one empty state per row reader and scan and hands it to every call.
	struct DecodingState {
		virtual ~DecodingState() = default;
		/// Set by the linear reader before each call once the state exists: whether the row is read from its far
		/// end (the reversed row), so that positions kept across calls can be held in the row's own direction.
		bool reversed = false;
	};

	/// Looks for a symbol in `next`, which starts at a bar. On return `next` is the empty view when
	/// nothing more is to be found in this row; otherwise the caller may go on from its position.
	virtual Result decodePattern(int rowNumber, PatternView& next, std::unique_ptr<DecodingState>& state) const = 0;

	/// Thresholds (bars, spaces) that separate narrow from wide elements in `view`, or (0, 0) when
	/// the widths do not form a plausible two-width pattern.
	static std::pair<PatternType, PatternType> NarrowWideThreshold(const PatternView& view)
	{
		PatternType m[2] = {std::numeric_limits<PatternType>::max(), std::numeric_limits<PatternType>::max()};
		PatternType M[2] = {0, 0};
		for (int i = 0; i < view.size(); ++i) {
			m[i & 1] = std::min(m[i & 1], view[i]);
			M[i & 1] = std::max(M[i & 1], view[i]);
		}
		PatternType t[2];
		for (int i = 0; i < 2; ++i) {
			const int p = i, q = 1 - i;
			// The widest element of a parity may be at most ~4 narrow ones of either parity, and the narrow
			// ones of both parities must be similar. (The widest element of the other parity is no measure: a
			// character whose wide elements are all spaces, like Code 39 '+', has only narrow bars.)
			if (M[p] > 4 * m[p] + 4 || M[p] > 4 * m[q] + 4 || m[p] > 2 * m[q] + 2) return {0, 0};
			t[p] = static_cast<PatternType>(std::max((m[p] + M[p]) / 2, m[p] * 3 / 2));
		}
		return {t[0], t[1]};
	}

	/// One bit per element (first element most significant), set for wide elements; -1 on failure.
	static int NarrowWideBitPattern(const PatternView& view)
	{
		const auto [bar, space] = NarrowWideThreshold(view);
		if (bar == 0 || space == 0) return -1;
		const PatternType threshold[2] = {bar, space};
		int pattern = 0;
		for (int i = 0; i < view.size(); ++i) {
			if (view[i] > threshold[i & 1] * 2) return -1;
			pattern = (pattern << 1) | (view[i] > threshold[i & 1] ? 1 : 0);
		}
		return pattern;
	}

	/// The normalized module widths of the first LEN elements written as bits: a run of 1s for each
	/// bar, of 0s for each space, first element most significant. 0 if normalisation fails.
	template<int LEN, int SUM>
	static int OneToFourBitPattern(const PatternView& view)
	{
		static_assert(SUM < 32, "the bit pattern must fit into an int");
		const auto norm = NormalizedPattern<LEN, SUM>(view);
		int pattern = 0;
		int sum = 0;
		for (int i = 0; i < LEN; ++i) {
			if (norm[i] < 0) return 0;
			sum += norm[i];
			pattern <<= norm[i];
			if (i % 2 == 0) pattern |= (1 << norm[i]) - 1;
		}
		return sum == SUM ? pattern : 0;
	}

	/// The character of `alphabet` at the index where `table` holds `pattern`, or 0.
	template<typename T, size_t N, size_t M>
	static char LookupBitPattern(int pattern, const T (&table)[N], const char (&alphabet)[M])
	{
		static_assert(M >= N, "one character per table entry");
		for (size_t i = 0; i < N; ++i)
			if (table[i] == pattern) return alphabet[i];
		return 0;
	}

	template<typename T, size_t N, size_t M>
	static char LookupBitPattern(int pattern, const std::array<T, N>& table, const char (&alphabet)[M])
	{
		static_assert(M >= N, "one character per table entry");
		for (size_t i = 0; i < N; ++i)
			if (table[i] == pattern) return alphabet[i];
		return 0;
	}

	/// Average deviation of the observed `counters` from the module widths of `pattern`, relative to
	/// the total width. The largest float when the widths do not fit at all.
	static float PatternMatchVariance(const PatternType* counters, const int* pattern, size_t length,
									  float maxIndividualVariance)
	{
		int total = 0, patternLength = 0;
		for (size_t i = 0; i < length; ++i) {
			total += counters[i];
			patternLength += pattern[i];
		}
		if (total < patternLength || patternLength == 0) return std::numeric_limits<float>::max();

		const float unitBarWidth = float(total) / patternLength;
		maxIndividualVariance *= unitBarWidth;
		float totalVariance = 0;
		for (size_t i = 0; i < length; ++i) {
			const float variance = std::abs(counters[i] - pattern[i] * unitBarWidth);
			if (variance > maxIndividualVariance) return std::numeric_limits<float>::max();
			totalVariance += variance;
		}
		return totalVariance / total;
	}

	template<typename P>
	static float PatternMatchVariance(const PatternView& view, const P& pattern, float maxIndividualVariance)
	{
		return PatternMatchVariance(view.data(), std::data(pattern), std::size(pattern), maxIndividualVariance);
	}

	/// Index of the pattern in `patterns` that matches the first elements of `view` best (with an average
	/// variance below `maxAvgVariance`), or -1. With `requireUnambiguousMatch`, a tie with the best so far
	/// clears the index (a later, strictly better pattern can still win).
	template<typename Patterns>
	static int DecodeDigit(const PatternView& view, const Patterns& patterns, float maxAvgVariance,
						   float maxIndividualVariance, bool requireUnambiguousMatch = true)
	{
		float bestVariance = maxAvgVariance;
		int bestMatch = -1;
		for (int i = 0; i < static_cast<int>(std::size(patterns)); ++i) {
			const float variance = PatternMatchVariance(view, patterns[i], maxIndividualVariance);
			if (variance < bestVariance) {
				bestVariance = variance;
				bestMatch = i;
			} else if (requireUnambiguousMatch && variance == bestVariance) {
				bestMatch = -1;
			}
		}
		return bestMatch;
	}
};

} // namespace Symbra::OneD
