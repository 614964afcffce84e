/*
 * Rewrites the text with full-ASCII shift pairs, appends two check characters, and lays out each
 * character's nine table bits between two '*' guards, with a closing bar, for render to scale.
 */
#include "ODCode93Writer.h"

#include "ODCode39Reader.h"
#include "ODCode93Common.h"
#include "ODWriterHelper.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace Symbra::OneD {

namespace {

int IndexOf(char c)
{
	// Leaves out the terminating zero; a character missing from the table would give 48, one past
	// the last pattern.
	const char* end = Code93::ALPHABET + std::size(Code93::ALPHABET) - 1;
	return static_cast<int>(std::find(Code93::ALPHABET, end, c) - Code93::ALPHABET);
}

int AppendCharacter(std::vector<bool>& code, int pos, int bits)
{
	// Bit 8 is the leftmost module.
	for (int i = 0; i < 9; ++i) code[pos + i] = (bits >> (8 - i)) & 1;
	return 9;
}

} // namespace

BitMatrix Code93Writer::encode(const std::wstring& contents, int width, int height) const
{
	// a, b, c, d are the shift characters ($), (%), (/) and (+).
	wchar_t unencodable = 0;
	auto extended = EncodeCode39AndCode93FullASCII(contents, "abcd", &unencodable);
	if (!extended)
		throw std::invalid_argument("Requested content contains a non-encodable character: '" +
									WriterHelper::CharToUtf8(unencodable) + "'");
	std::string text = std::move(*extended);
	if (text.empty()) throw std::invalid_argument("Found empty contents");
	// Shift pairs count as two: 41 lower-case letters become 82 characters and are rejected.
	if (text.size() > 80)
		throw std::invalid_argument(
			"Requested contents should be less than 80 digits long after converting to extended encoding");

	text += Code93::CheckCharacter(text, 20);
	// Must come second, as it also covers the first check character.
	text += Code93::CheckCharacter(text, 15);

	const int star = Code93::CHARACTER_ENCODINGS[IndexOf('*')];
	// The size includes both check characters: "A" takes 9 * (3 + 2) + 1 = 46 modules.
	std::vector<bool> code(9 * (text.size() + 2) + 1);
	int pos = AppendCharacter(code, 0, star);
	for (char c : text) pos += AppendCharacter(code, pos, Code93::CHARACTER_ENCODINGS[IndexOf(c)]);
	pos += AppendCharacter(code, pos, star);
	code[pos] = true; // termination bar

	return render(code, width, height);
}

} // namespace Symbra::OneD
