/*
 * Turns a text into a row of Codabar modules in three passes: settle the guard characters at both
 * ends, check the inner characters while summing the symbol's width, then draw each character from
 * the shared table. The last pass relies on the second, which sizes its buffer and rejects
 * whatever the table lookup could not find.
 */
#include "ODCodabarWriter.h"

#include "ODCodabarCommon.h"
#include "ODWriterHelper.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace Symbra::OneD {

namespace {

bool IsOneOf(wchar_t c, std::wstring_view set) { return set.find(c) != std::wstring_view::npos; }

constexpr std::wstring_view START_END_CHARS = L"ABCD";
constexpr std::wstring_view ALT_START_END_CHARS = L"TN*E";

} // namespace

BitMatrix CodabarWriter::encode(const std::wstring& contents, int width, int height) const
{
	if (contents.empty()) throw std::invalid_argument("Found empty contents");

	std::wstring text = contents;
	// One character cannot hold both guards, so it is always wrapped; a lone "A" becomes "AAA" and
	// is rejected below for its middle letter.
	if (text.size() < 2) {
		text = L'A' + text + L'A';
	} else {
		wchar_t first = text.front(), last = text.back();
		if (IsOneOf(first, START_END_CHARS)) {
			if (!IsOneOf(last, START_END_CHARS)) throw std::invalid_argument("Invalid start/end guards");
		} else if (IsOneOf(first, ALT_START_END_CHARS)) {
			if (!IsOneOf(last, ALT_START_END_CHARS)) throw std::invalid_argument("Invalid start/end guards");
			// Both sets are ordered alike, so a position in one selects the guard in the other:
			// "T12N" becomes "A12B".
			text.front() = START_END_CHARS[ALT_START_END_CHARS.find(first)];
			text.back() = START_END_CHARS[ALT_START_END_CHARS.find(last)];
		} else {
			if (IsOneOf(last, START_END_CHARS) || IsOneOf(last, ALT_START_END_CHARS))
				throw std::invalid_argument("Invalid start/end guards");
			text = L'A' + text + L'A';
		}
	}

	// The two guards are 10 modules each, the gaps 1 module.
	int resultLength = 20 + static_cast<int>(text.size()) - 1;
	// Characters with two wide elements take 9 modules, those with three take 10. "A12A" needs 20
	// + 3 + 18 = 41.
	for (size_t i = 1; i + 1 < text.size(); ++i) {
		wchar_t c = text[i];
		if ((c >= '0' && c <= '9') || c == '-' || c == '$')
			resultLength += 9;
		else if (IsOneOf(c, L"/:+."))
			resultLength += 10;
		else
			throw std::invalid_argument("Cannot encode : '" + WriterHelper::CharToUtf8(c) + "'");
	}

	std::vector<bool> code(resultLength);
	const char* alphabetEnd = Codabar::ALPHABET + std::size(Codabar::ALPHABET) - 1;
	int pos = 0;
	for (size_t i = 0; i < text.size(); ++i) {
		int index =
			static_cast<int>(std::find(Codabar::ALPHABET, alphabetEnd, static_cast<char>(text[i])) - Codabar::ALPHABET);
		int widths[8];
		// The first element is the top bit of seven: '0' (0x003) gives 1 1 1 1 1 2 2.
		for (int j = 0; j < 7; ++j) widths[j] = (Codabar::CHARACTER_ENCODINGS[index] >> (6 - j)) & 1 ? 2 : 1;
		widths[7] = 1; // gap to the next character
		// The last character omits the gap, matching the size() - 1 gaps counted above.
		pos += WriterHelper::AppendPattern(code, pos, widths, i + 1 < text.size() ? 8 : 7, true);
	}

	return render(code, width, height);
}

} // namespace Symbra::OneD
