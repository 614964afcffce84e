#pragma once

#include "BarcodeFormat.h"
#include "BitMatrix.h"
#include "CharacterSet.h"
#include "Export.h"

#include <string>

namespace Symbra {

/// Writes a text in one format: creates that format's writer, passes the settings on in the form it
/// understands and returns the symbol as a matrix of the requested size.
///
/// Writable formats: Aztec, Codabar, Code39, Code93, Code128, DataMatrix, EAN8, EAN13, ITF, PDF417, QRCode, UPCA
/// and UPCE. The result is a BitMatrix in which every element is one pixel (set: dark), the symbol scaled by
/// the largest whole factor that fits the requested size and centred, surrounded by its quiet zone. Pass 0 x 0
/// for one pixel per module. A writer object holds only settings: it can be reused and shared between threads.
///
/// What encode() throws (all std::invalid_argument, with a message for the user): a format that cannot be
/// written; text the format cannot encode (e.g. letters in EAN-13, a wrong EAN/UPC length or check digit);
/// text too long for the largest symbol; a `std::string` that is not valid UTF-8 ("Unexpected charcode").
///
/// @code
/// #include <Symbra/Symbra.h>
///
/// // A QR Code with error-correction level Q, 4 pixels per module, as SVG.
/// using Symbra::BarcodeFormat;
/// Symbra::BitMatrix qr = Symbra::MultiFormatWriter(BarcodeFormat::QRCode).setEccLevel(5).encode(std::string("Hi"), 0,
/// 0); std::string svg = Symbra::ToSVG(qr);
///
/// // An EAN-13 (the check digit is added to 12 digits) at least 400 x 120 pixels, as 8-bit gray pixels.
/// auto ean = Symbra::MultiFormatWriter(BarcodeFormat::EAN13).encode(std::string("590123412345"), 400, 120);
/// std::vector<uint8_t> gray(size_t(ean.width()) * ean.height());
/// for (int y = 0; y < ean.height(); ++y)
/// 	for (int x = 0; x < ean.width(); ++x)
/// 		gray[size_t(y) * ean.width() + x] = ean.get(x, y) ? 0 : 255;
///
/// // Text outside ISO-8859-1 in a 2D symbol: UTF-8 with an ECI designator.
/// auto dm = Symbra::MultiFormatWriter(BarcodeFormat::DataMatrix)
/// 			  .setEncoding(Symbra::CharacterSet::UTF8)
/// 			  .encode(std::string("Grüße €"), 0, 0);
/// @endcode
class SB_EXPORT MultiFormatWriter {
public:
	/// A writer for `format` with the defaults of its family (encoding, error correction, quiet zone).
	explicit MultiFormatWriter(BarcodeFormat format)
		: _format(format)
	{
	}

	/// Character set the text is encoded in (2D formats; Unknown: the writer's default).
	MultiFormatWriter& setEncoding(CharacterSet encoding)
	{
		_encoding = encoding;
		return *this;
	}

	/// Error-correction strength on a 0-8 scale; values outside it leave the writer's default.
	/// QR Code: 0-2 L, 3-4 M, 5-6 Q, 7-8 H (default L); Aztec: level x 12.5 % (default 33 %);
	/// PDF417: the PDF417 level itself (default 2); Data Matrix and the linear formats ignore it.
	MultiFormatWriter& setEccLevel(int level)
	{
		_eccLevel = level;
		return *this;
	}

	/// Quiet zone in modules (linear formats: the total over both sides); negative: the writer's default.
	MultiFormatWriter& setMargin(int margin)
	{
		_margin = margin;
		return *this;
	}

	/// The single formats that encode() writes, e.g. to list them to the user.
	static BarcodeFormats WritableFormats();

	/// The symbol as a matrix of at least `width` x `height` pixels (0: the smallest size). Throws
	/// std::invalid_argument "Unsupported format: " + the format's name for formats that cannot be written,
	/// and passes the writer's own exceptions on.
	BitMatrix encode(const std::wstring& contents, int width, int height) const;
	/// The same for UTF-8 text.
	BitMatrix encode(const std::string& contents, int width, int height) const;

private:
	BarcodeFormat _format;
	CharacterSet _encoding = CharacterSet::Unknown;
	int _margin = -1;
	int _eccLevel = -1;
};

} // namespace Symbra
