// Compares every code-page table of the transcoding engine with the platform's iconv, in both directions:
// every single byte, every two-byte code of the double-byte sets, every GB 18030 four-byte code, and every
// Unicode scalar value of the BMP (all planes for GB 18030 and the UTF forms). Known differences between
// the published tables the engine follows and the platform's converters are listed in KNOWN_DIFFERENCES;
// any other difference fails, and so does a listed difference that no longer occurs.

#include "Utf.h"
#include "eci/zueci.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

class Iconv {
	iconv_t _cd;

public:
	Iconv(const char* to, const char* from)
		: _cd(iconv_open(to, from))
	{
	}
	~Iconv()
	{
		if (ok()) iconv_close(_cd);
	}
	Iconv(const Iconv&) = delete;
	Iconv& operator=(const Iconv&) = delete;
	bool ok() const { return _cd != (iconv_t)-1; }

	std::optional<std::string> convert(std::string_view in)
	{
		iconv(_cd, nullptr, nullptr, nullptr, nullptr);
		char out[64];
		char* inp = const_cast<char*>(in.data());
		size_t inLeft = in.size();
		char* outp = out;
		size_t outLeft = sizeof(out);
		if (iconv(_cd, &inp, &inLeft, &outp, &outLeft) == (size_t)-1 || inLeft) return std::nullopt;
		if (iconv(_cd, nullptr, nullptr, &outp, &outLeft) == (size_t)-1) return std::nullopt;
		return std::string(out, outp - out);
	}
};

std::optional<std::string> EciDecode(int eci, std::string_view in)
{
	auto src = reinterpret_cast<const unsigned char*>(in.data());
	int len = 0;
	if (zueci_dest_len_utf8(eci, src, int(in.size()), 0, 0, &len) >= ZUECI_ERROR) return std::nullopt;
	std::string out(len, '\0');
	int written = -1;
	int ret = zueci_eci_to_utf8(eci, src, int(in.size()), 0, 0, reinterpret_cast<unsigned char*>(out.data()), &written);
	if (ret >= ZUECI_ERROR) return std::nullopt;
	EXPECT_EQ(written, len);
	return out;
}

std::optional<std::string> EciEncode(int eci, std::string_view in)
{
	auto src = reinterpret_cast<const unsigned char*>(in.data());
	int len = 0;
	if (zueci_dest_len_eci(eci, src, int(in.size()), &len) >= ZUECI_ERROR) return std::nullopt;
	std::string out(len, '\0');
	int written = -1;
	if (zueci_utf8_to_eci(eci, src, int(in.size()), reinterpret_cast<unsigned char*>(out.data()), &written) >=
		ZUECI_ERROR)
		return std::nullopt;
	EXPECT_LE(written, len);
	out.resize(written);
	return out;
}

std::string Utf8(uint32_t cp) { return Symbra::ToUtf8(std::wstring(1, static_cast<wchar_t>(cp))); }

std::string Hex(std::string_view s)
{
	std::string r;
	char buf[4];
	for (unsigned char c : s) {
		std::snprintf(buf, sizeof(buf), "%02X", c);
		r += buf;
	}
	return r;
}

enum Direction { DECODE, ENCODE };

// A range of inputs where the engine deliberately differs from the platform converter. For DECODE the range is
// of byte codes (the input bytes read as a big-endian number), for ENCODE of code points.
struct KnownDifference {
	int eci;
	Direction dir;
	uint32_t first, last;
	const char* why;
};

