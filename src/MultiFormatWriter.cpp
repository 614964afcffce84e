#include "MultiFormatWriter.h"

#include "Utf.h"
#include "aztec/AZWriter.h"
#include "datamatrix/DMWriter.h"
#include "oned/ODCodabarWriter.h"
#include "oned/ODCode128Writer.h"
#include "oned/ODCode39Writer.h"
#include "oned/ODCode93Writer.h"
#include "oned/ODEAN13Writer.h"
#include "oned/ODEAN8Writer.h"
#include "oned/ODITFWriter.h"
#include "oned/ODUPCAWriter.h"
#include "oned/ODUPCEWriter.h"
#include "pdf417/PDFWriter.h"
#include "qrcode/QRWriter.h"

#include <stdexcept>
#include <utility>

namespace Symbra {

namespace {

// Runs a 2D writer with the encoding and quiet zone, where set; the error correction is set by the caller
// because each family has its own scale.
template<typename Writer>
BitMatrix Encode2D(Writer writer, CharacterSet encoding, int margin, const std::wstring& contents, int width,
				   int height)
{
	if (encoding != CharacterSet::Unknown) writer.setEncoding(encoding);
	if (margin >= 0) {
		if constexpr (requires { writer.setMargin(margin); })
			writer.setMargin(margin);
		else
			writer.setQuietZone(margin);
	}
	return writer.encode(contents, width, height);
}

template<typename Writer>
BitMatrix EncodeLinear(int margin, const std::wstring& contents, int width, int height)
{
	return Writer().setQuietZone(margin >= 0 ? margin : -1).encode(contents, width, height);
}

} // namespace

BitMatrix MultiFormatWriter::encode(const std::wstring& contents, int width, int height) const
{
	const bool eccSet = _eccLevel >= 0 && _eccLevel <= 8;

	switch (_format) {
	case BarcodeFormat::QRCode: {
		QRCode::Writer writer;
		if (eccSet) writer.setLevel(static_cast<QRCode::ErrorCorrectionLevel>((_eccLevel - 1) / 2));
		return Encode2D(writer, _encoding, _margin, contents, width, height);
	}
	case BarcodeFormat::Aztec: {
		Aztec::Writer writer;
		if (eccSet) writer.setEccPercent(_eccLevel * 100 / 8);
		return Encode2D(std::move(writer), _encoding, _margin, contents, width, height);
	}
	case BarcodeFormat::PDF417: {
		Pdf417::Writer writer;
		if (eccSet) writer.setErrorCorrectionLevel(_eccLevel);
		return Encode2D(std::move(writer), _encoding, _margin, contents, width, height);
	}
	case BarcodeFormat::DataMatrix:
		return Encode2D(DataMatrix::Writer(), _encoding, _margin, contents, width, height);
	case BarcodeFormat::Codabar:
		return EncodeLinear<OneD::CodabarWriter>(_margin, contents, width, height);
	case BarcodeFormat::Code39:
		return EncodeLinear<OneD::Code39Writer>(_margin, contents, width, height);
	case BarcodeFormat::Code93:
		return EncodeLinear<OneD::Code93Writer>(_margin, contents, width, height);
	case BarcodeFormat::Code128:
		return EncodeLinear<OneD::Code128Writer>(_margin, contents, width, height);
	case BarcodeFormat::EAN8:
		return EncodeLinear<OneD::EAN8Writer>(_margin, contents, width, height);
	case BarcodeFormat::EAN13:
		return EncodeLinear<OneD::EAN13Writer>(_margin, contents, width, height);
	case BarcodeFormat::ITF:
		return EncodeLinear<OneD::ITFWriter>(_margin, contents, width, height);
	case BarcodeFormat::UPCA:
		return EncodeLinear<OneD::UPCAWriter>(_margin, contents, width, height);
	case BarcodeFormat::UPCE:
		return EncodeLinear<OneD::UPCEWriter>(_margin, contents, width, height);
	default:
		throw std::invalid_argument("Unsupported format: " + ToString(_format));
	}
}

BitMatrix MultiFormatWriter::encode(const std::string& contents, int width, int height) const
{
	return encode(FromUtf8Strict(contents), width, height);
}

} // namespace Symbra
