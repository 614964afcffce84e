// Data codewords of the high-level encoder: the choice between text, byte and numeric compaction, the
// text sub-modes with their latches and shifts, ECI designators and the texts each compaction refuses.

#include "pdf417/PDFHighLevelEncoder.h"

#include "TextEncoder.h"
#include "Utf.h"
#include "pdf417/PDFDecoder.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace Symbra;
using namespace Symbra::Pdf417;

namespace {

std::vector<int> Encode(const std::wstring& text, Compaction compaction = Compaction::Auto,
						CharacterSet cs = CharacterSet::ISO8859_1)
{
	return HighLevelEncoder::EncodeHighLevel(text, compaction, cs);
}

/// The bytes our decoder reads back from the data codewords (length descriptor added).
std::string Decoded(std::vector<int> data)
{
	data.insert(data.begin(), static_cast<int>(data.size()) + 1);
	auto res = Decode(data);
	EXPECT_FALSE(res.error) << res.error.message();
	return std::string(res.content.bytes.begin(), res.content.bytes.end());
}

template<typename Fn>
void ExpectInvalidArgument(Fn&& fn, const std::string& message)
{
	try {
		fn();
		ADD_FAILURE() << "no exception, expected: " << message;
	} catch (const std::invalid_argument& e) {
		EXPECT_EQ(e.what(), message);
	}
}

std::wstring Repeat(const std::wstring& s, int n)
{
	std::wstring res;
	for (int i = 0; i < n; ++i) res += s;
	return res;
}

} // namespace

// Codewords worked out by hand from the compaction rules.
TEST(PDFHighLevelEncoderTest, CompactionChoice)
{
	struct Case {
		const wchar_t* name;
		std::wstring text;
		std::vector<int> codewords;
	};
	const Case cases[] = {
		// A text run shorter than 5 is byte-compacted.
		{L"three capitals", L"ABC", {901, 65, 66, 67}},
		// Five text characters: text compaction without a latch, odd values padded with 29.
		{L"five capitals", L"ABCDE", {1, 2 * 30 + 3, 4 * 30 + 29}},
		// 12 digits are the whole message: text compaction through Mixed (latch 28).
		{L"twelve digits",
		 L"123456789012",
		 {28 * 30 + 1, 2 * 30 + 3, 4 * 30 + 5, 6 * 30 + 7, 8 * 30 + 9, 0 * 30 + 1, 2 * 30 + 29}},
		// 13 digits: numeric latch, "1" + digits in base 900.
		{L"thirteen digits", L"1234567890123", {902, 17, 110, 836, 811, 223}},
		// A lone non-text character after a text run: byte shift, text mode kept.
		{L"byte shift at the end", L"ABCDE\u00e9", {1, 2 * 30 + 3, 4 * 30 + 29, 913, 0xe9}},
		// A non-text character after a short text run takes the rest into byte compaction.
		{L"byte run to the end", L"AB\u00e9CD", {901, 65, 66, 0xe9, 67, 68}},
		// 6 bytes: 924 and five base-900 digits; 7 bytes: 901, five digits and one single byte.
		{L"six bytes", L"\u00e0\u00e1\u00e2\u00e3\u00e4\u00e5", {924, 376, 778, 20, 721, 609}},
		{L"seven bytes", L"\u00e0\u00e1\u00e2\u00e3\u00e4\u00e5\u00e6", {901, 376, 778, 20, 721, 609, 0xe6}},
		// Text, numeric, back to text with a latch (900) starting again in Alpha.
		{L"text numeric text",
		 L"ABCDE1234567890123ABCDE",
		 {1, 2 * 30 + 3, 4 * 30 + 29, 902, 17, 110, 836, 811, 223, 900, 1, 2 * 30 + 3, 4 * 30 + 29}},
		// Lower case: latch 27; a capital inside lower case is a shift (27, value).
		{L"lower with shift", L"abcDe", {27 * 30 + 0, 1 * 30 + 2, 27 * 30 + 3, 4 * 30 + 29}},
		// Mixed (28) then Punct: a latch (25) when the next character is punctuation too, else a shift (29).
		{L"mixed and punct",
		 L"A1;<B2;C",
		 {0 * 30 + 28, 1 * 30 + 25, 0 * 30 + 1, 29 * 30 + 1, 28 * 30 + 2, 29 * 30 + 0, 28 * 30 + 2}},
	};
	for (const auto& c : cases) EXPECT_EQ(Encode(c.text), c.codewords) << c.name;
}