const std::vector<KnownDifference> KNOWN_DIFFERENCES = [] {
	std::vector<KnownDifference> k = {
		// Shift JIS: JIS X 0208 as in Unicode's SHIFTJIS.TXT, with the user-defined rows.
		{20, DECODE, 0x815F, 0x815F, "0x815F is REVERSE SOLIDUS U+005C, iconv gives U+FF3C"},
		{20, DECODE, 0xF040, 0xF9FC, "user-defined rows 0xF0-0xF9 are U+E000-U+E757, iconv rejects them"},
		{20, ENCODE, 0x5C, 0x5C, "backslash is the two-byte 0x815F, iconv writes 0x5C (which decodes to U+00A5)"},
		{20, ENCODE, 0x7E, 0x7E, "tilde has no mapping (0x7E is U+203E), iconv writes 0x7E"},
		{20, ENCODE, 0xE000, 0xE757, "private use U+E000-U+E757 go to the user-defined rows, iconv rejects them"},
		{20, ENCODE, 0xFFE0, 0xFFE2, "iconv maps fullwidth cent, pound, not sign one-way to 0x8191, 0x8192, 0x81CA"},
		// Big5: the base set as in Unicode's BIG5.TXT; iconv's BIG5 is CP950 with extensions.
		{28, DECODE, 0x80, 0x80, "iconv takes 0x80 as a single byte"},
		{28, DECODE, 0x8000, 0x80FF, "iconv takes 0x80 as a single byte"},
		{28, DECODE, 0xA145, 0xA247, "symbols mapped as in BIG5.TXT, iconv maps them as CP950"},
		{28, DECODE, 0xA3E1, 0xA3E1, "CP950 euro sign is an extension"},
		{28, DECODE, 0xC6A1, 0xC8FE, "ETen/CP950 extension area, iconv maps it to private use"},
		{28, DECODE, 0xF9D6, 0xF9FE, "ETen extension hanzi and box drawings"},
		{28, ENCODE, 0x80, 0x80, "iconv writes U+0080 as the single byte 0x80"},
		{28, ENCODE, 0xA2, 0xAF, "cent, pound, yen, macron as in BIG5.TXT, iconv uses the fullwidth forms"},
		{28, ENCODE, 0x2013, 0x2642, "punctuation and symbols mapped as in BIG5.TXT, iconv maps them as CP950"},
		{28, ENCODE, 0x58BB, 0x92B9, "ETen extension hanzi (0xF9D6-0xF9DC)"},
		{28, ENCODE, 0xF6B1, 0xF848, "iconv maps private use to the extension area"},
		{28, ENCODE, 0xFE51, 0xFFE5, "compatibility and fullwidth forms mapped as in BIG5.TXT, iconv as CP950"},
		// KS X 1001 (EUC-KR): only ASCII as single bytes.
		{30, DECODE, 0x80, 0x9F, "iconv takes C1 controls as single bytes"},
		{30, DECODE, 0x8000, 0x9FFF, "iconv takes C1 controls as single bytes"},
		{30, ENCODE, 0x80, 0x9F, "iconv writes C1 controls as single bytes"},
		{30, ENCODE, 0x20A9, 0x20A9, "iconv maps WON SIGN one-way to the fullwidth won 0xA3DC"},
		// GBK without the CP936 single-byte euro.
		{31, DECODE, 0x80, 0x80, "iconv's GBK is CP936: 0x80 is the euro sign"},
		{31, DECODE, 0x8000, 0x80FF, "iconv's GBK is CP936: 0x80 is the euro sign"},
		{31, ENCODE, 0x20AC, 0x20AC, "iconv's GBK is CP936: the euro sign is 0x80"},
		// GB 18030-2005; iconv maps the vertical forms and eight ideographs of the 2022 edition.
		{32, DECODE, 0xA6D9, 0xA6F3, "vertical forms are private use in 2005, iconv gives U+FE10-U+FE19"},
		{32, DECODE, 0xFE59, 0xFEA0, "private use in 2005, iconv gives U+9FB4-U+9FBB"},
		{32, DECODE, 0x82359037, 0x82359134, "four-byte forms of U+9FB4-U+9FBB in 2005, unused by iconv"},
		{32, DECODE, 0x84318236, 0x84318335, "four-byte forms of U+FE10-U+FE19 in 2005, unused by iconv"},
		{32, ENCODE, 0x9FB4, 0x9FBB, "four-byte in 2005, iconv gives the two-byte 2022 codes"},
		{32, ENCODE, 0xE78D, 0xE864, "private use with two-byte codes in 2005, iconv rejects them"},
		{32, ENCODE, 0xFE10, 0xFE19, "four-byte in 2005, iconv gives the two-byte 2022 codes"},
	};
	// ISO/IEC 8859: the C1 controls 0x80-0x9F are not part of the code pages.
	for (int eci : {1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 15, 16, 17, 18}) {
		k.push_back({eci, DECODE, 0x80, 0x9F, "C1 controls are not in the code page, iconv passes them through"});
		k.push_back({eci, ENCODE, 0x80, 0x9F, "C1 controls are not in the code page, iconv passes them through"});
	}
	return k;
}();

struct Charset {
	int eci;
	const char* iconvName;
};

const Charset CHARSETS[] = {
	{0, "CP437"},        {2, "CP437"},        {1, "ISO-8859-1"},   {3, "ISO-8859-1"},   {4, "ISO-8859-2"},
	{5, "ISO-8859-3"},   {6, "ISO-8859-4"},   {7, "ISO-8859-5"},   {8, "ISO-8859-6"},   {9, "ISO-8859-7"},
	{10, "ISO-8859-8"},  {11, "ISO-8859-9"},  {12, "ISO-8859-10"}, {13, "ISO-8859-11"}, {15, "ISO-8859-13"},
	{16, "ISO-8859-14"}, {17, "ISO-8859-15"}, {18, "ISO-8859-16"}, {20, "SHIFT_JIS"},   {21, "CP1250"},
	{22, "CP1251"},      {23, "CP1252"},      {24, "CP1256"},      {25, "UTF-16BE"},    {26, "UTF-8"},
	{27, "ASCII"},       {28, "BIG5"},        {29, "EUC-CN"},      {30, "EUC-KR"},      {31, "GBK"},
	{32, "GB18030"},     {33, "UTF-16LE"},    {34, "UTF-32BE"},    {35, "UTF-32LE"},    {899, "ISO-8859-1"},
};

