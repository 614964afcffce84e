/*
 * Converts text between UTF-8 and the character sets selected by ECI number, and computes the
 * destination length for either direction. Towards UTF-8, a decoder type per set yields code
 * points that one shared loop hands to an output policy, which either counts bytes or writes them.
 * Towards an ECI, one loop decodes strict UTF-8 and passes each code point to an encode function.
 * The double-byte decode tables are built from the encode tables on first use and then shared.
 * Callers provide the destination buffer, so the matching length function is meant to be called
 * first.
 */
#include "eci/zueci.h"

#include "eci/zueci_tables_big5.h"
#include "eci/zueci_tables_gb18030.h"
#include "eci/zueci_tables_gb2312.h"
#include "eci/zueci_tables_gbk.h"
#include "eci/zueci_tables_ksx1001.h"
#include "eci/zueci_tables_sb.h"
#include "eci/zueci_tables_sjis.h"

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cstdint>
#include <cstring>

namespace {

using u8 = unsigned char;
using u16 = std::uint16_t;
using u32 = std::uint32_t;

// Lies above every code point and every linear index used here, so it can share a u32 return value
// with real results.
constexpr u32 REJECT = 0xFFFFFFFF;

// ---------------------------------------------------------------------------------------------------------------
// UTF-8

// Strict UTF-8 decoding (no overlong forms, no surrogates, nothing above U+10FFFF) with a byte-class table
// driving a small state machine. States: 0 accept, 1 reject, 2 one continuation byte left, 3 two left,
// 4 after E0 (needs A0-BF), 5 after ED (needs 80-9F), 6 after F0 (needs 90-BF), 7 after F1-F3, 8 after F4
// (needs 80-8F).
enum : u8 { U8_ACCEPT = 0, U8_REJECT = 1 };

// Byte classes: 0 ASCII, 1 80-8F, 2 90-9F, 3 A0-BF, 4 C2-DF, 5 E0, 6 E1-EC/EE-EF, 7 ED, 8 F0, 9 F1-F3, 10 F4,
// 11 invalid everywhere (C0, C1, F5-FF).
constexpr std::array<u8, 256> U8_CLASS = [] {
	std::array<u8, 256> c{};
	for (int b = 0; b < 256; ++b) {
		c[b] = b < 0x80    ? 0
			   : b < 0x90  ? 1
			   : b < 0xA0  ? 2
			   : b < 0xC0  ? 3
			   : b < 0xC2  ? 11
			   : b < 0xE0  ? 4
			   : b == 0xE0 ? 5
			   : b == 0xED ? 7
			   : b < 0xF0  ? 6
			   : b == 0xF0 ? 8
			   : b < 0xF4  ? 9
			   : b == 0xF4 ? 10
						   : 11;
	}
	return c;
}();

// One row of 12 classes for each of the nine states. Everything starts as reject, so only the
// transitions listed below are legal, and the row of the reject state stays all reject.
constexpr std::array<u8, 9 * 12> U8_NEXT = [] {
	std::array<u8, 9 * 12> t{};
	for (auto& v : t) v = U8_REJECT;
	auto set = [&t](int state, int cls, int next) { t[state * 12 + cls] = static_cast<u8>(next); };
	set(0, 0, 0), set(0, 4, 2), set(0, 5, 4), set(0, 6, 3), set(0, 7, 5), set(0, 8, 6), set(0, 9, 7), set(0, 10, 8);
	// In these states any byte 80-BF is a valid continuation and lowers the number outstanding:
	// state 7 goes to 3, 3 to 2, and 2 to accept.
	for (int cls : {1, 2, 3}) {
		set(2, cls, 0);
		set(3, cls, 2);
		set(7, cls, 3);
	}
	set(4, 3, 2);
	set(5, 1, 2), set(5, 2, 2);
	set(6, 2, 3), set(6, 3, 3);
	set(8, 1, 3);
	return t;
}();

// Decodes one character; returns the number of bytes consumed, 0 if the sequence at `s` is invalid or truncated.
inline int DecodeUtf8(const u8* s, int n, u32* cp)
{
	u8 b = s[0];
	if (b < 0x80) {
		*cp = b;
		return 1;
	}
	// The accept state is 0, so the class alone indexes its row and no state offset is needed.
	u32 state = U8_NEXT[U8_CLASS[b]];
	if (state == U8_REJECT) return 0;
	// The state reached tells the sequence length and so how many payload bits the lead byte has:
	// five, four or three. For E2 82 AC the state is 3 and the mask 0x0F leaves 2; the next bytes
	// make 0x82 and then 0x20AC.
	u32 c = b & (0x7F >> (state == 2 ? 2 : state == 3 || state == 4 || state == 5 ? 3 : 4));
	int i = 1;
	while (state != U8_ACCEPT) {
		// Tested before each read, so a sequence cut off by the end of the input fails without
		// touching bytes past it.
		if (i >= n) return 0;
		b = s[i++];
		state = U8_NEXT[state * 12 + U8_CLASS[b]];
		if (state == U8_REJECT) return 0;
		c = (c << 6) | (b & 0x3F);
	}
	*cp = c;
	return i;
}

// Must agree with PutUtf8 at each boundary, since Counter measures with this what Writer later
// writes with the other.
inline int Utf8Len(u32 cp) { return cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4; }

inline u8* PutUtf8(u8* d, u32 cp)
{
	if (cp < 0x80) {
		*d++ = static_cast<u8>(cp);
	} else if (cp < 0x800) {
		*d++ = static_cast<u8>(0xC0 | (cp >> 6));
		*d++ = static_cast<u8>(0x80 | (cp & 0x3F));
	} else if (cp < 0x10000) {
		*d++ = static_cast<u8>(0xE0 | (cp >> 12));
		*d++ = static_cast<u8>(0x80 | ((cp >> 6) & 0x3F));
		*d++ = static_cast<u8>(0x80 | (cp & 0x3F));
	} else {
		*d++ = static_cast<u8>(0xF0 | (cp >> 18));
		*d++ = static_cast<u8>(0x80 | ((cp >> 12) & 0x3F));
		*d++ = static_cast<u8>(0x80 | ((cp >> 6) & 0x3F));
		*d++ = static_cast<u8>(0x80 | (cp & 0x3F));
	}
	return d;
}

// ---------------------------------------------------------------------------------------------------------------
// ECI numbers

bool IsValidEci(int eci) { return (eci >= 0 && eci <= 35 && eci != 14 && eci != 19) || eci == 170 || eci == 899; }

// ISO/IEC 646 invariant: the ASCII characters ISO 646 leaves to national variants.
inline bool IsIso646Variant(u32 c)
{
	return c == '#' || c == '$' || c == '@' || (c >= '[' && c <= '^') || c == '`' || (c >= '{' && c <= '~');
}

// ---------------------------------------------------------------------------------------------------------------
// Single-byte code pages

struct SbPage {
	const u16* decode; // bytes 0x80-0xFF, 0 = undefined
	const u32* same;   // bytes 0xA0-0xFF that are the code point of the same value
	const u16* encCp;  // other mappings, sorted by code point
	const u8* encByte;
	int encCount;
	bool iso; // an ISO/IEC 8859 part (straight-through flag applies)
};

#define SB_PAGE(id, iso)                                                                                               \
	SbPage { id##_DECODE, id##_SAME, id##_ENC_CP, id##_ENC_BYTE, int(std::size(id##_ENC_CP)), iso }

constexpr SbPage CP437_PAGE = SB_PAGE(CP437, false);

// ECIs 4-13 and 15-18.
constexpr SbPage ISO8859_PAGES[] = {
	SB_PAGE(ISO8859_2, true),  SB_PAGE(ISO8859_3, true),  SB_PAGE(ISO8859_4, true),  SB_PAGE(ISO8859_5, true),
	SB_PAGE(ISO8859_6, true),  SB_PAGE(ISO8859_7, true),  SB_PAGE(ISO8859_8, true),  SB_PAGE(ISO8859_9, true),
	SB_PAGE(ISO8859_10, true), SB_PAGE(ISO8859_11, true), SB_PAGE(ISO8859_13, true), SB_PAGE(ISO8859_14, true),
	SB_PAGE(ISO8859_15, true), SB_PAGE(ISO8859_16, true),
};

// ECIs 21-24.
constexpr SbPage WINDOWS_PAGES[] = {
	SB_PAGE(CP1250, false),
	SB_PAGE(CP1251, false),
	SB_PAGE(CP1252, false),
	SB_PAGE(CP1256, false),
};

#undef SB_PAGE

// Returns the page of a single-byte ECI, or nullptr, on which the callers go on to their own
// switch. ECI 14 has no page and the list has no gap for it: 13 is index 9 and 15 is index 10,
// hence the different offsets.
const SbPage* SbPageFor(int eci)
{
	if (eci == 0 || eci == 2) return &CP437_PAGE;
	if (eci >= 4 && eci <= 13) return &ISO8859_PAGES[eci - 4];
	if (eci >= 15 && eci <= 18) return &ISO8859_PAGES[eci - 5];
	if (eci >= 21 && eci <= 24) return &WINDOWS_PAGES[eci - 21];
	return nullptr;
}

// Returns the byte, or -1 when the page has no mapping.
inline int SbEncode(const SbPage& p, u32 cp)
{
	if (cp < 0x80) return static_cast<int>(cp);
	// The bitmap has 32 characters per word. U+00E9 is at offset 73, which is word 2, bit 9; if
	// that bit is set, the byte is 0xE9 and no search is needed.
	if (cp >= 0xA0 && cp <= 0xFF && ((p.same[(cp - 0xA0) >> 5] >> ((cp - 0xA0) & 31)) & 1)) return static_cast<int>(cp);
	// The list below has 16-bit entries, so larger code points leave before the narrowing cast.
	if (cp > 0xFFFF) return -1;
	const u16* end = p.encCp + p.encCount;
	const u16* it = std::lower_bound(p.encCp, end, static_cast<u16>(cp));
	if (it == end || *it != cp) return -1;
	return p.encByte[it - p.encCp];
}

// ---------------------------------------------------------------------------------------------------------------
// Double-byte sets

constexpr u32 CJK_FIRST = 0x4E00;
constexpr u32 CJK_LAST = 0x9FFF;

// Encode tables of one set. Code points U+4E00-U+9FFF use a bitmap word and a base index for each
// group of 16; the others use a list of pairs sorted by code point for binary search. The fixups
// are pairs of code and code point that only BuildDecode reads.
struct DbcsTables {
	const u16* cjkBits;
	const u16* cjkBase;
	const u16* cjkCodes;
	const u16* encCp;
	const u16* encCode;
	int encCount;
	const u16* fixups;
	int fixupCount;
};

#define DBCS_TABLES(id)                                                                                                \
	DbcsTables                                                                                                         \
	{                                                                                                                  \
		id##_CJK_BITS, id##_CJK_BASE, id##_CJK_CODES, id##_ENC_CP, id##_ENC_CODE, int(std::size(id##_ENC_CP)),         \
			id##_DECODE_FIXUPS, id##_DECODE_FIXUP_COUNT                                                                \
	}

constexpr DbcsTables SJIS_TABLES = DBCS_TABLES(SJIS);
constexpr DbcsTables BIG5_TABLES = DBCS_TABLES(BIG5);
constexpr DbcsTables GB2312_TABLES = DBCS_TABLES(GB2312);
constexpr DbcsTables KSX1001_TABLES = DBCS_TABLES(KSX1001);
constexpr DbcsTables GBK_TABLES = DBCS_TABLES(GBK);

#undef DBCS_TABLES

// Returns the code (below 0x100 a single byte), or -1 when the set has no mapping.
inline int DbcsEncode(const DbcsTables& t, u32 cp)
{
	if (cp >= CJK_FIRST && cp <= CJK_LAST) {
		u32 i = cp - CJK_FIRST;
		u32 bits = t.cjkBits[i >> 4];
		u32 bit = i & 15;
		if (!((bits >> bit) & 1)) return -1;
		// Codes are stored only for mapped characters, so the position is the group's base plus
		// the number of mapped characters before this one. For U+4E13, i is 19: group 1, bit 3,
		// and the mask 7 counts the mapped ones among U+4E10-U+4E12.
		return t.cjkCodes[t.cjkBase[i >> 4] + std::popcount(bits & ((1u << bit) - 1))];
	}
	if (cp > 0xFFFF) return -1;
	const u16* end = t.encCp + t.encCount;
	const u16* it = std::lower_bound(t.encCp, end, static_cast<u16>(cp));
	if (it == end || *it != cp) return -1;
	return t.encCode[it - t.encCp];
}

// Direct-index decode tables: one entry per (lead, trail) position of a set's code space, 0 = undefined.
// Index functions take a code whose bytes are known to lie in the set's lead and trail ranges.
inline int SjisIndex(u32 lead, u32 trail)
{
	// Closes the gap between the two lead ranges: 0x9F is row 30 and 0xE0 is row 31. A row has 189
	// places for trails 0x40-0xFC, with the place of 0x7F left unused.
	return (lead <= 0x9F ? lead - 0x81 : lead - 0xE0 + 31) * 189 + trail - 0x40;
}
inline int Big5Index(u32 lead, u32 trail) { return (lead - 0xA1) * 191 + trail - 0x40; }
inline int Gb2312Index(u32 lead, u32 trail) { return (lead - 0xA1) * 94 + trail - 0xA1; }
inline int Ksx1001Index(u32 lead, u32 trail) { return (lead - 0xA1) * 94 + trail - 0xA1; }
inline int GbkIndex(u32 lead, u32 trail) { return (lead - 0x81) * 191 + trail - 0x40; }

// Each array is sized as leads times trails of its index function; Big5, for example, has 89 leads
// 0xA1-0xF9 and 191 trails 0x40-0xFE. Widening the range a decoder accepts means enlarging its
// array too.
struct DecodeTables {
	u16 sjis[42 * 189];
	u16 big5[89 * 191];
	u16 gb2312[87 * 94];
	u16 ksx1001[94 * 94];
	u16 gbk[126 * 191];
};

// Fills one decode table by walking the encode tables backwards. The table must be zeroed
// beforehand, because places that no code reaches are left as they are and zero means undefined.
template<typename IndexFn>
void BuildDecode(const DbcsTables& t, u16* dec, IndexFn index)
{
	auto put = [&](u32 code, u32 cp) { dec[index(code >> 8, code & 0xFF)] = static_cast<u16>(cp); };
	for (u32 w = 0; w < (CJK_LAST + 1 - CJK_FIRST) / 16; ++w) {
		// The codes of a group follow one another in bit order, so a running index does here what
		// the bit count does in DbcsEncode.
		int k = t.cjkBase[w];
		for (u32 bit = 0; bit < 16; ++bit)
			if ((t.cjkBits[w] >> bit) & 1) put(t.cjkCodes[k++], CJK_FIRST + w * 16 + bit);
	}
	// Single-byte codes are left out: they have no lead byte, so the index functions would compute
	// a place outside the table. The decoders handle such bytes themselves.
	for (int i = 0; i < t.encCount; ++i)
		if (t.encCode[i] >= 0x100) put(t.encCode[i], t.encCp[i]);
	// Written last, so that a fixup replaces whatever the encode tables stored at the same code.
	for (int i = 0; i < t.fixupCount; ++i) put(t.fixups[2 * i], t.fixups[2 * i + 1]);
}

// The decode tables are the inverse of the encode tables; they are built once, on first use.
const DecodeTables& Decoders()
{
	// Initialization of a function-local static is thread-safe in C++, so concurrent first calls
	// build the tables once. All five sets are built together, even if the caller needs one.
	static const DecodeTables tables = [] {
		DecodeTables t{};
		BuildDecode(SJIS_TABLES, t.sjis, SjisIndex);
		BuildDecode(BIG5_TABLES, t.big5, Big5Index);
		BuildDecode(GB2312_TABLES, t.gb2312, Gb2312Index);
		BuildDecode(KSX1001_TABLES, t.ksx1001, Ksx1001Index);
		BuildDecode(GBK_TABLES, t.gbk, GbkIndex);
		return t;
	}();
	return tables;
}

// ---------------------------------------------------------------------------------------------------------------
// GB 18030 specifics

constexpr u32 GB18030_SUPP_CP[6] = {0x20087, 0x20089, 0x200CC, 0x215D7, 0x2298F, 0x241FE};
constexpr u8 GB18030_SUPP_TRAIL[6] = {0x51, 0x52, 0x53, 0x6C, 0x76, 0x91}; // lead byte 0xFE

// Linear position of the four-byte code 0x8135F437 (U+E7C7) and the last BMP four-byte code 0x8431A439.
constexpr u32 GB18030_E7C7_INDEX = ((((0x81 - 0x81) * 10 + (0x35 - 0x30)) * 126 + (0xF4 - 0x81)) * 10 + (0x37 - 0x30));
// Four-byte codes count in mixed radix, with 10, 126 and 10 values for the last three bytes. This
// one is ((3 * 10 + 1) * 126 + 35) * 10 + 9 = 39419.
constexpr u32 GB18030_BMP_MAX_INDEX =
	((((0x84 - 0x81) * 10 + (0x31 - 0x30)) * 126 + (0xA4 - 0x81)) * 10 + (0x39 - 0x30));

// User-defined areas: U+E000-U+E233 at 0xAAA1-0xAFFE, U+E234-U+E4C5 at 0xF8A1-0xFEFE, U+E4C6-U+E765 at 0xA140-0xA7A0.
inline u32 Gb18030UdaDecode(u32 lead, u32 trail)
{
	// Six leads of 94 trails make 564 (0x234) characters, which is why the next area begins at
	// U+E234.
	if (lead >= 0xAA && lead <= 0xAF && trail >= 0xA1) return 0xE000 + (lead - 0xAA) * 94 + trail - 0xA1;
	if (lead >= 0xF8 && trail >= 0xA1) return 0xE234 + (lead - 0xF8) * 94 + trail - 0xA1;
	// Trail 0x7F is not used, so trails above it move down by one and a row has 96 characters.
	// 0xA180 gives 0xE4C6 + 0x40 - 1 = U+E505.
	if (lead >= 0xA1 && lead <= 0xA7 && trail <= 0xA0)
		return 0xE4C6 + (lead - 0xA1) * 96 + trail - 0x40 - (trail > 0x7F);
	// Zero can stand for "not in these areas" because the areas start at U+E000.
	return 0;
}

// Inverse of Gb18030UdaDecode. It does no range check of its own: the code point must be within
// U+E000-U+E765, which EncodeGb18030 tests before the call.
inline u32 Gb18030UdaEncode(u32 cp)
{
	u32 lead, trail;
	if (cp < 0xE234) {
		lead = 0xAA + (cp - 0xE000) / 94;
		trail = 0xA1 + (cp - 0xE000) % 94;
	} else if (cp < 0xE4C6) {
		lead = 0xF8 + (cp - 0xE234) / 94;
		trail = 0xA1 + (cp - 0xE234) % 94;
	} else {
		lead = 0xA1 + (cp - 0xE4C6) / 96;
		trail = 0x40 + (cp - 0xE4C6) % 96;
		// Steps over the unused trail 0x7F: U+E505 is at offset 63, which gives 0x7F and becomes
		// 0x80.
		if (trail >= 0x7F) ++trail;
	}
	return (lead << 8) | trail;
}

// Tries the sources in turn: the GBK table, the user-defined areas, the six supplementary
// characters and the sorted list of remaining codes. The lead must be 0x81-0xFE and the trail
// 0x40-0xFE, or the table index leaves the GBK array.
inline u32 Gb18030TwoByteDecode(const u16* gbk, u32 lead, u32 trail)
{
	if (u32 cp = gbk[GbkIndex(lead, trail)]) return cp;
	if (u32 cp = Gb18030UdaDecode(lead, trail)) return cp;
	// The six trails lie below 0xA1, so the user-defined area of this lead has not claimed them.
	if (lead == 0xFE)
		for (int i = 0; i < 6; ++i)
			if (GB18030_SUPP_TRAIL[i] == trail) return GB18030_SUPP_CP[i];
	u16 code = static_cast<u16>((lead << 8) | trail);
	const u16* end = GB18030_2_DEC_CODE + std::size(GB18030_2_DEC_CODE);
	const u16* it = std::lower_bound(GB18030_2_DEC_CODE, end, code);
	if (it == end || *it != code) return REJECT;
	return GB18030_2_DEC_CP[it - GB18030_2_DEC_CODE];
}

// Code point of a BMP four-byte linear index, or REJECT.
inline u32 Gb18030FourByteBmp(u32 index)
{
	// Handled apart from the run table here and in Gb18030FourByteIndex, so that the pair converts
	// both ways.
	if (index == GB18030_E7C7_INDEX) return 0xE7C7;
	const u16* end = GB18030_4_INDEX + std::size(GB18030_4_INDEX);
	const u16* it = std::upper_bound(GB18030_4_INDEX, end, index);
	if (it == GB18030_4_INDEX) return REJECT;
	// The table lists runs in which index and code point rise together. The search finds the first
	// run that starts after the index, so the one before it is the only candidate, and the length
	// test rejects an index in the gap behind that run.
	size_t r = it - GB18030_4_INDEX - 1;
	if (index >= u32(GB18030_4_INDEX[r]) + GB18030_4_LEN[r]) return REJECT;
	return GB18030_4_CP[r] + (index - GB18030_4_INDEX[r]);
}

// Linear index of a BMP code point in the four-byte area, or REJECT.
inline u32 Gb18030FourByteIndex(u32 cp)
{
	if (cp == 0xE7C7) return GB18030_E7C7_INDEX;
	const u16* end = GB18030_4_CP + std::size(GB18030_4_CP);
	const u16* it = std::upper_bound(GB18030_4_CP, end, cp);
	if (it == GB18030_4_CP) return REJECT;
	// The same search by code point. Both start columns of the run table must therefore be in
	// ascending order.
	size_t r = it - GB18030_4_CP - 1;
	if (cp >= u32(GB18030_4_CP[r]) + GB18030_4_LEN[r]) return REJECT;
	return GB18030_4_INDEX[r] + (cp - GB18030_4_CP[r]);
}

// Splits a linear index into its mixed-radix digits, last byte first. U+1F600 has index 0xF600 =
// 62976 from lead 0x90: 6 gives 0x36, 6297 % 126 = 123 gives 0xFC, 49 % 10 = 9 gives 0x39, and 4
// gives 0x94, so the code is 94 39 FC 36.
inline u8* PutGb18030FourByte(u8* d, u32 index, u32 firstLead)
{
	d[3] = static_cast<u8>(0x30 + index % 10);
	index /= 10;
	d[2] = static_cast<u8>(0x81 + index % 126);
	index /= 126;
	d[1] = static_cast<u8>(0x30 + index % 10);
	d[0] = static_cast<u8>(firstLead + index / 10);
	return d + 4;
}

// ---------------------------------------------------------------------------------------------------------------
// Decoders (ECI bytes -> code point). Each returns the number of bytes consumed with the code point in *cp,
// or 0 when the input at `s` is invalid; skip() says how far to advance past invalid input. `n` >= 1.

inline int SkipOne(int) { return 1; }
// A single last byte is skipped alone, so the position never runs past the end of the input.
inline int SkipTwo(int n) { return n < 2 ? n : 2; }

struct ByteDecoder { // each byte is its own code point
	static int decode(const u8* s, int, u32* cp)
	{
		*cp = s[0];
		return 1;
	}
	static int skip(const u8*, int n) { return SkipOne(n); }
};

struct Latin1Decoder {
	static int decode(const u8* s, int, u32* cp)
	{
		*cp = s[0];
		// The truth value doubles as the byte count: 1 for an accepted byte, 0 for the invalid
		// range 0x80-0x9F.
		return s[0] < 0x80 || s[0] >= 0xA0;
	}
	static int skip(const u8*, int n) { return SkipOne(n); }
};

struct AsciiDecoder {
	static int decode(const u8* s, int, u32* cp)
	{
		*cp = s[0];
		return s[0] < 0x80;
	}
	static int skip(const u8*, int n) { return SkipOne(n); }
};

struct Iso646Decoder {
	static int decode(const u8* s, int, u32* cp)
	{
		*cp = s[0];
		return s[0] < 0x80 && !IsIso646Variant(s[0]);
	}
	static int skip(const u8*, int n) { return SkipOne(n); }
};

struct SbDecoder {
	const SbPage& page;
	bool straightThru;
	int decode(const u8* s, int, u32* cp) const
	{
		u32 b = s[0];
		if (b < 0x80) {
			*cp = b;
			return 1;
		}
		u32 c = page.decode[b - 0x80];
		// Zero marks a byte the page leaves undefined. It is invalid unless straightThru is set,
		// in which case it becomes the code point of the same value.
		if (c == 0) {
			if (!straightThru) return 0;
			c = b;
		}
		*cp = c;
		return 1;
	}
	static int skip(const u8*, int n) { return SkipOne(n); }
};

template<bool BigEndian>
struct Utf16Decoder {
	static u32 unit(const u8* s) { return BigEndian ? (s[0] << 8) | s[1] : (s[1] << 8) | s[0]; }
	static int decode(const u8* s, int n, u32* cp)
	{
		if (n < 2) return 0;
		u32 u = unit(s);
		if (u < 0xD800 || u > 0xDFFF) {
			*cp = u;
			return 2;
		}
		// A low surrogate in first place is invalid, and so is a high one without two more bytes.
		// D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
		if (u > 0xDBFF || n < 4) return 0;
		u32 l = unit(s + 2);
		if (l < 0xDC00 || l > 0xDFFF) return 0;
		*cp = 0x10000 + ((u - 0xD800) << 10) + (l - 0xDC00);
		return 4;
	}
	// Only the failing unit is skipped, so the unit after an unpaired high surrogate is decoded
	// afresh and not lost.
	static int skip(const u8*, int n) { return SkipTwo(n); }
};

template<bool BigEndian>
struct Utf32Decoder {
	static int decode(const u8* s, int n, u32* cp)
	{
		if (n < 4) return 0;
		// The top byte is widened to u32 first, because shifting it by 24 as an int could reach
		// the sign bit.
		u32 c = BigEndian ? (u32(s[0]) << 24) | (s[1] << 16) | (s[2] << 8) | s[3]
						  : (u32(s[3]) << 24) | (s[2] << 16) | (s[1] << 8) | s[0];
		if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) return 0;
		*cp = c;
		return 4;
	}
	static int skip(const u8*, int n) { return n < 4 ? n : 4; }
};

struct SjisDecoder {
	const u16* table;
	bool straightThru;
	int decode(const u8* s, int n, u32* cp) const
	{
		u32 b = s[0];
		// In this set 0x5C is the yen sign U+00A5 and 0x7E the overline U+203E; the
		// straight-through flag keeps them as ASCII backslash and tilde.
		if (b < 0x80) {
			*cp = straightThru ? b : b == 0x5C ? 0xA5 : b == 0x7E ? 0x203E : b;
			return 1;
		}
		if (b >= 0xA1 && b <= 0xDF) { // half-width katakana
			*cp = 0xFF61 + b - 0xA1;
			return 1;
		}
		if (n < 2) return 0;
		u32 t = s[1];
		// Checked ahead of the lookup, since SjisIndex relies on a trail within 0x40-0xFC.
		if (t < 0x40 || t > 0xFC || t == 0x7F) return 0;
		if ((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xEA)) {
			u32 c = table[SjisIndex(b, t)];
			if (!c) return 0;
			*cp = c;
			return 2;
		}
		// A row has 188 characters because trail 0x7F is left out: F0 80 gives 0xE000 + 0x40 - 1 =
		// U+E03F. EncodeSjis uses the same layout in reverse.
		if (b >= 0xF0 && b <= 0xF9) { // user-defined rows
			*cp = 0xE000 + (b - 0xF0) * 188 + t - 0x40 - (t > 0x7F);
			return 2;
		}
		return 0;
	}
	static int skip(const u8*, int n) { return SkipTwo(n); }
};

// Big5, GB 2312, KS X 1001 and GBK: ASCII plus two-byte codes in a lead x trail grid.
template<u8 LeadMin, u8 LeadMax, int (*Index)(u32, u32), bool (*TrailOk)(u32)>
struct GridDecoder {
	const u16* table;
	int decode(const u8* s, int n, u32* cp) const
	{
		u32 b = s[0];
		if (b < 0x80) {
			*cp = b;
			return 1;
		}
		// The order of the tests matters: the second byte is read only once n shows that it
		// exists. The lead and trail tests together keep the index inside the table.
		if (b < LeadMin || b > LeadMax || n < 2 || !TrailOk(s[1])) return 0;
		u32 c = table[Index(b, s[1])];
		if (!c) return 0;
		*cp = c;
		return 2;
	}
	static int skip(const u8*, int n) { return SkipTwo(n); }
};

inline bool Big5TrailOk(u32 t) { return (t >= 0x40 && t <= 0x7E) || (t >= 0xA1 && t <= 0xFE); }
inline bool EucTrailOk(u32 t) { return t >= 0xA1 && t <= 0xFE; }
inline bool GbkTrailOk(u32 t) { return t >= 0x40 && t <= 0xFE && t != 0x7F; }

using Big5Decoder = GridDecoder<0xA1, 0xF9, Big5Index, Big5TrailOk>;
using Gb2312Decoder = GridDecoder<0xA1, 0xF7, Gb2312Index, EucTrailOk>;
using Ksx1001Decoder = GridDecoder<0xA1, 0xFE, Ksx1001Index, EucTrailOk>;
using GbkDecoder = GridDecoder<0x81, 0xFE, GbkIndex, GbkTrailOk>;

struct Gb18030Decoder {
	const u16* gbk;
	int decode(const u8* s, int n, u32* cp) const
	{
		u32 b = s[0];
		if (b < 0x80) {
			*cp = b;
			return 1;
		}
		if (b == 0x80 || b == 0xFF || n < 2) return 0;
		u32 b1 = s[1];
		// A digit 0x30-0x39 in second place marks a four-byte code; trails of two-byte codes start
		// at 0x40, so the two forms cannot be confused.
		if (b1 >= 0x30 && b1 <= 0x39) {
			if (n < 4 || s[2] < 0x81 || s[2] > 0xFE || s[3] < 0x30 || s[3] > 0x39) return 0;
			u32 c;
			// Leads 0x81-0x84 cover the Basic Multilingual Plane through the run table. Leads
			// 0x90-0xE3 cover the planes above it, where the linear index is simply the distance
			// from U+10000.
			if (b <= 0x84) {
				u32 index = (((b - 0x81) * 10 + (b1 - 0x30)) * 126 + (s[2] - 0x81)) * 10 + (s[3] - 0x30);
				c = index <= GB18030_BMP_MAX_INDEX ? Gb18030FourByteBmp(index) : REJECT;
			} else if (b >= 0x90 && b <= 0xE3) {
				u32 index = (((b - 0x90) * 10 + (b1 - 0x30)) * 126 + (s[2] - 0x81)) * 10 + (s[3] - 0x30);
				c = 0x10000 + index;
				// Lead 0xE3 has room for more codes than Unicode needs: the last valid one is E3
				// 32 9A 35 for U+10FFFF.
				if (c > 0x10FFFF) c = REJECT;
			} else {
				c = REJECT;
			}
			if (c == REJECT) return 0;
			*cp = c;
			return 4;
		}
		if (!GbkTrailOk(b1)) return 0;
		u32 c = Gb18030TwoByteDecode(gbk, b, b1);
		if (c == REJECT) return 0;
		*cp = c;
		return 2;
	}
	static int skip(const u8* s, int n)
	{
		if (n < 2) return n;
		// Input that begins like a four-byte code is skipped as a whole, so that its digit bytes
		// do not turn up as text after the replacement character.
		if (n >= 4 && s[1] >= 0x30 && s[1] <= 0x39 && s[0] >= 0x81 && s[0] <= 0xE3) return 4;
		return 2;
	}
};

// ---------------------------------------------------------------------------------------------------------------
// ECI -> UTF-8

// Output policies: count bytes only, or write them.
struct Counter {
	// Wider than int, because the output can be longer than the input and the caller still has to
	// compare the total with INT_MAX.
	long long n = 0;
	void put(u32 cp) { n += Utf8Len(cp); }
	void copy(const u8*, int len) { n += len; }
};

// Knows only its start and current position, not the end of the buffer. The caller must have
// provided room for the full output, as zueci_dest_len_utf8 computes it for the same arguments.
struct Writer {
	u8* d;
	u8* start;
	void put(u32 cp) { d = PutUtf8(d, cp); }
	void copy(const u8* s, int len)
	{
		std::memcpy(d, s, len);
		d += len;
	}
	long long size() const { return d - start; }
};

// Shared loop of the table and fixed-width decoders. A decoder returns the bytes it used, or 0 for
// invalid input, and its skip then says where to resume. Each skip moves forward by at least one
// byte, so the loop ends.
template<typename Decoder, typename Out>
int DecodeAll(const Decoder& dec, const u8* src, int len, u32 repl, Out& out)
{
	int ret = ZUECI_SUCCESS;
	int i = 0;
	while (i < len) {
		u32 cp;
		if (int used = dec.decode(src + i, len - i, &cp)) {
			out.put(cp);
			i += used;
		} else {
			// Without a replacement character the first invalid sequence ends the conversion. With
			// one, the loop carries on and the warning stays set until the end.
			if (!repl) return ZUECI_ERROR_INVALID_DATA;
			out.put(repl);
			i += dec.skip(src + i, len - i);
			ret = ZUECI_WARN_INVALID_DATA;
		}
	}
	return ret;
}

// Decoding validates the input, and valid stretches are copied as they are. An invalid lead byte
// and the continuation bytes behind it give one replacement: with '?', the bytes 41 E2 82 42
// become "A?B".
template<typename Out>
int DecodeUtf8Eci(const u8* src, int len, u32 repl, Out& out)
{
	int ret = ZUECI_SUCCESS;
	int i = 0;
	while (i < len) {
		// Runs of valid input are copied unchanged.
		int start = i;
		u32 cp;
		int used = 0;
		while (i < len && (used = DecodeUtf8(src + i, len - i, &cp))) i += used;
		if (i > start) out.copy(src + start, i - start);
		if (i >= len) break;
		if (!repl) return ZUECI_ERROR_INVALID_UTF8;
		out.put(repl);
		ret = ZUECI_WARN_INVALID_DATA;
		++i; // the invalid lead byte and any continuation bytes after it
		while (i < len && src[i] >= 0x80 && src[i] <= 0xBF) ++i;
	}
	return ret;
}

template<typename Out>
int EciToUtf8(int eci, const u8* src, int len, u32 repl, unsigned flags, Out& out)
{
	const bool sbThru = flags & ZUECI_FLAG_SB_STRAIGHT_THRU;
	// Has to precede the switch, which would give these ECIs their stricter decoders. ECI 899
	// takes bytes as they are with or without the flag.
	if (eci == 899 || (sbThru && (eci == 1 || eci == 3 || eci == 27 || eci == 170)))
		return DecodeAll(ByteDecoder{}, src, len, repl, out);
	if (const SbPage* page = SbPageFor(eci))
		return DecodeAll(SbDecoder{*page, page->iso && sbThru}, src, len, repl, out);
	switch (eci) {
	case 1:
	case 3:
		return DecodeAll(Latin1Decoder{}, src, len, repl, out);
	case 20:
		return DecodeAll(SjisDecoder{Decoders().sjis, (flags & ZUECI_FLAG_SJIS_STRAIGHT_THRU) != 0}, src, len, repl,
						 out);
	case 25:
		return DecodeAll(Utf16Decoder<true>{}, src, len, repl, out);
	case 26:
		return DecodeUtf8Eci(src, len, repl, out);
	case 27:
		return DecodeAll(AsciiDecoder{}, src, len, repl, out);
	case 28:
		return DecodeAll(Big5Decoder{Decoders().big5}, src, len, repl, out);
	case 29:
		return DecodeAll(Gb2312Decoder{Decoders().gb2312}, src, len, repl, out);
	case 30:
		return DecodeAll(Ksx1001Decoder{Decoders().ksx1001}, src, len, repl, out);
	case 31:
		return DecodeAll(GbkDecoder{Decoders().gbk}, src, len, repl, out);
	case 32:
		// Takes the GBK table too, because Gb18030TwoByteDecode looks there first and adds only
		// what that set lacks.
		return DecodeAll(Gb18030Decoder{Decoders().gbk}, src, len, repl, out);
	case 33:
		return DecodeAll(Utf16Decoder<false>{}, src, len, repl, out);
	case 34:
		return DecodeAll(Utf32Decoder<true>{}, src, len, repl, out);
	case 35:
		return DecodeAll(Utf32Decoder<false>{}, src, len, repl, out);
	case 170:
		return DecodeAll(Iso646Decoder{}, src, len, repl, out);
	}
	// The ECIs that IsValidEci accepts all return earlier. One added there also needs a page or a
	// case here and in Utf8ToEci.
	return ZUECI_ERROR_INVALID_ECI;
}

// Zero means that no replacement is wanted. Surrogates are refused because they have no valid
// UTF-8 form.
bool IsValidReplacement(unsigned int c) { return c == 0 || (c <= 0xFFFF && (c < 0xD800 || c > 0xDFFF)); }

// ---------------------------------------------------------------------------------------------------------------
// UTF-8 -> ECI

// Encoders write one code point at d and return the number of bytes written, 0 if the ECI cannot represent it.

int PutCode(u8* d, int code)
{
	if (code < 0x100) {
		d[0] = static_cast<u8>(code);
		return 1;
	}
	d[0] = static_cast<u8>(code >> 8);
	d[1] = static_cast<u8>(code);
	return 2;
}

int EncodeSjis(u8* d, u32 cp)
{
	// Backslash and tilde are held back from the ASCII shortcut, since bytes 0x5C and 0x7E mean
	// other characters in this set; the table decides about them.
	if (cp < 0x80 && cp != 0x5C && cp != 0x7E) {
		d[0] = static_cast<u8>(cp);
		return 1;
	}
	if (cp >= 0xFF61 && cp <= 0xFF9F) {
		d[0] = static_cast<u8>(cp - 0xFF61 + 0xA1);
		return 1;
	}
	// Ten rows of 188 make 1880 (0x758) characters, so the area ends at U+E757, which becomes F9
	// FC.
	if (cp >= 0xE000 && cp <= 0xE757) {
		u32 off = cp - 0xE000;
		u32 trail = 0x40 + off % 188;
		d[0] = static_cast<u8>(0xF0 + off / 188);
		d[1] = static_cast<u8>(trail >= 0x7F ? trail + 1 : trail);
		return 2;
	}
	int code = DbcsEncode(SJIS_TABLES, cp);
	return code < 0 ? 0 : PutCode(d, code);
}

int EncodeDbcs(const DbcsTables& t, u8* d, u32 cp)
{
	if (cp < 0x80) {
		d[0] = static_cast<u8>(cp);
		return 1;
	}
	int code = DbcsEncode(t, cp);
	return code < 0 ? 0 : PutCode(d, code);
}

int EncodeGb18030(u8* d, u32 cp)
{
	if (cp < 0x80) {
		d[0] = static_cast<u8>(cp);
		return 1;
	}
	// The order mirrors decoding: characters with a two-byte code are looked for first, and the
	// four-byte form serves the rest.
	int code = DbcsEncode(GBK_TABLES, cp);
	if (code >= 0) return PutCode(d, code);
	if (cp >= 0xE000 && cp <= 0xE765) return PutCode(d, static_cast<int>(Gb18030UdaEncode(cp)));
	if (cp >= 0x10000) {
		// These six have two-byte codes, so they must be caught before the general four-byte form
		// for supplementary characters.
		for (int i = 0; i < 6; ++i)
			if (GB18030_SUPP_CP[i] == cp) return PutCode(d, 0xFE00 | GB18030_SUPP_TRAIL[i]);
		PutGb18030FourByte(d, cp - 0x10000, 0x90);
		return 4;
	}
	const u16* end = GB18030_2_ENC_CP + std::size(GB18030_2_ENC_CP);
	const u16* it = std::lower_bound(GB18030_2_ENC_CP, end, static_cast<u16>(cp));
	if (it != end && *it == cp) return PutCode(d, GB18030_2_ENC_CODE[it - GB18030_2_ENC_CP]);
	u32 index = Gb18030FourByteIndex(cp);
	if (index == REJECT) return 0;
	PutGb18030FourByte(d, index, 0x81);
	return 4;
}

template<bool BigEndian>
int EncodeUtf16(u8* d, u32 cp)
{
	auto unit = [](u8* p, u32 u) {
		p[BigEndian ? 0 : 1] = static_cast<u8>(u >> 8);
		p[BigEndian ? 1 : 0] = static_cast<u8>(u);
	};
	if (cp < 0x10000) {
		unit(d, cp);
		return 2;
	}
	// Ten bits go into each half: for U+1F600 the offset 0xF600 gives D800 + 0x3D = D83D and DC00
	// + 0x200 = DE00.
	unit(d, 0xD800 + ((cp - 0x10000) >> 10));
	unit(d + 2, 0xDC00 + ((cp - 0x10000) & 0x3FF));
	return 4;
}

template<bool BigEndian>
int EncodeUtf32(u8* d, u32 cp)
{
	for (int i = 0; i < 4; ++i) d[BigEndian ? i : 3 - i] = static_cast<u8>(cp >> (24 - 8 * i));
	return 4;
}

// Shared loop towards an ECI. Strict decoding means the encode function sees neither surrogates
// nor values above U+10FFFF. There is no replacement in this direction: the first invalid or
// unrepresentable character ends the call, and *pLen is set on success only.
template<typename EncodeFn>
int EncodeAll(const u8* src, int len, u8* dest, int* pLen, EncodeFn encode)
{
	u8* d = dest;
	int i = 0;
	while (i < len) {
		u32 cp;
		int used = DecodeUtf8(src + i, len - i, &cp);
		if (!used) return ZUECI_ERROR_INVALID_UTF8;
		int n = encode(d, cp);
		if (!n) return ZUECI_ERROR_INVALID_DATA;
		d += n;
		i += used;
	}
	*pLen = static_cast<int>(d - dest);
	return ZUECI_SUCCESS;
}

int Utf8ToEci(int eci, const u8* src, int len, u8* dest, int* pLen)
{
	// Writes the code point as one byte if the caller's range test passed; 0 tells EncodeAll that
	// the character cannot be represented.
	auto single = [](bool ok, u8* d, u32 cp) {
		if (!ok) return 0;
		d[0] = static_cast<u8>(cp);
		return 1;
	};
	if (const SbPage* page = SbPageFor(eci)) {
		const SbPage& p = *page;
		return EncodeAll(src, len, dest, pLen, [&p](u8* d, u32 cp) {
			int b = SbEncode(p, cp);
			if (b < 0) return 0;
			d[0] = static_cast<u8>(b);
			return 1;
		});
	}
	switch (eci) {
	case 1:
	case 3:
		return EncodeAll(src, len, dest, pLen,
						 [&](u8* d, u32 cp) { return single(cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF), d, cp); });
	case 20:
		return EncodeAll(src, len, dest, pLen, EncodeSjis);
	case 25:
		return EncodeAll(src, len, dest, pLen, EncodeUtf16<true>);
	case 26: {
		// The whole input is validated before the copy, so dest is left untouched when the text is
		// invalid.
		for (int i = 0; i < len;) {
			u32 cp;
			int used = DecodeUtf8(src + i, len - i, &cp);
			if (!used) return ZUECI_ERROR_INVALID_UTF8;
			i += used;
		}
		if (len) std::memcpy(dest, src, len);
		*pLen = len;
		return ZUECI_SUCCESS;
	}
	case 27:
		return EncodeAll(src, len, dest, pLen, [&](u8* d, u32 cp) { return single(cp < 0x80, d, cp); });
	case 28:
		return EncodeAll(src, len, dest, pLen, [](u8* d, u32 cp) { return EncodeDbcs(BIG5_TABLES, d, cp); });
	case 29:
		return EncodeAll(src, len, dest, pLen, [](u8* d, u32 cp) { return EncodeDbcs(GB2312_TABLES, d, cp); });
	case 30:
		return EncodeAll(src, len, dest, pLen, [](u8* d, u32 cp) { return EncodeDbcs(KSX1001_TABLES, d, cp); });
	case 31:
		return EncodeAll(src, len, dest, pLen, [](u8* d, u32 cp) { return EncodeDbcs(GBK_TABLES, d, cp); });
	case 32:
		return EncodeAll(src, len, dest, pLen, EncodeGb18030);
	case 33:
		return EncodeAll(src, len, dest, pLen, EncodeUtf16<false>);
	case 34:
		return EncodeAll(src, len, dest, pLen, EncodeUtf32<true>);
	case 35:
		return EncodeAll(src, len, dest, pLen, EncodeUtf32<false>);
	case 170:
		return EncodeAll(src, len, dest, pLen,
						 [&](u8* d, u32 cp) { return single(cp < 0x80 && !IsIso646Variant(cp), d, cp); });
	case 899:
		return EncodeAll(src, len, dest, pLen, [&](u8* d, u32 cp) { return single(cp < 0x100, d, cp); });
	}
	return ZUECI_ERROR_INVALID_ECI;
}

} // namespace

