#include "ODCode39Writer.h"

#include "ODCode39Common.h"
#include "ODCode39Reader.h"
#include "ODWriterHelper.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace Symbra::OneD {

namespace {

// Characters written as themselves. '*' is left out although it has a pattern: it is the start/stop character,
// so inside the data it would end the symbol early; full ASCII writes it as "/J".
constexpr std::wstring_view DIRECT = L"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%";

int IndexOf(char c)
{
	const char* end = Code39::ALPHABET + std::size(Code39::ALPHABET) - 1;
	return static_cast<int>(std::find(Code39::ALPHABET, end, c) - Code39::ALPHABET);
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

	std::string text;
	if (std::all_of(contents.begin(), contents.end(),
					[](wchar_t c) { return DIRECT.find(c) != std::wstring_view::npos; })) {
		text.assign(contents.begin(), contents.end());
	} else {
		wchar_t unencodable = 0;
		auto fullAscii = EncodeCode39AndCode93FullASCII(contents, "$%/+", &unencodable);
		if (!fullAscii) {
			char hex[8];
			std::snprintf(hex, sizeof(hex), "%02x", static_cast<unsigned>(unencodable) & 0xFF);
			throw std::invalid_argument(std::string("Requested content contains a non-encodable character: '0x") + hex +
										"'");
		}
		text = std::move(*fullAscii);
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
	for (char c : text) {
		pos += WriterHelper::AppendPattern(code, pos, Widths(IndexOf(c)), true);
		pos += WriterHelper::AppendPattern(code, pos, gap, false);
	}
	WriterHelper::AppendPattern(code, pos, guard, true);

	return render(code, width, height);
}

} // namespace Symbra::OneD
