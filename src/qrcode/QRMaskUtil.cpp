#include "qrcode/QRMaskUtil.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace Symbra::QRCode::MaskUtil {

namespace {

constexpr int PAD = 4; // light modules added on both ends of a line: outside the symbol counts as light

// Lines of the symbol (its rows, or its columns) as 0/1 bytes, each padded with light modules on both ends
// so that the finder-pattern check needs no bounds tests.
struct Lines {
	int count;
	int length;
	int stride;
	std::vector<uint8_t> data;

	Lines(int count, int length)
		: count(count)
		, length(length)
		, stride(length + 2 * PAD)
		, data(static_cast<size_t>(count) * stride, 0)
	{
	}
	const uint8_t* line(int l) const { return data.data() + static_cast<size_t>(l) * stride + PAD; }
	uint8_t* line(int l) { return data.data() + static_cast<size_t>(l) * stride + PAD; }

	static Lines Rows(const TritMatrix& m)
	{
		Lines rows(m.height(), m.width());
		const Trit* src = m.data();
		for (int y = 0; y < m.height(); ++y) {
			uint8_t* dst = rows.line(y);
			for (int x = 0; x < m.width(); ++x) dst[x] = *src++ == Trit::On;
		}
		return rows;
	}

	Lines transposed() const
	{
		Lines res(length, count);
		for (int l = 0; l < count; ++l) {
			const uint8_t* src = line(l);
			for (int i = 0; i < length; ++i) res.data[static_cast<size_t>(i) * res.stride + PAD + l] = src[i];
		}
		return res;
	}
};

// Every run of five or more equal modules costs its length - 2. Counted without branches (the modules of a
// masked symbol are close to random, so branches would mostly be mispredicted): a run of length L >= 5 holds
// L - 4 windows of five equal modules, and the first of them adds 2 more.
int RunPenalty(const Lines& lines)
{
	int penalty = 0;
	for (int l = 0; l < lines.count; ++l) {
		const uint8_t* p = lines.line(l);
		// modules are 0 or 1, so XOR tells unequal neighbours apart without comparisons
		for (int i = 4; i < lines.length; ++i) {
			int window =
				1 - ((p[i] ^ p[i - 1]) | (p[i - 1] ^ p[i - 2]) | (p[i - 2] ^ p[i - 3]) | (p[i - 3] ^ p[i - 4]));
			int first = i == 4 ? 1 : p[i - 4] ^ p[i - 5];
			penalty += window * (1 + 2 * first);
		}
	}
	return penalty;
}

// 40 for every dark-light-dark-dark-dark-light-dark sequence with four light modules before or after it. A
// 15-bit register holds the four modules before the sequence, its seven and the four after it.
int FinderPatternPenalty(const Lines& lines)
{
	if (lines.length < 7) return 0;
	int count = 0;
	for (int l = 0; l < lines.count; ++l) {
		const uint8_t* p = lines.line(l) - PAD; // p[j] is module j - PAD of the line
		unsigned r = 0;
		for (int j = 0; j < 14; ++j) r = (r << 1) | p[j];
		// p[j] ends the window of the sequence that starts at module j - 10
		for (int j = 14; j <= lines.length + 7; ++j) {
			r = ((r << 1) | p[j]) & 0x7FFF;
			unsigned middle = (r >> 4) & 0x7F;
			count += (middle == 0x5D) & (((r >> 11) == 0) | ((r & 0xF) == 0));
		}
	}
	return 40 * count;
}

} // namespace

int CalculateMaskPenalty(const TritMatrix& matrix)
{
	const Lines rows = Lines::Rows(matrix);
	const Lines cols = rows.transposed();
	int penalty = RunPenalty(rows) + RunPenalty(cols) + FinderPatternPenalty(rows) + FinderPatternPenalty(cols);

	int darkCount = 0;
	for (int y = 0; y < rows.count; ++y) {
		const uint8_t* p = rows.line(y);
		for (int x = 0; x < rows.length; ++x) darkCount += p[x];
		if (y + 1 < rows.count) {
			// 3 for every 2 x 2 block of equal modules
			const uint8_t* q = rows.line(y + 1);
			int blocks = 0;
			for (int x = 0; x + 1 < rows.length; ++x)
				blocks += 1 - ((p[x] ^ p[x + 1]) | (p[x] ^ q[x]) | (p[x] ^ q[x + 1]));
			penalty += 3 * blocks;
		}
	}

	const int total = matrix.width() * matrix.height();
	if (total > 0) penalty += 10 * (std::abs(2 * darkCount - total) * 10 / total);
	return penalty;
}

} // namespace Symbra::QRCode::MaskUtil
