/*
 * Picks an encoding function for the requested format from one switch and calls it with the
 * contents, size and settings. 2D formats first translate the 0-8 error correction level to their
 * own scale, then share one template for encoding and margin, while linear formats receive only
 * the margin. A format without a case yields a null pointer, which encode() turns into an
 * exception and the format list leaves out, so a new case updates both.
 */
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

// What MultiFormatWriter passes on to the format's writer.
struct Settings {
	CharacterSet encoding;
	int margin;
	int eccLevel; // used when in 0-8

	bool eccSet() const { return eccLevel >= 0 && eccLevel <= 8; }
};

// Runs a 2D writer with the encoding and quiet zone, where set; the error correction is set by the caller
// because each family has its own scale.
template<typename Writer>
BitMatrix Encode2D(Writer writer, const Settings& s, const std::wstring& contents, int width, int height)
{
	if (s.encoding != CharacterSet::Unknown) writer.setEncoding(s.encoding);
	if (s.margin >= 0) {
		// The writers name this setter differently, and the branch not taken is never
		// instantiated, so a writer needs only one of the two.
		if constexpr (requires { writer.setMargin(s.margin); })
			writer.setMargin(s.margin);
		else
			writer.setQuietZone(s.margin);
	}
	return writer.encode(contents, width, height);
}

template<typename Writer>
BitMatrix EncodeLinear(const Settings& s, const std::wstring& contents, int width, int height)
{
	// Every negative margin is normalised to -1 here, while 0 is passed on as a real margin. The
	// encoding and error correction level are not used.
	return Writer().setQuietZone(s.margin >= 0 ? s.margin : -1).encode(contents, width, height);
}

using EncodeFunction = BitMatrix (*)(const Settings& s, const std::wstring& contents, int width, int height);

// The writer of each format that can be written, nullptr for the others: encode() and WritableFormats() both
// ask here.
EncodeFunction EncoderFor(BarcodeFormat format)
{
	switch (format) {
	case BarcodeFormat::QRCode:
		return [](const Settings& s, const std::wstring& contents, int width, int height) {
			QRCode::Writer writer;
			// Two levels share one step: 3 and 4 give 1, 7 and 8 give 3. Level 0 still gives 0
			// because -1 / 2 truncates towards zero. The cast relies on the enumerators being
			// numbered by rising strength.
			if (s.eccSet()) writer.setLevel(static_cast<QRCode::ErrorCorrectionLevel>((s.eccLevel - 1) / 2));
			return Encode2D(writer, s, contents, width, height);
		};
	case BarcodeFormat::Aztec:
		return [](const Settings& s, const std::wstring& contents, int width, int height) {
			Aztec::Writer writer;
			// Multiplying before dividing keeps the integer result useful: level 3 gives 300 / 8 =
			// 37, whereas 3 / 8 would already be 0.
			if (s.eccSet()) writer.setEccPercent(s.eccLevel * 100 / 8);
			return Encode2D(std::move(writer), s, contents, width, height);
		};
	case BarcodeFormat::PDF417:
		return [](const Settings& s, const std::wstring& contents, int width, int height) {
			Pdf417::Writer writer;
			if (s.eccSet()) writer.setErrorCorrectionLevel(s.eccLevel);
			return Encode2D(std::move(writer), s, contents, width, height);
		};
	case BarcodeFormat::DataMatrix:
		return [](const Settings& s, const std::wstring& contents, int width, int height) {
			return Encode2D(DataMatrix::Writer(), s, contents, width, height);
		};
	case BarcodeFormat::Codabar:
		return EncodeLinear<OneD::CodabarWriter>;
	case BarcodeFormat::Code39:
		return EncodeLinear<OneD::Code39Writer>;
	case BarcodeFormat::Code93:
		return EncodeLinear<OneD::Code93Writer>;
	case BarcodeFormat::Code128:
		return EncodeLinear<OneD::Code128Writer>;
	case BarcodeFormat::EAN8:
		return EncodeLinear<OneD::EAN8Writer>;
	case BarcodeFormat::EAN13:
		return EncodeLinear<OneD::EAN13Writer>;
	case BarcodeFormat::ITF:
		return EncodeLinear<OneD::ITFWriter>;
	case BarcodeFormat::UPCA:
		return EncodeLinear<OneD::UPCAWriter>;
	case BarcodeFormat::UPCE:
		return EncodeLinear<OneD::UPCEWriter>;
	default:
		return nullptr;
	}
}

} // namespace

BarcodeFormats MultiFormatWriter::WritableFormats()
{
	BarcodeFormats res;
	// Each bit is tried as a format of its own, so bits without an encoder drop out.
	for (int bit = 0; bit < BarcodeFormats::BitCount(); ++bit)
		if (auto format = static_cast<BarcodeFormat>(1u << bit); EncoderFor(format)) res |= format;
	return res;
}

BitMatrix MultiFormatWriter::encode(const std::wstring& contents, int width, int height) const
{
	const EncodeFunction encoder = EncoderFor(_format);
	if (!encoder) throw std::invalid_argument("Unsupported format: " + ToString(_format));
	// The braces fill Settings by position; margin and level are both int, so swapping them would
	// still compile.
	return encoder({_encoding, _margin, _eccLevel}, contents, width, height);
}

BitMatrix MultiFormatWriter::encode(const std::string& contents, int width, int height) const
{
	// The conversion runs first, so malformed text throws before the format is checked.
	return encode(FromUtf8Strict(contents), width, height);
}

} // namespace Symbra
