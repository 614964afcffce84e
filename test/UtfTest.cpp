#include "Utf.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>

using namespace Symbra;

namespace {

// Strict reference decoder of a single UTF-8 sequence: returns the code point or -1 when the bytes are
// not exactly one valid sequence.
int32_t DecodeOne(const std::string& s)
{
	auto b = [&](size_t i) { return static_cast<uint8_t>(s[i]); };
	if (s.empty()) return -1;
	int len = b(0) < 0x80 ? 1 : (b(0) & 0xE0) == 0xC0 ? 2 : (b(0) & 0xF0) == 0xE0 ? 3 : (b(0) & 0xF8) == 0xF0 ? 4 : 0;
	if (len == 0 || static_cast<int>(s.size()) != len) return -1;
	int32_t c = len == 1 ? b(0) : b(0) & (0x7F >> len);
	for (int i = 1; i < len; ++i) {
		if ((b(i) & 0xC0) != 0x80) return -1;
		c = (c << 6) | (b(i) & 0x3F);
	}
	static const int32_t minForLen[] = {0, 0, 0x80, 0x800, 0x10000};
	if (c < minForLen[len] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return -1;
	return c;
}

} // namespace

TEST(UtfTest, FromUtf8Basics)
{
	EXPECT_EQ(FromUtf8("A\xC3\xA9"
					   "B"),
			  L"A\u00E9B");
	EXPECT_EQ(FromUtf8(u8"A\u00E9B"), L"A\u00E9B");
	EXPECT_EQ(FromUtf8("\xF0\x9F\x98\x80"), std::wstring(1, static_cast<wchar_t>(0x1F600)));
	EXPECT_EQ(FromUtf8(""), L"");
}

TEST(UtfTest, FromUtf8StopsAtFirstInvalidSequence)
{
	const std::pair<std::string, std::wstring> cases[] = {
		{"A\xFF"
		 "B",
		 L"A"}, // invalid byte
		{"A\x80"
		 "B",
		 L"A"},                  // stray continuation byte
		{"A\xC3", L"A"},         // truncated 2-byte sequence at the end
		{"A\xE2\x82", L"A"},     // truncated 3-byte sequence at the end
		{"A\xF0\x9F\x98", L"A"}, // truncated 4-byte sequence at the end
		{"A\xE2\x82"
		 "B\xC3\xA9",
		 L"A"}, // truncated in the middle: the rest is dropped
		{"A\xC0\x80"
		 "B",
		 L"A"},                  // overlong NUL
		{"A\xE0\x80\xAF", L"A"}, // overlong 3-byte
		{"A\xED\xA0\x80"
		 "B",
		 L"A"}, // encoded high surrogate
		{"A\xED\xBF\xBF"
		 "B",
		 L"A"},                        // encoded low surrogate
		{"A\xF4\x90\x80\x80", L"A"},   // above U+10FFFF
		{"\xF8\x88\x80\x80\x80", L""}, // 5-byte form
	};
	for (const auto& [in, out] : cases) EXPECT_EQ(FromUtf8(in), out) << ::testing::PrintToString(in);
}

// The strict form refuses the input wherever FromUtf8 would have stopped early, the end included.
TEST(UtfTest, FromUtf8Strict)
{
	EXPECT_EQ(FromUtf8Strict("A\xC3\xA9\xF0\x9F\x98\x80"), std::wstring(L"A\u00E9") + static_cast<wchar_t>(0x1F600));
	EXPECT_EQ(FromUtf8Strict(""), L"");
	EXPECT_EQ(FromUtf8Strict(std::string("A\0B", 3)), std::wstring(L"A\0B", 3));
	for (const char* bad : {"A\xFF", "\x80", "A\xC3", "A\xE2\x82",
							"\xE2\x82"
							"B",
							"A\xC0\x80", "\xED\xA0\x80", "A\xF4\x90\x80\x80", "AB\xF0\x9F\x98"}) {
		try {
			FromUtf8Strict(bad);
			ADD_FAILURE() << "accepted " << ::testing::PrintToString(std::string(bad));
		} catch (const std::invalid_argument& e) {
			EXPECT_STREQ(e.what(), "Unexpected charcode");
		}
	}
}

TEST(UtfTest, FromUtf8AgreesWithStrictDecoderOnAllShortSequences)
{
	// Every 1-, 2- and 3-byte sequence, and 4-byte sequences over the interesting lead/second bytes.
	auto check = [](const std::string& s) {
		int32_t ref = DecodeOne(s);
		std::wstring got = FromUtf8(s);
		if (ref < 0)
			ASSERT_TRUE(got.empty() || static_cast<uint8_t>(s[0]) < 0x80) << ::testing::PrintToString(s);
		else
			ASSERT_EQ(got, std::wstring(1, static_cast<wchar_t>(ref))) << ::testing::PrintToString(s);
	};
	for (int a = 0; a < 256; ++a) {
		check(std::string(1, static_cast<char>(a)));
		for (int b = 0; b < 256; ++b) {
			std::string s2 = {static_cast<char>(a), static_cast<char>(b)};
			if (a >= 0x80) check(s2);
			if (a < 0xE0 || a > 0xEF) continue;
			for (int c = 0x70; c < 0xD0; ++c) check(s2 + static_cast<char>(c));
		}
	}
	for (int a = 0xF0; a <= 0xF8; ++a)
		for (int b = 0x70; b < 0xD0; ++b)
			check(std::string{static_cast<char>(a), static_cast<char>(b), '\x80', '\xBF'});
}

TEST(UtfTest, ToUtf8)
{
	EXPECT_EQ(ToUtf8(std::wstring(1, static_cast<wchar_t>(0x1F600))), "\xF0\x9F\x98\x80");
	EXPECT_EQ(ToUtf8(L"A\u00E9\u20AC"), "A\xC3\xA9\xE2\x82\xAC");
	EXPECT_EQ(ToUtf8(std::wstring(1, static_cast<wchar_t>(0x7FF))), "\xDF\xBF");
	// No validation: an unpaired surrogate is encoded like any other value.
	EXPECT_EQ(ToUtf8(std::wstring(1, static_cast<wchar_t>(0xD800))), "\xED\xA0\x80");
	EXPECT_EQ(ToUtf8(L""), "");
}

TEST(UtfTest, RoundTrip)
{
	std::wstring all;
	for (wchar_t c = 1; c < 0x110000; c += 37)
		if (c < 0xD800 || c > 0xDFFF) all += c;
	EXPECT_EQ(FromUtf8(ToUtf8(all)), all);
}

TEST(UtfTest, EscapeNonGraphical)
{
	auto w = [](std::initializer_list<uint32_t> cps) {
		std::wstring s;
		for (auto c : cps) s += static_cast<wchar_t>(c);
		return s;
	};
	const std::pair<std::wstring, std::wstring> cases[] = {
		{w({'A', 0x09, 'B', 0xA0, 0xE9}), L"A<HT>B<U+A0>\u00E9"},
		{w({0x00, 0x1F, 0x7F, 0x20, 0x7E}), L"<NUL><US><DEL> ~"},
		{w({0x0A, 0x0D, 0x1D, 0x1E, 0x04}), L"<LF><CR><GS><RS><EOT>"},
		{w({0x80, 0x85, 0x9F, 0xA1}), L"<U+80><U+85><U+9F>\u00A1"},
		{w({0x2000, 0x2001, 0x2006, 0x2007, 0x2008}), L"<U+2000>\u2001\u2006<U+2007>\u2008"},
		{w({0x2027, 0x2028, 0x2029, 0x202A}), L"\u2027<U+2028><U+2029>\u202A"},
		{w({0xD7FF, 0xD800, 0xDFFF, 0xE000}), L"\uD7FF<U+D800><U+DFFF>\uE000"},
		{w({0xFFF8, 0xFFF9, 0xFFFB, 0xFFFC, 0xFFFD, 0xFFFE, 0xFFFF}),
		 L"\uFFF8<U+FFF9><U+FFFB>\uFFFC<U+FFFD><U+FFFE><U+FFFF>"},
		{w({0x3042, 0xFDD0}), L"\u3042\uFDD0"},
		{w({0x1F600, 0x1FFFE, 0x10FFFF, 0x10FFFD, 0x110000}),
		 w({0x1F600}) + L"<U+1FFFE><U+10FFFF>" + w({0x10FFFD}) + L"<U+110000>"},
	};
	for (const auto& [in, out] : cases) EXPECT_EQ(EscapeNonGraphical(in), out) << ToUtf8(out);

	// A value that does not fit 21 bits (negative as wchar_t) is escaped, not misread.
	EXPECT_EQ(EscapeNonGraphical(w({0xFFFFFFFFu})), L"<U+FFFFFFFF>");
}

TEST(UtfTest, EscapeNonGraphicalUtf8)
{
	EXPECT_EQ(EscapeNonGraphical(std::string_view("A\tB\xC2\xA0\xC3\xA9")), "A<HT>B<U+A0>\xC3\xA9");
	EXPECT_EQ(EscapeNonGraphical(std::string_view("[)>\x1E"
												  "06\x1D")),
			  "[)><RS>06<GS>");
	// invalid UTF-8 truncates
	EXPECT_EQ(EscapeNonGraphical(std::string_view("A\x01\xFF\x02")), "A<SOH>");
}

TEST(UtfTest, ToHex)
{
	EXPECT_EQ(ToHex(ByteArray{0x00, 0x7F, 0xFF}), "00 7F FF");
	EXPECT_EQ(ToHex(ByteArray{0x0A, 0xFF}), "0A FF");
	EXPECT_EQ(ToHex(ByteArray{0xAB}), "AB");
	EXPECT_EQ(ToHex(ByteArray{}), "");
}
