#include "oned/ODCode39Reader.h"

#include "DiscreteRuns.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bitset>
#include <set>
#include <string>

using namespace Symbra;
using namespace Symbra::OneD;
using namespace Symbra::Testing;

namespace {

struct Code39Layout : RowLayout {
	int gap = 1;  // modules between characters
	int wide = 3; // modules of a wide element
};

int Encoding(char c)
{
	const auto* pos = std::find(Code39::ALPHABET, Code39::ALPHABET + 44, c);
	return Code39::CHARACTER_ENCODINGS[pos - Code39::ALPHABET];
}

// `data` between the start and stop characters '*'.
RunRow Code39Row(const std::string& data, const Code39Layout& l = {})
{
	std::vector<int> widths;
	AppendNarrowWide(widths, Encoding('*'), 9, l.wide);
	for (char c : data + '*') {
		widths.push_back(l.gap);
		AppendNarrowWide(widths, Encoding(c), 9, l.wide);
	}
	return RowFromModuleWidths(widths, l);
}

Result DecodeRow(const RunRow& row, const ReaderOptions& opts = {})
{
	Code39Reader reader(opts);
	PatternView view(row);
	std::unique_ptr<RowReader::DecodingState> state;
	return reader.decodePattern(3, view, state);
}

std::string Bytes(const Result& r) { return std::string(r.bytes().begin(), r.bytes().end()); }

} // namespace

TEST(ODCode39ReaderTest, PatternTable)
{
	std::set<int> patterns(std::begin(Code39::CHARACTER_ENCODINGS), std::end(Code39::CHARACTER_ENCODINGS));
	EXPECT_EQ(patterns.size(), std::size(Code39::CHARACTER_ENCODINGS));
	for (int p : Code39::CHARACTER_ENCODINGS) {
		EXPECT_LT(p, 1 << 9);
		EXPECT_EQ(std::bitset<9>(p).count(), 3u) << p; // three of nine elements are wide
	}
	EXPECT_EQ(Encoding('*'), 0x094);
}

TEST(ODCode39ReaderTest, PlainSymbolAndPosition)
{
	auto r = DecodeRow(Code39Row("ABC"));
	ASSERT_TRUE(r.isValid());
	EXPECT_EQ(r.format(), BarcodeFormat::Code39);
	EXPECT_EQ(r.text(), "ABC");
	EXPECT_EQ(r.symbologyIdentifier(), "]A0");
	// five characters of 15 modules and four gaps of 1, 2 px per module, behind a quiet zone of 24 px
	EXPECT_EQ(r.position()[0], PointI(24, 3));
	EXPECT_EQ(r.position()[1], PointI(24 + 2 * 79 - 1, 3));
}

TEST(ODCode39ReaderTest, CheckCharacterAndFullAscii)
{
	const auto plain = ReaderOptions().setCode39FullAscii(false);
	const auto checked = ReaderOptions().setCheckCode39Digit(true);
	struct Case {
		std::string data;
		ReaderOptions opts;
		std::string bytes; // empty: no valid result
		std::string si;
		Error::Kind error = Error::None;
	} const CASES[] = {
		{"ABC", {}, "ABC", "]A0"},                         // C is not the check character of AB (L)
		{"ABL", {}, "ABL", "]A1"},                         // a valid check character stays in the text
		{"0", {}, "0", "]A1"},                             // '0' is the check character of nothing
		{"+A+B", {}, "ab", "]A4"},                         // full ASCII (on by default)
		{"+A+BH", {}, "abH", "]A5"},                       // full ASCII and a check character, which is not converted
		{"+A+B", plain, "+A+B", "]A0"},                    // full ASCII off
		{"A-B.C D", {}, "A-B.C D", "]A0"},                 // no shift character: unchanged
		{"$5", {}, "$5", "]A0"},                           // a shift needs a letter: raw characters
		{"+A+", {}, "+A+", "]A0"},                         // a shift at the end
		{"$J%V/A%U", {}, std::string("\n@!\0", 4), "]A4"}, // the four shift characters
		{"%A%F%K%P%T%W%Z", {}, "\x1B;[{\x7F`\x7F", "]A4"},
		{"ABL", checked, "ABL", "]A1"},
		{"ABC", checked, "", "", Error::Checksum}, // with the check required
		{"A", checked, "", ""},                    // too short with a check character
	};
	for (const auto& c : CASES) {
		auto r = DecodeRow(Code39Row(c.data), c.opts);
		EXPECT_EQ(r.isValid(), !c.bytes.empty()) << c.data;
		EXPECT_EQ(r.error().kind(), c.error) << c.data;
		if (!c.bytes.empty()) {
			EXPECT_EQ(Bytes(r), c.bytes) << c.data;
			EXPECT_EQ(r.symbologyIdentifier(), c.si) << c.data;
		}
	}
	// The checksum error is only reported with keepInvalid; the row reader returns it regardless.
	auto bad = DecodeRow(Code39Row("ABC"), checked);
	EXPECT_EQ(bad.format(), BarcodeFormat::Code39);
	EXPECT_EQ(bad.text(), "ABC");
}

TEST(ODCode39ReaderTest, FullAsciiDecoding)
{
	EXPECT_EQ(DecodeCode39AndCode93FullASCII("A+B$M%F/Z", "$%/+"), "Ab\r;:");
	EXPECT_EQ(DecodeCode39AndCode93FullASCII("xaBdZ", "abcd"), "x\x02z");
	EXPECT_EQ(DecodeCode39AndCode93FullASCII("ABC", "$%/+"), "ABC");
	EXPECT_EQ(DecodeCode39AndCode93FullASCII("A+", "$%/+"), "");  // shift without a letter
	EXPECT_EQ(DecodeCode39AndCode93FullASCII("+1B", "$%/+"), ""); // a digit after the shift
	EXPECT_EQ(DecodeCode39AndCode93FullASCII("++A", "$%/+"), ""); // a shift after the shift
	EXPECT_EQ(DecodeCode39AndCode93FullASCII("", "$%/+"), "");
}

