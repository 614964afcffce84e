/*
 * Converts bytes in a given character set to UTF-8 or wide text, and guesses the character set
 * when it is not known. Both Append overloads add to the existing output; the wide one goes
 * through the UTF-8 one, which first asks the engine for the output length and then converts into
 * space reserved at the end of the string. GuessEncoding rules out candidates byte by byte, then
 * weighs the statistics it gathered.
 */
#include "TextDecoder.h"

#include "ECI.h"
#include "Utf.h"
#include "eci/zueci.h"

#include <algorithm>
#include <climits>
#include <stdexcept>

namespace Symbra {

void TextDecoder::Append(std::string& out, const uint8_t* bytes, std::size_t length, CharacterSet cs, bool sjisAsAscii)
{
	// Nothing to convert; the engine would also reject a null source pointer.
	if (length == 0) return;
	// Keeps the worst-case output length within int, which the engine uses for its lengths.
	if (length > INT_MAX / ZUECI_MAX_UTF8_PER_CHAR) throw std::runtime_error("zueci_dest_len_utf8 failed");

	int eci = ToInt(ToECI(cs));
	// A character set without an ECI number is converted as binary.
	if (eci == -1) eci = ToInt(ECI::Binary);
	unsigned int flags = ZUECI_FLAG_SB_STRAIGHT_THRU | (sjisAsAscii ? ZUECI_FLAG_SJIS_STRAIGHT_THRU : 0);
	int srcLen = static_cast<int>(length);

	int utf8Len = 0;
	if (zueci_dest_len_utf8(eci, bytes, srcLen, ZUECI_REPLACEMENT_CHAR, flags, &utf8Len) >= ZUECI_ERROR)
		throw std::runtime_error("zueci_dest_len_utf8 failed");

	std::size_t oldSize = out.size();
	out.resize(oldSize + utf8Len);
	int written = 0;
	if (zueci_eci_to_utf8(eci, bytes, srcLen, ZUECI_REPLACEMENT_CHAR, flags,
						  reinterpret_cast<unsigned char*>(out.data() + oldSize), &written) >= ZUECI_ERROR) {
		// Removes the space added above, so the caller's text is unchanged when the exception
		// leaves.
		out.resize(oldSize);
		throw std::runtime_error("zueci_eci_to_utf8 failed");
	}
	// The length estimate is exact; never keep bytes that were not written, should it ever be too large.
	out.resize(oldSize + std::clamp(written, 0, utf8Len));
}

void TextDecoder::Append(std::wstring& out, const uint8_t* bytes, std::size_t length, CharacterSet cs)
{
	// Converting into a temporary keeps out unchanged if the conversion throws.
	std::string utf8;
	Append(utf8, bytes, length, cs, true);
	out += FromUtf8(utf8);
}

CharacterSet TextDecoder::GuessEncoding(const uint8_t* bytes, std::size_t length, CharacterSet fallback)
{
	// Three candidates are followed in one pass: ISO-8859-1, UTF-8 and Shift_JIS.
	bool canBeISO88591 = true;
	bool canBeShiftJIS = true;
	bool canBeUTF8 = true;
	int utf8BytesLeft = 0;
	int utf8MultiByteChars = 0;
	int sjisBytesLeft = 0;
	int sjisKatakanaChars = 0;
	int sjisCurKatakanaWordLength = 0;
	int sjisCurDoubleBytesWordLength = 0;
	int sjisMaxKatakanaWordLength = 0;
	int sjisMaxDoubleBytesWordLength = 0;
	std::size_t isoHighOther = 0;

	bool utf8bom = length > 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF;

	// Stops early once every candidate is ruled out, since only the fallback is then left.
	for (std::size_t i = 0; i < length && (canBeISO88591 || canBeShiftJIS || canBeUTF8); ++i) {
		int value = bytes[i];

		if (canBeUTF8) {
			if (utf8BytesLeft > 0) {
				if ((value & 0x80) == 0)
					canBeUTF8 = false;
				else
					--utf8BytesLeft;
			} else if ((value & 0x80) != 0) {
				// The leading one bits give the sequence length: 0xE2 is 1110 0010, so two more
				// bytes must follow. A byte starting with 10 cannot begin a character.
				if ((value & 0x40) == 0)
					canBeUTF8 = false;
				else if ((value & 0x20) == 0)
					utf8BytesLeft = 1, ++utf8MultiByteChars;
				else if ((value & 0x10) == 0)
					utf8BytesLeft = 2, ++utf8MultiByteChars;
				else if ((value & 0x08) == 0)
					utf8BytesLeft = 3, ++utf8MultiByteChars;
				else
					canBeUTF8 = false;
			}
		}

		// 0x80 to 0x9F are control codes in ISO-8859-1 and rule it out. Symbols, as opposed to
		// accented letters, are only counted, as evidence for Shift_JIS later.
		if (canBeISO88591) {
			if (value >= 0x80 && value <= 0x9F)
				canBeISO88591 = false;
			else if (value >= 0xA0 && (value < 0xC0 || value == 0xD7 || value == 0xF7))
				++isoHighOther;
		}

		if (canBeShiftJIS) {
			// The second byte of a pair is only range-checked. It leaves the run lengths alone,
			// because the lead byte has already counted the character.
			if (sjisBytesLeft > 0) {
				if (value < 0x40 || value == 0x7F || value > 0xFC)
					canBeShiftJIS = false;
				else
					--sjisBytesLeft;
			} else if (value == 0x80 || value == 0xA0 || value >= 0xF0) {
				canBeShiftJIS = false;
			} else if (value >= 0xA1 && value <= 0xDF) {
				// half-width katakana
				++sjisKatakanaChars;
				// Each kind of character ends the other's run, so the maxima measure unbroken
				// stretches of one kind.
				sjisCurDoubleBytesWordLength = 0;
				++sjisCurKatakanaWordLength;
				sjisMaxKatakanaWordLength = std::max(sjisMaxKatakanaWordLength, sjisCurKatakanaWordLength);
			} else if (value >= 0x80) {
				// lead byte of a double-byte character
				++sjisBytesLeft;
				sjisCurKatakanaWordLength = 0;
				++sjisCurDoubleBytesWordLength;
				sjisMaxDoubleBytesWordLength = std::max(sjisMaxDoubleBytesWordLength, sjisCurDoubleBytesWordLength);
			} else if (value >= 0x20 || value == '\r' || value == '\n') {
				sjisCurKatakanaWordLength = 0;
				sjisCurDoubleBytesWordLength = 0;
			} else {
				canBeShiftJIS = false;
			}
		}
	}

	// Input that ends inside a multi-byte character disqualifies that encoding.
	if (canBeUTF8 && utf8BytesLeft > 0) canBeUTF8 = false;
	if (canBeShiftJIS && sjisBytesLeft > 0) canBeShiftJIS = false;

	// Plain ASCII is valid UTF-8 too but proves nothing, so it falls through to the checks below.
	if (canBeUTF8 && (utf8bom || utf8MultiByteChars > 0)) return CharacterSet::UTF8;

	if (canBeShiftJIS) {
		if (fallback == CharacterSet::Shift_JIS || fallback == static_cast<CharacterSet>(26) ||
			sjisMaxKatakanaWordLength >= 3 || sjisMaxDoubleBytesWordLength >= 3)
			return CharacterSet::Shift_JIS;
		// For 0x83 0x65, the first byte excludes both ISO-8859-1 and UTF-8, yet the two form a
		// valid pair.
		if (!canBeISO88591) return CharacterSet::Shift_JIS;
		// Many unusual Latin-1 characters are more likely Shift_JIS.
		if (isoHighOther * 10 >= length) return CharacterSet::Shift_JIS;
		// Two katakana in a row and nothing else: Shift_JIS.
		if (sjisKatakanaChars == 2 && sjisMaxKatakanaWordLength == 2) return CharacterSet::Shift_JIS;
		// One degree sign in 20 bytes ends here, as 1 * 10 is below 20; in 4 bytes it would have
		// counted as Shift_JIS.
		return CharacterSet::ISO8859_1;
	}

	if (canBeISO88591) return CharacterSet::ISO8859_1;
	if (canBeUTF8) return CharacterSet::UTF8;
	// Reached, for example, by a lone 0x80, which no candidate accepts.
	return fallback;
}

} // namespace Symbra
