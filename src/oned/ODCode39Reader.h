#pragma once

#include "ODCode39Common.h"
#include "ODRowReader.h"

#include <optional>
#include <string>
#include <string_view>

namespace Symbra::OneD {

/// Row reader for Code 39, with its optional mod-43 check character and full-ASCII mode.
class Code39Reader : public RowReader {
public:
	using RowReader::RowReader;

	Result decodePattern(int rowNumber, PatternView& next, std::unique_ptr<DecodingState>& state) const override;
};

/// Interprets the full-ASCII shift pairs of Code 39 and Code 93. `shifts` holds the four shift characters
/// (control characters, the second table, punctuation, lower case); each must be followed by a letter A-Z.
/// Returns the empty string when a shift is not followed by a letter.
std::string DecodeCode39AndCode93FullASCII(std::string encoded, const char shifts[4]);

/// The inverse of DecodeCode39AndCode93FullASCII for the same `shifts`: digits, A-Z, '-', '.', ' ' and those of
/// '$', '%', '/', '+' that are not shift characters are written as themselves, every other ASCII character as a
/// shift character and a letter. A character outside 0..127 has no such form: std::nullopt, and
/// `*unencodable` (when given) is set to it.
std::optional<std::string> EncodeCode39AndCode93FullASCII(std::wstring_view text, const char shifts[4],
														  wchar_t* unencodable = nullptr);

} // namespace Symbra::OneD