// The writers' full-ASCII encoding is the exact inverse of the decoding, for both shift sets; the shift
// characters themselves are written shifted.
TEST(ODCode39ReaderTest, FullAsciiEncoding)
{
	for (const char* shifts : {"$%/+", "abcd"}) {
		std::wstring all;
		for (int c = 0; c < 128; ++c) all += static_cast<wchar_t>(c);
		const auto encoded = EncodeCode39AndCode93FullASCII(all, shifts);
		ASSERT_TRUE(encoded.has_value()) << shifts;
		EXPECT_EQ(DecodeCode39AndCode93FullASCII(*encoded, shifts), std::string(all.begin(), all.end())) << shifts;
		wchar_t bad = 0;
		EXPECT_FALSE(EncodeCode39AndCode93FullASCII(L"AB\u00e9C", shifts, &bad).has_value());
		EXPECT_EQ(bad, L'\u00e9');
		EXPECT_FALSE(EncodeCode39AndCode93FullASCII(std::wstring(1, static_cast<wchar_t>(-1)), shifts).has_value());
	}
	EXPECT_EQ(EncodeCode39AndCode93FullASCII(std::wstring(L"a$*\x7f\0:9 ", 8), "$%/+"), "+A/D/J%T%U/Z9 ");
	EXPECT_EQ(EncodeCode39AndCode93FullASCII(std::wstring(L"a$*\x7f\0:9 ", 8), "abcd"), "dA$cJbTbUcZ9 ");
	EXPECT_EQ(EncodeCode39AndCode93FullASCII(L"", "abcd"), "");
}

TEST(ODCode39ReaderTest, QuietZonesAndGaps)
{
	struct Case {
		int quietLeft, quietRight, gap;
		bool valid;
	} const CASES[] = {
		{12, 12, 1, true},  {6, 12, 1, true},  // 6 modules in front suffice
		{5, 12, 1, false},                     // 5 do not
		{12, 8, 1, true},                      // behind the stop character at least half its width (7.5 modules)
		{12, 7, 1, false},  {12, 12, 7, true}, // a gap of up to half a character
		{12, 12, 8, false},
	};
	for (const auto& c : CASES) {
		Code39Layout l;
		l.quietLeft = c.quietLeft;
		l.quietRight = c.quietRight;
		l.gap = c.gap;
		EXPECT_EQ(DecodeRow(BetweenBars(Code39Row("A1", l))).isValid(), c.valid)
			<< c.quietLeft << " " << c.quietRight << " " << c.gap;
	}

	// The image border counts as an unlimited quiet zone.
	Code39Layout tight;
	tight.quietLeft = tight.quietRight = 1;
	EXPECT_TRUE(DecodeRow(Code39Row("A1", tight)).isValid());
	EXPECT_FALSE(DecodeRow(BetweenBars(Code39Row("A1", tight))).isValid());
}

TEST(ODCode39ReaderTest, RobustToScaleAndSurroundings)
{
	// A wide:narrow ratio of 2 reads as well as 3.
	Code39Layout narrowRatio;
	narrowRatio.wide = 2;
	EXPECT_EQ(DecodeRow(Code39Row("WIDE2", narrowRatio)).text(), "WIDE2");

	// Bars in front of the symbol (another symbol, text) do not hide it when they leave a quiet zone.
	auto row = Code39Row("XY");
	RunRow withClutter = {4, 6, 2, 2, 4, 2};
	withClutter.push_back(row[0]);
	withClutter.insert(withClutter.end(), row.begin() + 1, row.end());
	auto r = DecodeRow(withClutter);
	ASSERT_TRUE(r.isValid());
	EXPECT_EQ(r.text(), "XY");
	EXPECT_EQ(r.position()[0].x, 4 + 6 + 2 + 2 + 4 + 2 + 24);

	// A character that is no Code 39 character fails the row.
	auto broken = Code39Row("AB");
	broken[1 + 10 + 1] = broken[1 + 10 + 3] = 6; // two more wide elements in the A
	EXPECT_FALSE(DecodeRow(broken).isValid());

	// Without a stop character nothing is read.
	auto truncated = Code39Row("ABCD");
	truncated.resize(truncated.size() - 12);
	truncated.push_back(40);
	EXPECT_FALSE(DecodeRow(truncated).isValid());

	// Start and stop character alone: no data.
	EXPECT_FALSE(DecodeRow(Code39Row("")).isValid());
}

// A symbol of 1.5 px modules at a 3:1 ratio, binarized: narrow bars 1 px, narrow spaces 2 px, wide bars 4 px,
// wide spaces 5 px. The characters whose wide elements are all spaces have only 1 px bars.
TEST(ODCode39ReaderTest, WideSpacesBesideNarrowBarsOnly)
{
	std::vector<int> widths;
	auto append = [&](char c) {
		const int p = Encoding(c);
		for (int i = 8; i >= 0; --i) widths.push_back((p >> i) & 1 ? (i % 2 ? 5 : 4) : (i % 2 ? 2 : 1));
	};
	append('*');
	for (char c : std::string("A+B/C*")) {
		widths.push_back(2);
		append(c);
	}
	RunRow row = {20};
	row.insert(row.end(), widths.begin(), widths.end());
	row.push_back(20);
	auto r = DecodeRow(row, ReaderOptions().setCode39FullAscii(false));
	ASSERT_TRUE(r.isValid());
	EXPECT_EQ(r.text(), "A+B/C");
}
