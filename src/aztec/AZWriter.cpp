#include "aztec/AZWriter.h"

#include "ECI.h"
#include "TextEncoder.h"
#include "Utf.h"
#include "aztec/AZEncoder.h"

#include <stdexcept>
#include <utility>

namespace Symbra::Aztec {

BitMatrix Writer::encode(const std::wstring& contents, int width, int height) const
{
	if (contents.empty()) throw std::invalid_argument("Found empty contents");
	if (width < 0 || height < 0) throw std::invalid_argument("Requested dimensions are invalid");
	// A negative quiet zone would place the scaled symbol partly outside the output matrix.
	if (_quietZone < 0) throw std::invalid_argument("Requested quiet zone is invalid");

	const std::string bytes = TextEncoder::FromUnicode(contents, _encoding);
	// Readers take bytes without an ECI as ISO-8859-1; any other character set has to be announced, or the
	// text would be read back wrongly.
	int eci = -1;
	if (_encoding != CharacterSet::ISO8859_1 && _encoding != CharacterSet::ASCII && _encoding != CharacterSet::Unknown)
		eci = ToInt(ToECI(_encoding));
	EncodedAztec aztec = Encoder::Encode(bytes, _eccPercent, _layers, eci, _gs1);
	return Inflate(std::move(aztec.modules), width, height, _quietZone);
}

BitMatrix Writer::encode(const std::string& contents, int width, int height) const
{
	return encode(FromUtf8Strict(contents), width, height);
}

} // namespace Symbra::Aztec
