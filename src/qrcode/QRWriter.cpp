/*
 * Validates the request, passes the writer's settings to Encode and lets Inflate scale the
 * resulting modules and add the quiet zone; UTF-8 input is converted first and then takes the same
 * path.
 */
#include "qrcode/QRWriter.h"

#include "Utf.h"
#include "qrcode/QREncoder.h"

#include <stdexcept>
#include <utility>

namespace Symbra::QRCode {

BitMatrix Writer::encode(const std::wstring& contents, int width, int height) const
{
	if (contents.empty()) throw std::invalid_argument("Found empty contents");
	// Zero passes this check; only negative sizes are rejected.
	if (width < 0 || height < 0) throw std::invalid_argument("Requested dimensions are invalid");
	// A negative quiet zone would place the scaled symbol partly outside the
	// output matrix.
	if (_quietZone < 0) throw std::invalid_argument("Requested quiet zone is invalid");

	EncodedSymbol code = Encode(contents, _ecLevel, _encoding, _version, _useGs1Format, _maskPattern);
	// The modules are moved out, so code must not be read afterwards.
	return Inflate(std::move(code.modules), width, height, _quietZone);
}

BitMatrix Writer::encode(const std::string& contents, int width, int height) const
{
	return encode(FromUtf8Strict(contents), width, height);
}

} // namespace Symbra::QRCode