TEST(PDFHighLevelEncoderTest, NumericGroups)
{
	// "1" followed by 44 digits is the largest group: 15 codewords; a 45th digit starts a new group.
	const std::wstring digits44 = Repeat(L"9", 44);
	auto cw = Encode(digits44);
	EXPECT_EQ(cw, (std::vector<int>{902, 874, 223, 532, 264, 888, 236, 358, 185, 93, 795, 72, 289, 146, 822, 199}));
	cw = Encode(digits44 + L"7");
	ASSERT_EQ(cw.size(), 17u);
	EXPECT_EQ(cw.back(), 17); // "17"
	EXPECT_EQ(Decoded(Encode(digits44 + L"7")), std::string(44, '9') + "7");

	// Long runs decode to the same digits, whatever the remainder of the 44-digit groups.
	for (int n : {13, 43, 44, 45, 88, 89, 100, 301}) {
		std::wstring text;
		for (int i = 0; i < n; ++i) text += static_cast<wchar_t>(L'0' + (i * 7 + 3) % 10);
		text[0] = L'0'; // leading zeros survive
		EXPECT_EQ(Decoded(Encode(text)), std::string(text.begin(), text.end())) << n;
		EXPECT_EQ(Decoded(Encode(text, Compaction::Numeric)), std::string(text.begin(), text.end())) << n;
	}
}

TEST(PDFHighLevelEncoderTest, TextSubModes)
{
	// Every text character in every order of sub-mode changes decodes back unchanged.
	const std::wstring texts[] = {
		L"aB1;cD2<eF3>\t\r\nxyz",
		L"MiXeD cAsE, with 12 digits 123456789012 and punct: {}[]()!?@\\|~`_'\"",
		L"&\r\t,:#-.$/+%*=^;<>@[\\]_`~!\n\"|()?{}'",
		L";;;;aaaa;;;;AAAA1111;;;;",
		L"a;b;c;", // look-ahead at the very end of the run
		L"~",
	};
	for (const auto& t : texts) {
		const std::string bytes(t.begin(), t.end());
		EXPECT_EQ(Decoded(Encode(t)), bytes) << bytes;
		EXPECT_EQ(Decoded(Encode(t, Compaction::Text)), bytes) << bytes;
	}
	// A byte shift inside text keeps the sub-mode on both sides (Punct, Lower, Mixed, Alpha), and the
	// padding value 29 before the shift is no character.
	const std::wstring shifted[] = {L"abcde;;;;\u00e9;;;;x", L"abcdef\u00e9ghij", L"ABC12345\u00e967890",
									L"ABCDE\u00e9FGHIJ", L"ABCD\u00e9\u00e9EFGHIJ\u00e9"};
	for (const auto& t : shifted)
		EXPECT_EQ(Decoded(Encode(t)), TextEncoder::FromUnicode(t, CharacterSet::ISO8859_1)) << ToUtf8(t);

	// Every printable ASCII character after every other one, in text compaction.
	std::wstring all;
	for (int a = 32; a < 127; ++a)
		for (int b = 32; b < 127; b += 7) all += {static_cast<wchar_t>(a), static_cast<wchar_t>(b)};
	EXPECT_EQ(Decoded(Encode(all, Compaction::Text)), std::string(all.begin(), all.end()));
}

TEST(PDFHighLevelEncoderTest, ForcedCompaction)
{
	EXPECT_EQ(Encode(L"ABC", Compaction::Text), (std::vector<int>{1, 2 * 30 + 29}));
	EXPECT_EQ(Encode(L"ABCDEF", Compaction::Byte), (std::vector<int>{924, 109, 326, 368, 127, 330}));
	EXPECT_EQ(Encode(L"123", Compaction::Numeric), (std::vector<int>{902, 1, 223}));
	// Bytes of all values in byte compaction, with and without a remainder after the 6-byte groups
	// (ISO-8859-1 has no C1 controls 0x80..0x9f; the binary set has every byte).
	for (int n : {1, 5, 6, 7, 12, 13, 256}) {
		std::wstring all, latin1;
		for (int i = 0; i < n; ++i) {
			const int v = (i * 37 + 255) % 256;
			all += static_cast<wchar_t>(v);
			latin1 += static_cast<wchar_t>(v >= 0x80 && v < 0xa0 ? v + 0x40 : v);
		}
		for (auto compaction : {Compaction::Byte, Compaction::Auto}) {
			EXPECT_EQ(Decoded(Encode(latin1, compaction)), TextEncoder::FromUnicode(latin1, CharacterSet::ISO8859_1))
				<< n;
			EXPECT_EQ(Decoded(Encode(all, compaction, CharacterSet::BINARY)),
					  TextEncoder::FromUnicode(all, CharacterSet::BINARY))
				<< n;
		}
	}
}

