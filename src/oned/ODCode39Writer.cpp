#include "ODCode39Writer.h"

#include "ODCode39Common.h"
#include "ODWriterHelper.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <stdexcept>
#include <vector>

namespace Symbra::OneD {

namespace {

// Characters written as themselves. '*' is left out although it has a pattern: it is the start/stop character,
// so inside the data it would end the symbol early; full ASCII writes it as "/J".
constexpr std::wstring_view DIRECT = L"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%";

std::wstring ToFullAscii(const std::wstring& contents)
{
	std::wstring res;
	for (wchar_t c : contents) {
		auto add = [&](wchar_t shift, wchar_t letter) {
			res += shift;
			res += letter;
		};
		if (c == 0)
			add('%', 'U');
		else if (c >= 1 && c <= 26)
			add('$', c + 64);
		else if (c >= 27 && c <= 31)
			add('%', c + 38);
		else if (c == ' ' || c == '-' || c == '.' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'))
			res += c;
		else if ((c >= 33 && c <= 44) || c == '/' || c == ':')
			add('/', c + 32);
		else if (c >= 59 && c <= 63)
			add('%', c + 11);
		else if (c == '@')
			add('%', 'V');
		else if (c >= 91 && c <= 95)
			add('%', c - 16);
		else if (c == '`')
			add('%', 'W');
		else if (c >= 'a' && c <= 'z')
			add('+', c - 32);
		else if (c >= 123 && c <= 127)
			add('%', c - 43);
		else {
			char hex[8];
			std::snprintf(hex, sizeof(hex), "%02x", static_cast<unsigned>(c) & 0xFF);
			throw std::invalid_argument(std::string("Requested content contains a non-encodable character: '0x") + hex +
										"'");
		}
	}
	return res;
}

int IndexOf(wchar_t c)
{
	const char* end = Code39::ALPHABET + std::size(Code39::ALPHABET) - 1;
	return static_cast<int>(std::find(Code39::ALPHABET, end, static_cast<char>(c)) - Code39::ALPHABET);
}

// The nine widths (narrow 1, wide 2) of the character with table index `index`.
std::array<int, 9> Widths(int index)
{
	std::array<int, 9> res{};
	for (int i = 0; i < 9; ++i) res[i] = (Code39::CHARACTER_ENCODINGS[index] >> (8 - i)) & 1 ? 2 : 1;
	return res;
}

} // namespace

BitMatrix Code39Writer::encode(const std::wstring& contents, int width, int height) const
{
	if (contents.empty()) throw std::invalid_argument("Found empty contents");
	if (contents.size() > 80) throw std::invalid_argument("Requested contents should be less than 80 digits long");

	std::wstring text = contents;
	if (!std::all_of(text.begin(), text.end(), [](wchar_t c) { return DIRECT.find(c) != std::wstring_view::npos; })) {
		text = ToFullAscii(contents);
		if (text.size() > 80)
			throw std::invalid_argument("Requested contents should be less than 80 digits long, but got " +
										std::to_string(text.size()) + " (extended full ASCII mode)");
	}

	const int n = static_cast<int>(text.size());
	std::vector<bool> code(13 * (n + 2) - 1);
	const auto guard = Widths(IndexOf('*'));
	const int gap[] = {1};
	int pos = WriterHelper::AppendPattern(code, 0, guard, true);
	pos += WriterHelper::AppendPattern(code, pos, gap, false);
	for (wchar_t c : text) {
		pos += WriterHelper::AppendPattern(code, pos, Widths(IndexOf(c)), true);
		pos += WriterHelper::AppendPattern(code, pos, gap, false);
	}
	WriterHelper::AppendPattern(code, pos, guard, true);

	return render(code, width, height);
}

} // namespace Symbra::OneD
