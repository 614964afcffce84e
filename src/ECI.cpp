/*
 * Translates ECI numbers to character sets and back through one constant table, and writes a
 * number in its escaped text form. The forward lookup is a binary search and the reverse one a
 * linear scan; both rely on the table's ascending order, which is checked at compile time.
 */
#include "ECI.h"

#include "SBAlgorithms.h"

#include <algorithm>
#include <iterator>

namespace Symbra {

namespace {

struct ECICharacterSet {
	int eci;
	CharacterSet cs;
};

// Numbers without an entry, such as 14, 19 and 31, have no character set here. A new entry must go
// in at its sorted place, and the count asserted below must change with it.
constexpr ECICharacterSet ECI_TO_CHARSET_TABLE[] = {
	{0, CharacterSet::Cp437},     // obsolete
	{1, CharacterSet::ISO8859_1}, // obsolete
	{2, CharacterSet::Cp437},       {3, CharacterSet::ISO8859_1},   {4, CharacterSet::ISO8859_2},
	{5, CharacterSet::ISO8859_3},   {6, CharacterSet::ISO8859_4},   {7, CharacterSet::ISO8859_5},
	{8, CharacterSet::ISO8859_6},   {9, CharacterSet::ISO8859_7},   {10, CharacterSet::ISO8859_8},
	{11, CharacterSet::ISO8859_9},  {12, CharacterSet::ISO8859_10}, {13, CharacterSet::ISO8859_11},
	{15, CharacterSet::ISO8859_13}, {16, CharacterSet::ISO8859_14}, {17, CharacterSet::ISO8859_15},
	{18, CharacterSet::ISO8859_16}, {20, CharacterSet::Shift_JIS},  {21, CharacterSet::Cp1250},
	{22, CharacterSet::Cp1251},     {23, CharacterSet::Cp1252},     {24, CharacterSet::Cp1256},
	{25, CharacterSet::UTF16BE},    {26, CharacterSet::UTF8},       {27, CharacterSet::ASCII},
	{28, CharacterSet::Big5},       {29, CharacterSet::GB2312},     {30, CharacterSet::EUC_KR},
	{32, CharacterSet::GB18030},    {33, CharacterSet::UTF16LE},    {34, CharacterSet::UTF32BE},
	{35, CharacterSet::UTF32LE},    {170, CharacterSet::ASCII}, // ISO 646 invariant
	{899, CharacterSet::BINARY},
};
static_assert(std::size(ECI_TO_CHARSET_TABLE) == 35);

// The table is sorted by ECI and constant-initialised, so lookups are valid even from other static initialisers.
constexpr bool IsSorted()
{
	for (size_t i = 1; i < std::size(ECI_TO_CHARSET_TABLE); ++i)
		if (ECI_TO_CHARSET_TABLE[i - 1].eci >= ECI_TO_CHARSET_TABLE[i].eci) return false;
	return true;
}
static_assert(IsSorted());

} // namespace

CharacterSet ToCharacterSet(ECI eci)
{
	// The search stops at the first entry not below the number, which may be a different one: 14
	// lands on 15, hence the equality test. 900 runs to the end, and both give Unknown.
	auto it = std::lower_bound(std::begin(ECI_TO_CHARSET_TABLE), std::end(ECI_TO_CHARSET_TABLE), ToInt(eci),
							   [](const ECICharacterSet& e, int n) { return e.eci < n; });
	return it != std::end(ECI_TO_CHARSET_TABLE) && it->eci == ToInt(eci) ? it->cs : CharacterSet::Unknown;
}

ECI ToECI(CharacterSet cs)
{
	// The obsolete numbers 0 and 1 are not the preferred ones.
	if (cs == CharacterSet::ISO8859_1) return ECI::ISO8859_1;
	if (cs == CharacterSet::Cp437) return ECI::Cp437;

	// The table is sorted, so the first match is the smallest number.
	for (const auto& entry : ECI_TO_CHARSET_TABLE)
		if (entry.cs == cs) return ECI(entry.eci);
	// CharacterSet::Unknown ends here, as no entry carries it.
	return ECI::Unknown;
}

// ECI::Unknown is -1 and makes this throw, so callers must rule it out first.
std::string ToString(ECI eci) { return '\\' + ToString(ToInt(eci), 6); }

} // namespace Symbra
