/*
 * Maps eight measured run lengths to a 17-module pattern, and such a pattern to its codeword
 * value. GetDecodedValue first resamples the runs and looks for an exact table entry, then falls
 * back to the nearest run ratios. Its result is still a pattern, which GetCodeword translates in a
 * separate step.
 */
#include "pdf417/PDFCodewordDecoder.h"

#include "pdf417/PDFCodewordTable.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace Symbra::Pdf417 {

namespace {

using Ratios = std::array<float, CodewordDecoder::BARS_IN_MODULE>;

/// Run lengths of each PATTERN_TABLE entry as fractions of its 17 modules.
const std::vector<Ratios>& RATIOS_TABLE()
{
	// Built once on first use; entry i belongs to PATTERN_TABLE[i], which ClosestDecodedValue
	// relies on.
	static const std::vector<Ratios> table = [] {
		std::vector<Ratios> res(PATTERN_TABLE.size());
		for (size_t i = 0; i < PATTERN_TABLE.size(); ++i) {
			// The table stores only the low 16 bits, so the leading bar module is put back. Runs
			// are peeled off from the last module backwards, hence the reversed index when
			// storing.
			int pattern = PATTERN_TABLE[i] | 0x10000;
			int bit = pattern & 1;
			for (int j = 0; j < CodewordDecoder::BARS_IN_MODULE; ++j) {
				float size = 0;
				while ((pattern & 1) == bit) {
					size += 1;
					pattern >>= 1;
				}
				bit = pattern & 1;
				res[i][CodewordDecoder::BARS_IN_MODULE - j - 1] = size / CodewordDecoder::MODULES_IN_CODEWORD;
			}
		}
		return res;
	}();
	return table;
}

std::array<int, CodewordDecoder::BARS_IN_MODULE>
SampleBitCounts(const std::array<int, CodewordDecoder::BARS_IN_MODULE>& counts)
{
	float sum = 0;
	for (int c : counts) sum += static_cast<float>(c);
	std::array<int, CodewordDecoder::BARS_IN_MODULE> result = {};
	int index = 0;
	int sumPrevious = 0;
	for (int i = 0; i < CodewordDecoder::MODULES_IN_CODEWORD; ++i) {
		// Samples at the centre of each of 17 equal slices. Runs {16, 2, 2, 2, 2, 2, 4, 4} total
		// 34, so samples fall at 1, 3, 5 and so on, giving {8, 1, 1, 1, 1, 1, 2, 2}.
		const float sampleIndex = sum / (2 * CodewordDecoder::MODULES_IN_CODEWORD) +
								  (static_cast<float>(i) * sum) / CodewordDecoder::MODULES_IN_CODEWORD;
		// Stopping at the last run keeps the index in range; that run takes the remaining samples.
		while (index < CodewordDecoder::BARS_IN_MODULE - 1 &&
			   static_cast<float>(sumPrevious + counts[index]) <= sampleIndex) {
			sumPrevious += counts[index];
			++index;
		}
		++result[index];
	}
	return result;
}

int BitValue(const std::array<int, CodewordDecoder::BARS_IN_MODULE>& counts)
{
	int result = 0;
	for (int i = 0; i < CodewordDecoder::BARS_IN_MODULE; ++i)
		for (int bit = 0; bit < counts[i]; ++bit) result = (result << 1) | (i % 2 == 0 ? 1 : 0);
	return result;
}

int ClosestDecodedValue(const std::array<int, CodewordDecoder::BARS_IN_MODULE>& counts)
{
	int sum = 0;
	for (int c : counts) sum += c;
	Ratios ratios = {};
	if (sum > 1)
		for (int i = 0; i < CodewordDecoder::BARS_IN_MODULE; ++i) ratios[i] = static_cast<float>(counts[i]) / sum;

	float bestError = std::numeric_limits<float>::max();
	int best = -1;
	const auto& table = RATIOS_TABLE();
	for (size_t j = 0; j < table.size(); ++j) {
		float error = 0;
		for (int k = 0; k < CodewordDecoder::BARS_IN_MODULE; ++k) {
			const float diff = table[j][k] - ratios[k];
			error += diff * diff;
			// The error can only grow, so a partial sum that reaches the best one rules the entry
			// out.
			if (error >= bestError) break;
		}
		if (error < bestError) {
			bestError = error;
			best = PATTERN_TABLE[j] | 0x10000;
		}
	}
	return best;
}

} // namespace

int CodewordDecoder::GetDecodedValue(const std::array<int, BARS_IN_MODULE>& moduleBitCount)
{
	const int value = BitValue(SampleBitCounts(moduleBitCount));
	if (GetCodeword(value) != -1) return value;
	// Uses the raw run lengths, because resampling has already rounded away their proportions.
	return ClosestDecodedValue(moduleBitCount);
}

int CodewordDecoder::GetCodeword(int symbol)
{
	if (symbol < 0x10000 || symbol > 0x1FFFF) return -1;
	const auto key = static_cast<uint16_t>(symbol & 0xFFFF);
	// The binary search needs PATTERN_TABLE in ascending order, with PATTERN_CODEWORDS in the same
	// order.
	auto it = std::lower_bound(PATTERN_TABLE.begin(), PATTERN_TABLE.end(), key);
	if (it == PATTERN_TABLE.end() || *it != key) return -1;
	// Stored numbers are one higher than the value: 1 gives 0 and 929 gives 928.
	return (PATTERN_CODEWORDS[it - PATTERN_TABLE.begin()] - 1) % NUMBER_OF_CODEWORDS;
}

} // namespace Symbra::Pdf417
