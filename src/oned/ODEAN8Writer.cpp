/*
 * Turns eight digits into a 67-module row, four on each side of the middle guard, which render
 * then scales to the image.
 */
#include "ODEAN8Writer.h"

#include "ODUPCEANCommon.h"
#include "ODWriterHelper.h"

#include <vector>

namespace Symbra::OneD {

namespace {
constexpr int CODE_WIDTH = 3 + 7 * 4 + 5 + 7 * 4 + 3;
} // namespace

BitMatrix EAN8Writer::encode(const std::wstring& contents, int width, int height) const
{
	auto digits = UPCEANCommon::DigitString2IntArray<8>(contents);

	std::vector<bool> code(CODE_WIDTH);
	int pos = WriterHelper::AppendPattern(code, 0, UPCEANCommon::START_END_PATTERN, true);
	// Every left digit uses L widths, so unlike in EAN-13 no further digit is implied by parities.
	for (int i = 0; i <= 3; ++i)
		pos += WriterHelper::AppendPattern(code, pos, UPCEANCommon::L_PATTERNS[digits[i]], false);
	pos += WriterHelper::AppendPattern(code, pos, UPCEANCommon::MIDDLE_PATTERN, false);
	// These are the left half's widths again, but starting with a bar.
	for (int i = 4; i <= 7; ++i)
		pos += WriterHelper::AppendPattern(code, pos, UPCEANCommon::L_PATTERNS[digits[i]], true);
	WriterHelper::AppendPattern(code, pos, UPCEANCommon::START_END_PATTERN, true);

	return render(code, width, height);
}

} // namespace Symbra::OneD
