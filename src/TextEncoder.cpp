/*
 * Converts UTF-8 or wide text into the bytes of a character set through the zueci library. Wide
 * text is first turned into UTF-8, so every call ends in the one conversion that sizes the output,
 * fills it and trims it.
 */
#include "TextEncoder.h"

#include "ECI.h"
#include "Utf.h"
#include "eci/zueci.h"

#include <climits>
#include <stdexcept>

namespace Symbra {

void TextEncoder::GetBytes(const std::string& str, CharacterSet cs, std::string& bytes)
{
	int eci = ToInt(ToECI(cs));
	if (eci == -1) eci = ToInt(ECI::Binary);

	bytes.clear();
	// Keeps the cast to int below lossless, with room for four output bytes per input byte.
	if (str.size() > INT_MAX / 4) throw std::invalid_argument("Unexpected charcode");

	auto src = reinterpret_cast<const unsigned char*>(str.data());
	int srcLen = static_cast<int>(str.size());

	int eciLen = 0;
	if (zueci_dest_len_eci(eci, src, srcLen, &eciLen) >= ZUECI_ERROR)
		throw std::logic_error("Internal error `zueci_dest_len_eci()`");

	bytes.resize(eciLen);
	int written = 0;
	if (zueci_utf8_to_eci(eci, src, srcLen, reinterpret_cast<unsigned char*>(bytes.data()), &written) >= ZUECI_ERROR) {
		bytes.clear();
		throw std::invalid_argument("Unexpected charcode");
	}
	// The first length only sized the buffer; `written` is what the conversion really produced.
	bytes.resize(written);
}

void TextEncoder::GetBytes(const std::wstring& str, CharacterSet cs, std::string& bytes)
{
	GetBytes(ToUtf8(str), cs, bytes);
}

std::string TextEncoder::FromUnicode(const std::wstring& str, CharacterSet cs)
{
	std::string bytes;
	GetBytes(str, cs, bytes);
	return bytes;
}

} // namespace Symbra
