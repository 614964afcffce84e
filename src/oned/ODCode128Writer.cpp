#include "ODCode128Writer.h"

#include "ODCode128Patterns.h"
#include "ODWriterHelper.h"

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace Symbra::OneD {

namespace {

constexpr wchar_t ESCAPE_FNC_1 = 241;
constexpr wchar_t ESCAPE_FNC_2 = 242;
constexpr wchar_t ESCAPE_FNC_3 = 243;
constexpr wchar_t ESCAPE_FNC_4 = 244;

enum class CType { Uncodable, OneDigit, TwoDigits, Fnc1 };
enum class CodeSet { None, A, B, C };

bool IsDigit(wchar_t c) { return c >= '0' && c <= '9'; }

CType FindCType(const std::wstring& value, int start)
{
	int last = static_cast<int>(value.size());
	if (start >= last) return CType::Uncodable;
	wchar_t c = value[start];
	if (c == ESCAPE_FNC_1) return CType::Fnc1;
	if (!IsDigit(c)) return CType::Uncodable;
	if (start + 1 >= last) return CType::OneDigit;
	return IsDigit(value[start + 1]) ? CType::TwoDigits : CType::OneDigit;
}

CodeSet ChooseCode(const std::wstring& value, int start, CodeSet oldCode)
{
	CType lookahead = FindCType(value, start);
	if (lookahead == CType::OneDigit) return oldCode == CodeSet::A ? CodeSet::A : CodeSet::B;
	if (lookahead == CType::Uncodable) {
		if (start < static_cast<int>(value.size())) {
			wchar_t c = value[start];
			if (c < ' ' || (oldCode == CodeSet::A && (c < '`' || (c >= ESCAPE_FNC_1 && c <= ESCAPE_FNC_4))))
				return CodeSet::A; // control characters, and what set A also holds while in A
		}
		return CodeSet::B;
	}
	if (oldCode == CodeSet::A && lookahead == CType::Fnc1) return CodeSet::A;
	if (oldCode == CodeSet::C) return CodeSet::C;
	if (oldCode == CodeSet::B) {
		if (lookahead == CType::Fnc1) return CodeSet::B;
		// Two digits: switching to C only pays off for at least four of them.
		lookahead = FindCType(value, start + 2);
		if (lookahead == CType::Uncodable || lookahead == CType::OneDigit) return CodeSet::B;
		if (lookahead == CType::Fnc1) return FindCType(value, start + 3) == CType::TwoDigits ? CodeSet::C : CodeSet::B;
		// At least four digits: an odd count is better started in B.
		int index = start + 4;
		while ((lookahead = FindCType(value, index)) == CType::TwoDigits) index += 2;
		return lookahead == CType::OneDigit ? CodeSet::B : CodeSet::C;
	}
	// At the start, or in A with digits ahead.
	if (lookahead == CType::Fnc1) lookahead = FindCType(value, start + 1);
	return lookahead == CType::TwoDigits ? CodeSet::C : CodeSet::B;
}

} // namespace

BitMatrix Code128Writer::encode(const std::wstring& contents, int width, int height) const
{
	const int length = static_cast<int>(contents.size());
	if (length < 1 || length > 80) throw std::invalid_argument("Contents length should be between 1 and 80 characters");
	// As an unsigned value: wchar_t is signed on x86-64, where a code unit of 0x80000000 or more would otherwise
	// pass as a control character and index the pattern table below its start.
	for (wchar_t c : contents)
		if (static_cast<uint32_t>(c) >= 128 && (c < ESCAPE_FNC_1 || c > ESCAPE_FNC_4))
			throw std::invalid_argument("Bad character in input: " + WriterHelper::CharToUtf8(c));

	std::vector<int> values;
	CodeSet codeSet = CodeSet::None;
	for (int position = 0; position < length;) {
		CodeSet newCodeSet = ChooseCode(contents, position, codeSet);
		if (newCodeSet == codeSet) {
			wchar_t c = contents[position];
			int value;
			switch (c) {
			case ESCAPE_FNC_1:
				value = Code128::CODE_FNC_1;
				break;
			case ESCAPE_FNC_2:
				value = Code128::CODE_FNC_2;
				break;
			case ESCAPE_FNC_3:
				value = Code128::CODE_FNC_3;
				break;
			case ESCAPE_FNC_4:
				value = codeSet == CodeSet::A ? Code128::CODE_CODE_A : Code128::CODE_CODE_B;
				break;
			default:
				if (codeSet == CodeSet::C) {
					value = (c - '0') * 10 + (contents[position + 1] - '0');
					++position;
				} else {
					value = c - ' ';
					if (codeSet == CodeSet::A && value < 0) value += '`'; // control characters
				}
			}
			values.push_back(value);
			++position;
		} else {
			if (codeSet == CodeSet::None)
				values.push_back(newCodeSet == CodeSet::A   ? Code128::CODE_START_A
								 : newCodeSet == CodeSet::B ? Code128::CODE_START_B
															: Code128::CODE_START_C);
			else
				values.push_back(newCodeSet == CodeSet::A   ? Code128::CODE_CODE_A
								 : newCodeSet == CodeSet::B ? Code128::CODE_CODE_B
															: Code128::CODE_CODE_C);
			codeSet = newCodeSet;
		}
	}

	int checkSum = values[0];
	for (size_t i = 1; i < values.size(); ++i) checkSum += static_cast<int>(i) * values[i];
	values.push_back(checkSum % 103);

	std::vector<bool> code(values.size() * 11 + 13);
	int pos = 0;
	for (int v : values) pos += WriterHelper::AppendPattern(code, pos, Code128::CODE_PATTERNS[v], true);
	pos += WriterHelper::AppendPattern(code, pos, Code128::CODE_PATTERNS[Code128::CODE_STOP], true);
	code[pos] = code[pos + 1] = true; // the stop character's final 2-module bar

	return render(code, width, height);
}

} // namespace Symbra::OneD
