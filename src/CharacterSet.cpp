/*
 * Maps character sets to names and back through one constant table that both directions scan from
 * the top. Several names may share a character set, so a name can come back changed: "GBK" is
 * looked up as GB18030 and printed as "GB18030".
 */
#include "CharacterSet.h"

#include <algorithm>

namespace Symbra {

namespace {

// The name views a string literal, which lives as long as the program, so the table needs no
// storage of its own.
struct CharacterSetName {
	std::string_view name;
	CharacterSet cs;
};

// Lookups scan from the top, so the first name of a character set is its canonical one.
constexpr CharacterSetName CHARACTER_SET_NAMES[] = {
	{"Cp437", CharacterSet::Cp437},
	{"ISO-8859-1", CharacterSet::ISO8859_1},
	{"ISO-8859-2", CharacterSet::ISO8859_2},
	{"ISO-8859-3", CharacterSet::ISO8859_3},
	{"ISO-8859-4", CharacterSet::ISO8859_4},
	{"ISO-8859-5", CharacterSet::ISO8859_5},
	{"ISO-8859-6", CharacterSet::ISO8859_6},
	{"ISO-8859-7", CharacterSet::ISO8859_7},
	{"ISO-8859-8", CharacterSet::ISO8859_8},
	{"ISO-8859-9", CharacterSet::ISO8859_9},
	{"ISO-8859-10", CharacterSet::ISO8859_10},
	{"ISO-8859-11", CharacterSet::ISO8859_11},
	{"ISO-8859-13", CharacterSet::ISO8859_13},
	{"ISO-8859-14", CharacterSet::ISO8859_14},
	{"ISO-8859-15", CharacterSet::ISO8859_15},
	{"ISO-8859-16", CharacterSet::ISO8859_16},
	{"SJIS", CharacterSet::Shift_JIS},
	{"Shift_JIS", CharacterSet::Shift_JIS},
	{"Cp1250", CharacterSet::Cp1250},
	{"windows-1250", CharacterSet::Cp1250},
	{"Cp1251", CharacterSet::Cp1251},
	{"windows-1251", CharacterSet::Cp1251},
	{"Cp1252", CharacterSet::Cp1252},
	{"windows-1252", CharacterSet::Cp1252},
	{"Cp1256", CharacterSet::Cp1256},
	{"windows-1256", CharacterSet::Cp1256},
	{"UTF-16BE", CharacterSet::UTF16BE},
	{"UTF-16LE", CharacterSet::UTF16LE},
	{"UTF-32BE", CharacterSet::UTF32BE},
	{"UTF-32LE", CharacterSet::UTF32LE},
	{"UnicodeBigUnmarked", CharacterSet::UTF16BE},
	{"UnicodeBig", CharacterSet::UTF16BE},
	{"UTF-8", CharacterSet::UTF8},
	{"ASCII", CharacterSet::ASCII},
	{"US-ASCII", CharacterSet::ASCII},
	{"Big5", CharacterSet::Big5},
	{"GB2312", CharacterSet::GB2312},
	{"GB18030", CharacterSet::GB18030},
	{"EUC-CN", CharacterSet::GB18030},
	{"GBK", CharacterSet::GB18030},
	{"EUC-KR", CharacterSet::EUC_KR},
	{"BINARY", CharacterSet::BINARY},
};
// Stops the build when an entry is added or dropped without adjusting the count.
static_assert(std::size(CHARACTER_SET_NAMES) == 42);

// Reduces a name to its comparison key: "ISO_8859-1" and "iso 8859-1" both become "iso88591". NUL
// characters are dropped too. Case is folded by hand for A to Z, so the locale plays no part and
// other bytes pass unchanged.
std::string NormalizeName(std::string_view name)
{
	std::string res;
	res.reserve(name.size());
	for (char c : name) {
		if (c == '_' || c == '-' || c == '[' || c == ']' || c == ' ' || c == '\0') continue;
		res.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
	}
	return res;
}

} // namespace

std::string ToString(CharacterSet cs)
{
	for (const auto& entry : CHARACTER_SET_NAMES)
		if (entry.cs == cs) return std::string(entry.name);
	// Reached for values without a table entry, such as Unknown.
	return {};
}

CharacterSet CharacterSetFromString(std::string_view name)
{
	auto normalized = NormalizeName(name);
	// The table names contain hyphens and capitals, so both sides must be normalized. Whole keys
	// are compared, which keeps "iso88591" apart from "iso885911"; an empty key matches no entry.
	for (const auto& entry : CHARACTER_SET_NAMES)
		if (NormalizeName(entry.name) == normalized) return entry.cs;
	return CharacterSet::Unknown;
}

} // namespace Symbra
