/*
 * Checks the digits, then draws them in pairs between a start and an end pattern, the first of
 * each pair as bars and the second as the spaces between them.
 */
#include "ODITFWriter.h"

#include "ODWriterHelper.h"

#include <array>
#include <stdexcept>
#include <vector>

namespace Symbra::OneD {

namespace {

constexpr int START_PATTERN[] = {1, 1, 1, 1};
constexpr int END_PATTERN[] = {3, 1, 1};

// Bar or space widths of each digit, narrow 1 and wide 3.
constexpr std::array<std::array<int, 5>, 10> PATTERNS = {{
	{1, 1, 3, 3, 1}, // 0
	{3, 1, 1, 1, 3}, // 1
	{1, 3, 1, 1, 3}, // 2
	{3, 3, 1, 1, 1}, // 3
	{1, 1, 3, 1, 3}, // 4
	{3, 1, 3, 1, 1}, // 5
	{1, 3, 3, 1, 1}, // 6
	{1, 1, 1, 3, 3}, // 7
	{3, 1, 1, 3, 1}, // 8
	{1, 3, 1, 3, 1}, // 9
}};

} // namespace

BitMatrix ITFWriter::encode(const std::wstring& contents, int width, int height) const
{
	const size_t length = contents.size();
	if (length == 0) throw std::invalid_argument("Found empty contents");
	// The pair loop reads contents[i + 1], so a last digit without a partner must be refused.
	if (length % 2 != 0) throw std::invalid_argument("The length of the input should be even");
	if (length > 80) throw std::invalid_argument("Requested contents should be less than 80 digits long");
	for (wchar_t c : contents)
		if (c < '0' || c > '9') throw std::invalid_argument("Contents should contain only digits: 0-9");

	// A digit has three narrow and two wide elements, 3 + 2 * 3 = 9 modules; the start (4) and end
	// (5) patterns add the other 9.
	std::vector<bool> code(9 + 9 * length);
	int pos = WriterHelper::AppendPattern(code, 0, START_PATTERN, true);
	for (size_t i = 0; i < length; i += 2) {
		const auto& bars = PATTERNS[contents[i] - '0'];
		const auto& spaces = PATTERNS[contents[i + 1] - '0'];
		int encoding[10];
		for (int j = 0; j < 5; ++j) {
			// For "12" this gives 3 1 1 3 1 1 1 1 3 3. It ends in a space, so the next pair can
			// start with a bar.
			encoding[2 * j] = bars[j];
			encoding[2 * j + 1] = spaces[j];
		}
		pos += WriterHelper::AppendPattern(code, pos, encoding, true);
	}
	WriterHelper::AppendPattern(code, pos, END_PATTERN, true);

	return render(code, width, height);
}

} // namespace Symbra::OneD
