/*
 * Pins down how barcode formats turn into names and back, both for one format and for a set of
 * them. Names go through two parsers: one yields a single format, with None as its answer for
 * unknown text, while the other splits a list and throws on a token it can't resolve. Sets are
 * treated as bit masks, so printing and iteration follow bit order rather than the order in which
 * flags were combined. The tests share no state and can run in any order.
 */
#include "BarcodeFormat.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

using namespace Symbra;

namespace {

// Returns the message of the invalid_argument thrown for the text, or "no exception" when parsing
// succeeds, so a missing throw shows up as a readable string mismatch. Other exception types pass
// through and fail the test.
std::string ParseError(std::string_view text)
{
	try {
		BarcodeFormatsFromString(text);
	} catch (const std::invalid_argument& e) {
		return e.what();
	}
	return "no exception";
}

} // namespace

TEST(BarcodeFormatTest, NamesRoundTrip)
{
	const std::pair<BarcodeFormat, const char*> cases[] = {
		{BarcodeFormat::None, "None"},
		{BarcodeFormat::Aztec, "Aztec"},
		{BarcodeFormat::Codabar, "Codabar"},
		{BarcodeFormat::Code39, "Code39"},
		{BarcodeFormat::Code93, "Code93"},
		{BarcodeFormat::Code128, "Code128"},
		{BarcodeFormat::DataBar, "DataBar"},
		{BarcodeFormat::DataBarExpanded, "DataBarExpanded"},
		{BarcodeFormat::DataBarLimited, "DataBarLimited"},
		{BarcodeFormat::DataMatrix, "DataMatrix"},
		{BarcodeFormat::DXFilmEdge, "DXFilmEdge"},
		{BarcodeFormat::EAN8, "EAN-8"},
		{BarcodeFormat::EAN13, "EAN-13"},
		{BarcodeFormat::ITF, "ITF"},
		{BarcodeFormat::MaxiCode, "MaxiCode"},
		{BarcodeFormat::MicroQRCode, "MicroQRCode"},
		{BarcodeFormat::PDF417, "PDF417"},
		{BarcodeFormat::QRCode, "QRCode"},
		{BarcodeFormat::rMQRCode, "rMQRCode"},
		{BarcodeFormat::UPCA, "UPC-A"},
		{BarcodeFormat::UPCE, "UPC-E"},
		{BarcodeFormat::LinearCodes, "Linear-Codes"},
		{BarcodeFormat::MatrixCodes, "Matrix-Codes"},
	};
	int allBits = 0;
	for (auto [format, name] : cases) {
		EXPECT_EQ(ToString(format), name);
		EXPECT_EQ(BarcodeFormatFromString(name), format) << name;
		// The two group masks are left out because they would fill in bits that a single format is
		// missing. The 20 single formats must then cover bits 0 to 19 without a gap, which gives
		// 0xfffff; None adds nothing.
		if (std::string_view(name).find("Codes") == std::string_view::npos) allBits |= int(format);
	}
	EXPECT_EQ(allBits, 0xfffff);
	EXPECT_EQ(int(BarcodeFormat::LinearCodes) & int(BarcodeFormat::MatrixCodes), 0);
	// Bit 20 is the first one above the named formats.
	EXPECT_EQ(ToString(BarcodeFormat(1 << 20)), "");
	EXPECT_EQ(ToString(BarcodeFormat::QRCode | BarcodeFormat::Aztec), "Aztec|QRCode");
}

TEST(BarcodeFormatTest, SetToStringUsesBitOrder)
{
	EXPECT_EQ(ToString(BarcodeFormats()), "None");
	EXPECT_EQ(ToString(BarcodeFormats(BarcodeFormat::QRCode) | BarcodeFormat::Aztec), "Aztec|QRCode");
	EXPECT_EQ(ToString(BarcodeFormats(BarcodeFormat::MatrixCodes)),
			  "Aztec|DataMatrix|MaxiCode|PDF417|QRCode|MicroQRCode|rMQRCode");
	// A bit without a name contributes an empty name.
	EXPECT_EQ(ToString(BarcodeFormat::UPCE | BarcodeFormat(1 << 20)), "UPC-E|");
	// The unnamed bit is the left operand here, yet its empty name still comes last because bit 20
	// is above Aztec's bit.
	EXPECT_EQ(ToString(BarcodeFormat(1 << 20) | BarcodeFormat::Aztec), "Aztec|");
}