TEST(PDFHighLevelEncoderTest, EciDesignators)
{
	// ISO-8859-1 is the default and needs none; UTF-8 is ECI 26.
	EXPECT_EQ(Encode(L"ABCDE").front(), 1);
	auto cw = Encode(L"ABCDE", Compaction::Auto, CharacterSet::UTF8);
	EXPECT_EQ(std::vector<int>(cw.begin(), cw.begin() + 2), (std::vector<int>{927, 26}));
	cw = Encode(L"\u00e9", Compaction::Auto, CharacterSet::UTF8);
	EXPECT_EQ(cw, (std::vector<int>{927, 26, 901, 0xc3, 0xa9}));
	cw = Encode(L"AB", Compaction::Byte, CharacterSet::BINARY);
	EXPECT_EQ(std::vector<int>(cw.begin(), cw.begin() + 2), (std::vector<int>{927, 899}));

	ExpectInvalidArgument([] { Encode(L"ABC", Compaction::Auto, CharacterSet::Unknown); },
						  "ECI number not in valid range from 0..811799");
}

// In UTF-16 and UTF-32 every character is several bytes: text and numeric compaction (one byte per character)
// would be misread, so the text goes into bytes of the set whatever the compaction (found by fuzzing).
TEST(PDFHighLevelEncoderTest, WideCharacterSetsUseBytes)
{
	const std::wstring text = L"77777777777777 AB";
	for (auto cs : {CharacterSet::UTF16BE, CharacterSet::UTF16LE, CharacterSet::UTF32BE, CharacterSet::UTF32LE})
		for (auto compaction : {Compaction::Auto, Compaction::Text, Compaction::Numeric}) {
			std::string bytes;
			TextEncoder::GetBytes(text, cs, bytes);
			EXPECT_EQ(Decoded(Encode(text, compaction, cs)), bytes) << static_cast<int>(cs);
		}
	// One byte per character: the compactions stay.
	EXPECT_EQ(Encode(L"12345678901234", Compaction::Auto, CharacterSet::UTF8)[2], 902);
}

// Text compaction carries a character as the byte of its ASCII value; Shift_JIS writes '\\' as two bytes
// (0x5c is its yen sign), so it goes into byte compaction there (found by fuzzing).
TEST(PDFHighLevelEncoderTest, CharacterSetsWithOtherAsciiBytes)
{
	for (const std::wstring text : {L":8bra\\", L"ABCDEFG\\HIJKLMNOP", L"a\\b", L"\\\\\\\\\\\\"}) {
		std::string bytes;
		TextEncoder::GetBytes(text, CharacterSet::Shift_JIS, bytes);
		EXPECT_EQ(Decoded(Encode(text, Compaction::Auto, CharacterSet::Shift_JIS)), bytes);
	}
	// Text compaction stays for the characters that are their own byte.
	EXPECT_EQ(Encode(L"ABCDE", Compaction::Auto, CharacterSet::Shift_JIS)[2], 1);
	ExpectInvalidArgument([] { Encode(L"AB\\", Compaction::Text, CharacterSet::Shift_JIS); },
						  "Text compaction can only encode HT, LF, CR and ASCII 32..126");
}

TEST(PDFHighLevelEncoderTest, Refused)
{
	// Text compaction has no values for other characters, numeric compaction none for non-digits.
	ExpectInvalidArgument([] { Encode(L"AB\u00e9", Compaction::Text); },
						  "Text compaction can only encode HT, LF, CR and ASCII 32..126");
	ExpectInvalidArgument([] { Encode(L"AB\x7f", Compaction::Text); },
						  "Text compaction can only encode HT, LF, CR and ASCII 32..126");
	ExpectInvalidArgument([] { Encode(L"12a4", Compaction::Numeric); },
						  "Numeric compaction can only encode the digits 0..9");
	ExpectInvalidArgument([] { Encode(L"12 4", Compaction::Numeric); },
						  "Numeric compaction can only encode the digits 0..9");
	// Characters the character set lacks.
	EXPECT_THROW(Encode(L"ABCDE\u65e5"), std::invalid_argument);
	EXPECT_THROW(Encode(L"\u65e5", Compaction::Byte), std::invalid_argument);
}
