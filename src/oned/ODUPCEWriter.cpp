/*
 * Encodes 7 or 8 digits as UPC-E bars: only the middle six are drawn, while the number system and
 * check digit select their L or G patterns.
 */
#include "ODUPCEWriter.h"

#include "ODUPCEANCommon.h"
#include "ODWriterHelper.h"

#include <stdexcept>
#include <vector>

namespace Symbra::OneD {

namespace {
constexpr int CODE_WIDTH = 3 + 7 * 6 + 6;
} // namespace

BitMatrix UPCEWriter::encode(const std::wstring& contents, int width, int height) const
{
	// The check digit of a UPC-E number is the one of its expanded UPC-A form.
	int checkDigit = -1;
	if (contents.size() == 7 || contents.size() == 8) {
		std::wstring upca = UPCEANCommon::ConvertUPCEtoUPCA(contents);
		// Input with a wrong length or a non-digit keeps -1 here and makes DigitString2IntArray
		// throw.
		bool allDigits = true;
		for (wchar_t c : upca) allDigits = allDigits && c >= '0' && c <= '9';
		if (allDigits) checkDigit = GTIN::ComputeCheckDigit(upca, contents.size() == 8) - '0';
	}
	auto digits = UPCEANCommon::DigitString2IntArray<8>(contents, checkDigit);

	if (digits[0] != 0 && digits[0] != 1) throw std::invalid_argument("Number system must be 0 or 1");
	const int parities = UPCEANCommon::NUMSYS_AND_CHECK_DIGIT_PATTERNS[digits[0] * 10 + digits[7]];

	std::vector<bool> code(CODE_WIDTH);
	int pos = WriterHelper::AppendPattern(code, 0, UPCEANCommon::START_END_PATTERN, true);
	for (int i = 1; i <= 6; ++i) {
		int digit = digits[i];
		// Entries 10 to 19 are G: 0123456 expands to 01234500006, check digit 5, parities 0x26
		// (100110), so digits 1, 4 and 5 use G.
		if ((parities >> (6 - i)) & 1) digit += 10;
		pos += WriterHelper::AppendPattern(code, pos, UPCEANCommon::L_AND_G_PATTERNS[digit], false);
	}
	// Each digit ends with a bar, so this guard starts with a space.
	WriterHelper::AppendPattern(code, pos, UPCEANCommon::UPCE_END_PATTERN, false);

	return render(code, width, height);
}

} // namespace Symbra::OneD