bool IsMultiByte(int eci) { return eci == 20 || (eci >= 28 && eci <= 32); }

struct Mismatch {
	Direction dir;
	uint32_t code;
	std::string ours, theirs;
};

class ZueciIconvTest : public testing::TestWithParam<Charset> {};

TEST_P(ZueciIconvTest, MatchesPlatformConverter)
{
	const int eci = GetParam().eci;
	const char* const name = GetParam().iconvName;
	Iconv dec("UTF-8", name), enc(name, "UTF-8");
	ASSERT_TRUE(dec.ok() && enc.ok()) << name;

	std::vector<Mismatch> mismatches;
	auto compare = [&](Direction dir, uint32_t code, std::optional<std::string> ours,
					   std::optional<std::string> theirs) {
		if (ours != theirs)
			mismatches.push_back({dir, code, ours ? Hex(*ours) : "fail", theirs ? Hex(*theirs) : "fail"});
	};
	auto decodeBytes = [&](uint32_t code, std::string bytes) {
		compare(DECODE, code, EciDecode(eci, bytes), dec.convert(bytes));
	};

	// Decode direction.
	if (eci == 25 || eci == 33) {
		for (uint32_t u = 0; u <= 0xFFFF; ++u)
			decodeBytes(u, eci == 25 ? std::string{char(u >> 8), char(u)} : std::string{char(u), char(u >> 8)});
	} else if (eci != 34 && eci != 35 && eci != 26) {
		for (uint32_t b = 0; b < 256; ++b) decodeBytes(b, std::string(1, char(b)));
	}
	if (IsMultiByte(eci)) {
		for (uint32_t code = 0x8000; code <= 0xFFFF; ++code)
			decodeBytes(code, std::string{char(code >> 8), char(code)});
	}
	if (eci == 32) {
		for (uint32_t b1 = 0x81; b1 <= 0xFE; ++b1)
			for (uint32_t b2 = 0x30; b2 <= 0x39; ++b2)
				for (uint32_t b3 = 0x81; b3 <= 0xFE; ++b3)
					for (uint32_t b4 = 0x30; b4 <= 0x39; ++b4)
						decodeBytes((b1 << 24) | (b2 << 16) | (b3 << 8) | b4,
									std::string{char(b1), char(b2), char(b3), char(b4)});
	}

	// Encode direction.
	const uint32_t lastCp = (eci >= 25 && eci <= 26) || (eci >= 32 && eci <= 35) ? 0x10FFFF : 0xFFFF;
	for (uint32_t cp = 0; cp <= lastCp; ++cp) {
		if (cp >= 0xD800 && cp <= 0xDFFF) continue;
		std::string in = Utf8(cp);
		compare(ENCODE, cp, EciEncode(eci, in), enc.convert(in));
	}
	// Decoding UTF-8, UTF-32 and UTF-16 surrogate pairs is checked on the encoded form of every scalar value.
	if (eci == 25 || eci == 26 || (eci >= 33 && eci <= 35)) {
		for (uint32_t cp = 0; cp <= 0x10FFFF; ++cp) {
			if (cp >= 0xD800 && cp <= 0xDFFF) continue;
			auto bytes = enc.convert(Utf8(cp));
			ASSERT_TRUE(bytes);
			decodeBytes(cp, *bytes);
		}
	}

	// Every mismatch must be a listed one, and every listed one must still occur.
	std::vector<int> hits(KNOWN_DIFFERENCES.size());
	int unexplained = 0;
	for (const auto& m : mismatches) {
		bool known = false;
		for (size_t i = 0; i < KNOWN_DIFFERENCES.size(); ++i) {
			const auto& k = KNOWN_DIFFERENCES[i];
			if (k.eci == eci && k.dir == m.dir && m.code >= k.first && m.code <= k.last) {
				known = true;
				++hits[i];
			}
		}
		if (!known && ++unexplained <= 50) {
			ADD_FAILURE() << name << (m.dir == DECODE ? " decode " : " encode ") << std::hex << m.code << ": ours "
						  << m.ours << ", iconv " << m.theirs;
		}
	}
	EXPECT_EQ(unexplained, 0) << name;
	for (size_t i = 0; i < KNOWN_DIFFERENCES.size(); ++i) {
		if (KNOWN_DIFFERENCES[i].eci == eci) {
			EXPECT_GT(hits[i], 0) << "listed difference no longer occurs: " << KNOWN_DIFFERENCES[i].why;
		}
	}
}

INSTANTIATE_TEST_SUITE_P(AllTables, ZueciIconvTest, testing::ValuesIn(CHARSETS),
						 [](const testing::TestParamInfo<Charset>& info) {
							 return "ECI" + std::to_string(info.param.eci);
						 });

} // namespace