int zueci_eci_to_utf8(int eci, const unsigned char src[], int src_len, unsigned int replacement_char,
					  unsigned int flags, unsigned char dest[], int* p_dest_len)
{
	// The ECI is tested before the other arguments, so an unknown number is reported as such even
	// when a pointer is null too.
	if (!IsValidEci(eci)) return ZUECI_ERROR_INVALID_ECI;
	if (!src || !dest || !p_dest_len || src_len < 0 || !IsValidReplacement(replacement_char))
		return ZUECI_ERROR_INVALID_ARGS;
	Writer out{dest, dest};
	int ret = EciToUtf8(eci, src, src_len, replacement_char, flags, out);
	// Codes below ZUECI_ERROR are success and warnings, so the length is also reported when
	// invalid data was replaced. On an error dest may hold partial output, but *p_dest_len keeps
	// its old value.
	if (ret < ZUECI_ERROR) *p_dest_len = static_cast<int>(out.size());
	return ret;
}

int zueci_dest_len_utf8(int eci, const unsigned char src[], int src_len, unsigned int replacement_char,
						unsigned int flags, int* p_dest_len)
{
	if (!IsValidEci(eci)) return ZUECI_ERROR_INVALID_ECI;
	if (!src || !p_dest_len || src_len < 0 || !IsValidReplacement(replacement_char)) return ZUECI_ERROR_INVALID_ARGS;
	// Runs the real conversion with a counter in place of the writer, so the length is exact and
	// the warnings and errors are those the conversion itself would give.
	Counter out;
	int ret = EciToUtf8(eci, src, src_len, replacement_char, flags, out);
	if (ret >= ZUECI_ERROR) return ret;
	if (out.n > INT_MAX) // the result would not fit the length type
		return ZUECI_ERROR_INVALID_ARGS;
	*p_dest_len = static_cast<int>(out.n);
	return ret;
}

