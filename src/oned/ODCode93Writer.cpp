#include "ODCode93Writer.h"

#include "ODCode93Common.h"
#include "ODWriterHelper.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace Symbra::OneD {

namespace {

// The text in the characters of the symbol; a, b, c, d are the shifts ($), (%), (/) and (+).
std::string ToExtended(const std::wstring& contents)
{
	std::string res;
	for (wchar_t c : contents) {
		auto add = [&](char shift, int letter) {
			res += shift;
			res += static_cast<char>(letter);
		};
		if (c == 0)
			add('b', 'U');
		else if (c >= 1 && c <= 26)
			add('a', c + 64);
		else if (c >= 27 && c <= 31)
			add('b', c + 38);
		else if (c == ' ' || c == '$' || c == '%' || c == '+' || (c >= '-' && c <= '9') || (c >= 'A' && c <= 'Z'))
			res += static_cast<char>(c);
		else if (c >= 33 && c <= 44)
			add('c', c + 32);
		else if (c == ':')
			add('c', 'Z');
		else if (c >= 59 && c <= 63)
			add('b', c + 11);
		else if (c == '@')
			add('b', 'V');
		else if (c >= 91 && c <= 95)
			add('b', c - 16);
		else if (c == '`')
			add('b', 'W');
		else if (c >= 'a' && c <= 'z')
			add('d', c - 32);
		else if (c >= 123 && c <= 127)
			add('b', c - 43);
		else
			throw std::invalid_argument("Requested content contains a non-encodable character: '" +
										WriterHelper::CharToUtf8(c) + "'");
	}
	return res;
}

int IndexOf(char c)
{
	const char* end = Code93::ALPHABET + std::size(Code93::ALPHABET) - 1;
	return static_cast<int>(std::find(Code93::ALPHABET, end, c) - Code93::ALPHABET);
}

// Check character over `text` with weights 1 ... maxWeight counted from the right, repeating.
char CheckCharacter(const std::string& text, int maxWeight)
{
	int weight = 1, total = 0;
	for (auto it = text.rbegin(); it != text.rend(); ++it) {
		total += IndexOf(*it) * weight;
		if (++weight > maxWeight) weight = 1;
	}
	return Code93::ALPHABET[total % 47];
}

int AppendCharacter(std::vector<bool>& code, int pos, int bits)
{
	for (int i = 0; i < 9; ++i) code[pos + i] = (bits >> (8 - i)) & 1;
	return 9;
}

} // namespace

BitMatrix Code93Writer::encode(const std::wstring& contents, int width, int height) const
{
	std::string text = ToExtended(contents);
	if (text.empty()) throw std::invalid_argument("Found empty contents");
	if (text.size() > 80)
		throw std::invalid_argument(
			"Requested contents should be less than 80 digits long after converting to extended encoding");

	text += CheckCharacter(text, 20);
	text += CheckCharacter(text, 15);

	const int star = Code93::CHARACTER_ENCODINGS[IndexOf('*')];
	std::vector<bool> code(9 * (text.size() + 2) + 1);
	int pos = AppendCharacter(code, 0, star);
	for (char c : text) pos += AppendCharacter(code, pos, Code93::CHARACTER_ENCODINGS[IndexOf(c)]);
	pos += AppendCharacter(code, pos, star);
	code[pos] = true; // termination bar

	return render(code, width, height);
}

} // namespace Symbra::OneD
