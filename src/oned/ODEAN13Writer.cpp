/*
 * Turns thirteen digits into a 95-module row of bars and spaces, each piece appended where the
 * previous one ended, which render then scales.
 */
#include "ODEAN13Writer.h"

#include "ODUPCEANCommon.h"
#include "ODWriterHelper.h"

#include <vector>

namespace Symbra::OneD {

namespace {
constexpr int CODE_WIDTH = 3 + 7 * 6 + 5 + 7 * 6 + 3;
} // namespace

BitMatrix EAN13Writer::encode(const std::wstring& contents, int width, int height) const
{
	auto digits = UPCEANCommon::DigitString2IntArray<13>(contents);
	const int parities = UPCEANCommon::FIRST_DIGIT_PARITIES[digits[0]];

	std::vector<bool> code(CODE_WIDTH);
	int pos = WriterHelper::AppendPattern(code, 0, UPCEANCommon::START_END_PATTERN, true);
	for (int i = 1; i <= 6; ++i) {
		int digit = digits[i];
		// The first digit is not drawn: bits 5 down to 0 of its parities select, for digits 1 to
		// 6, the G widths, stored ten entries after the L ones.
		if ((parities >> (6 - i)) & 1) digit += 10;
		pos += WriterHelper::AppendPattern(code, pos, UPCEANCommon::L_AND_G_PATTERNS[digit], false);
	}
	pos += WriterHelper::AppendPattern(code, pos, UPCEANCommon::MIDDLE_PATTERN, false);
	for (int i = 7; i <= 12; ++i)
		pos += WriterHelper::AppendPattern(code, pos, UPCEANCommon::L_PATTERNS[digits[i]], true);
	WriterHelper::AppendPattern(code, pos, UPCEANCommon::START_END_PATTERN, true);

	return render(code, width, height);
}

} // namespace Symbra::OneD