int zueci_utf8_to_eci(int eci, const unsigned char src[], int src_len, unsigned char dest[], int* p_dest_len)
{
	if (!IsValidEci(eci)) return ZUECI_ERROR_INVALID_ECI;
	if (!src || !dest || !p_dest_len || src_len < 0) return ZUECI_ERROR_INVALID_ARGS;
	return Utf8ToEci(eci, src, src_len, dest, p_dest_len);
}

int zueci_dest_len_eci(int eci, const unsigned char src[], int src_len, int* p_dest_len)
{
	if (!IsValidEci(eci)) return ZUECI_ERROR_INVALID_ECI;
	if (!src || !p_dest_len || src_len < 0) return ZUECI_ERROR_INVALID_ARGS;
	// The result is an upper bound from the byte values alone; the text is not decoded, so invalid
	// UTF-8 shows up only in the conversion. Starting from the input length suits the sets without
	// a case below: ASCII takes one byte there, and other characters take at most two where UTF-8
	// needs two or more.
	long long n = src_len;
	auto count = [&](u8 byte) {
		long long c = 0;
		for (int i = 0; i < src_len; ++i) c += src[i] == byte;
		return c;
	};
	auto countAscii = [&] {
		long long c = 0;
		for (int i = 0; i < src_len; ++i) c += src[i] < 0x80;
		return c;
	};
	switch (eci) {
	case 20:
		// Backslash is one byte in UTF-8 but may become a two-byte code, because byte 0x5C is the
		// yen sign here.
		n += count('\\');
		break;
	case 25:
	case 33:
		// ASCII grows from one byte to two. Longer sequences do not grow: two or three bytes
		// become two, and four stay four.
		n += countAscii();
		break;
	case 32:
		// The worst case is a two-byte UTF-8 character that takes a four-byte code.
		n *= 2;
		break;
	case 34:
	case 35:
		// Counting ASCII twice gives 2 * (1 + 1) = 4 bytes for it and 2 * 2 = 4 for a two-byte
		// sequence, both exact; three and four bytes reserve 6 and 8 where 4 are used.
		n = 2 * (n + countAscii());
		break;
	}
	if (n > INT_MAX) // the result would not fit the length type
		return ZUECI_ERROR_INVALID_ARGS;
	*p_dest_len = static_cast<int>(n);
	return ZUECI_SUCCESS;
}