TEST(BarcodeFormatTest, FromStringNormalises)
{
	// Case, hyphens, underscores and square brackets don't matter, but the rest must match a whole
	// name, so "QRCodes" is not taken as QRCode. Unknown text gives None, the same value as
	// "none", so a caller can't tell the two apart from the result.
	const std::pair<const char*, BarcodeFormat> cases[] = {
		{"ean13", BarcodeFormat::EAN13},
		{"EAN_13", BarcodeFormat::EAN13},
		{"[EAN13]", BarcodeFormat::EAN13},
		{"qr-code", BarcodeFormat::QRCode},
		{"QRCODE", BarcodeFormat::QRCode},
		{"rmqrcode", BarcodeFormat::rMQRCode},
		{"linearcodes", BarcodeFormat::LinearCodes},
		{"none", BarcodeFormat::None},
		{"qr code", BarcodeFormat::None}, // spaces are kept
		{"", BarcodeFormat::None},
		{"QRCodes", BarcodeFormat::None},
	};
	for (auto [text, format] : cases) EXPECT_EQ(BarcodeFormatFromString(text), format) << text;
}

TEST(BarcodeFormatTest, FormatsFromString)
{
	EXPECT_EQ(BarcodeFormatsFromString("qr-code, ean_13"), BarcodeFormat::QRCode | BarcodeFormat::EAN13);
	// Comma, pipe and space all separate tokens, and the empty tokens between them are skipped
	// rather than rejected.
	EXPECT_EQ(BarcodeFormatsFromString("|Aztec||QRCode , ,DataMatrix|"),
			  BarcodeFormat::Aztec | BarcodeFormat::QRCode | BarcodeFormat::DataMatrix);
	EXPECT_EQ(BarcodeFormatsFromString("linear-codes"), BarcodeFormats(BarcodeFormat::LinearCodes));
	EXPECT_EQ(BarcodeFormatsFromString("Linear-Codes|Matrix-Codes").count(), 20);
	EXPECT_EQ(BarcodeFormatsFromString("Aztec,Aztec"), BarcodeFormats(BarcodeFormat::Aztec));
	EXPECT_TRUE(BarcodeFormatsFromString("").empty());
	EXPECT_TRUE(BarcodeFormatsFromString(" ,| ").empty());

	// The message quotes the normalised token, not the input. The space splits "linear codes", so
	// only "linear" is reported, while a semicolon is no separator and stays inside its token.
	EXPECT_EQ(ParseError("linear codes"), "This is not a valid barcode format: linear");
	EXPECT_EQ(ParseError("QRCode;Aztec"), "This is not a valid barcode format: qrcode;aztec");
	// None is an error in a list, although the single-format parser accepts the word.
	EXPECT_EQ(ParseError("None"), "This is not a valid barcode format: none");
	EXPECT_EQ(ParseError("Aztec|[Foo_Bar]"), "This is not a valid barcode format: foobar");
}

TEST(BarcodeFormatTest, FlagsSetOperations)
{
	BarcodeFormats fs = BarcodeFormat::Code128 | BarcodeFormat::Aztec | BarcodeFormat::UPCE;
	std::vector<BarcodeFormat> items(fs.begin(), fs.end());
	EXPECT_EQ(items, (std::vector{BarcodeFormat::Aztec, BarcodeFormat::Code128, BarcodeFormat::UPCE}));
	EXPECT_EQ(fs.count(), 3);
	EXPECT_TRUE(fs.testFlag(BarcodeFormat::Aztec));
	EXPECT_FALSE(fs.testFlag(BarcodeFormat::QRCode));
	// testFlag needs every bit of its argument, testFlags just one of them. Code128 and UPCE are
	// linear, so the two calls disagree on LinearCodes.
	EXPECT_FALSE(fs.testFlag(BarcodeFormat::LinearCodes)); // only some bits set
	EXPECT_TRUE(fs.testFlags(BarcodeFormat::LinearCodes));
	// None has no bits, so testFlag treats it as a question about emptiness: true for an empty set
	// alone.
	EXPECT_FALSE(fs.testFlag(BarcodeFormat::None));
	EXPECT_TRUE(BarcodeFormats().testFlag(BarcodeFormat::None));
	EXPECT_EQ(fs & BarcodeFormat::MatrixCodes, BarcodeFormats(BarcodeFormat::Aztec));
	fs.setFlag(BarcodeFormat::Aztec, false);
	EXPECT_EQ(fs, BarcodeFormat::Code128 | BarcodeFormat::UPCE);
	BarcodeFormats empty;
	EXPECT_TRUE(empty.empty());
	EXPECT_EQ(empty.begin(), empty.end());
	// Bit 31 is the sign bit of an int. Iteration has to visit it once and then stop, without sign
	// extension producing further bits.
	BarcodeFormats high(BarcodeFormat(int(1u << 31)));
	EXPECT_EQ(std::distance(high.begin(), high.end()), 1);
}
