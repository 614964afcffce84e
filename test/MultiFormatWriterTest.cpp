// MultiFormatWriter: which writer it picks, how it maps its settings onto the writer's, and the formats it
// refuses.

#include "MultiFormatWriter.h"
#include "WritePolicy.h"

#include "BitMatrixIO.h"
#include "aztec/AZWriter.h"
#include "datamatrix/DMWriter.h"
#include "oned/ODCode128Writer.h"
#include "oned/ODEAN13Writer.h"
#include "pdf417/PDFWriter.h"
#include "qrcode/QRWriter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>

using namespace Symbra;

namespace {

// Returns whatever std::invalid_argument says, including a writer's own complaint about "123456",
// which is not valid content for each format. Callers have to look at the message to tell a
// refused format from refused content.
std::string UnsupportedMessage(BarcodeFormat format)
{
	try {
		MultiFormatWriter(format).encode(std::string("123456"), 0, 0);
	} catch (const std::invalid_argument& e) {
		return e.what();
	}
	return "<no exception>";
}

} // namespace

TEST(MultiFormatWriterTest, UnsupportedFormats)
{
	EXPECT_EQ(UnsupportedMessage(BarcodeFormat::MicroQRCode), "Unsupported format: MicroQRCode");
	EXPECT_EQ(UnsupportedMessage(BarcodeFormat::LinearCodes), "Unsupported format: Linear-Codes");
	// Two formats joined into one value have no name, so nothing follows the colon.
	EXPECT_EQ(UnsupportedMessage(static_cast<BarcodeFormat>(static_cast<int>(BarcodeFormat::QRCode) |
															static_cast<int>(BarcodeFormat::Code128))),
			  "Unsupported format: ");
	for (auto format :
		 {BarcodeFormat::None, BarcodeFormat::DataBar, BarcodeFormat::DataBarExpanded, BarcodeFormat::DataBarLimited,
		  BarcodeFormat::DXFilmEdge, BarcodeFormat::MaxiCode, BarcodeFormat::rMQRCode})
		EXPECT_EQ(UnsupportedMessage(format), "Unsupported format: " + ToString(format));
}

TEST(MultiFormatWriterTest, WritableFormatsAreTheOnesEncodeTakes)
{
	using F = BarcodeFormat;
	const BarcodeFormats writable = MultiFormatWriter::WritableFormats();
	EXPECT_EQ(writable, F::Aztec | F::Codabar | F::Code39 | F::Code93 | F::Code128 | F::DataMatrix | F::EAN8 |
							F::EAN13 | F::ITF | F::PDF417 | F::QRCode | F::UPCA | F::UPCE);
	// Walks all 32 bits rather than a list of formats, so a format that encode takes but
	// WritableFormats leaves out, or the reverse, is noticed.
	for (int bit = 0; bit < 32; ++bit) {
		auto format = static_cast<BarcodeFormat>(1u << bit);
		// rfind with position 0 can match at the very start and nowhere else, so a result other
		// than 0 means that the format was not refused. A writer that rejects the digits still
		// counts as writable.
		EXPECT_EQ(UnsupportedMessage(format).rfind("Unsupported format: ", 0) != 0, writable.testFlag(format)) << bit;
	}
}

TEST(MultiFormatWriterTest, QRCodeEccLevels)
{
	const std::string text = "ECC LEVEL TEST";
	// Encodes with the QR writer directly. Whole matrices are compared below, so a difference in
	// level, size or mask would show.
	auto qr = [&](QRCode::ErrorCorrectionLevel level) { return QRCode::Writer().setLevel(level).encode(text, 0, 0); };
	using L = QRCode::ErrorCorrectionLevel;
	// Indexed by the setting 0 to 8. The values 2, 4, 6 and 8 that QRCodeEccLevel returns for L,
	// M, Q and H land on Low, Medium, Quartile and High.
	const L expected[] = {L::Low, L::Low, L::Low, L::Medium, L::Medium, L::Quartile, L::Quartile, L::High, L::High};
	for (int ecc = 0; ecc <= 8; ++ecc)
		EXPECT_EQ(MultiFormatWriter(BarcodeFormat::QRCode).setEccLevel(ecc).encode(text, 0, 0), qr(expected[ecc]))
			<< ecc;
	// Outside 0-8: the writer's default.
	for (int ecc : {-1, 9, 100})
		EXPECT_EQ(MultiFormatWriter(BarcodeFormat::QRCode).setEccLevel(ecc).encode(text, 0, 0),
				  QRCode::Writer().encode(text, 0, 0))
			<< ecc;
}

TEST(MultiFormatWriterTest, MarginsAndEncoding)
{
	// A margin of 0 is passed on; a negative one means the writer's default.
	EXPECT_EQ(MultiFormatWriter(BarcodeFormat::QRCode).setMargin(0).encode(std::string("A"), 0, 0).width(), 21);
	// The smallest QR symbol has 21 modules, and the default margin adds 4 on each side: 21 + 2 *
	// 4 = 29.
	EXPECT_EQ(MultiFormatWriter(BarcodeFormat::QRCode).setMargin(-5).encode(std::string("A"), 0, 0).width(), 29);
	EXPECT_EQ(MultiFormatWriter(BarcodeFormat::EAN13).setMargin(0).encode(std::string("590123412345"), 0, 0).width(),
			  95);
	// For EAN-13 the default margin adds 9 modules in total to the 95 of the symbol, not 9 per
	// side.
	EXPECT_EQ(MultiFormatWriter(BarcodeFormat::EAN13).setMargin(-5).encode(std::string("590123412345"), 0, 0).width(),
			  95 + 9);
	EXPECT_EQ(MultiFormatWriter(BarcodeFormat::Code128).setMargin(20).encode(std::string("123456"), 0, 5),
			  OneD::Code128Writer().setQuietZone(20).encode(std::string("123456"), 0, 5));
	// The encoding only concerns 2D formats.
	EXPECT_EQ(MultiFormatWriter(BarcodeFormat::Code128)
				  .setEncoding(CharacterSet::Shift_JIS)
				  .setEccLevel(8)
				  .encode(std::string("ABC"), 0, 1),
			  OneD::Code128Writer().encode(std::string("ABC"), 0, 1));
	// The narrow string is read as UTF-8: these three bytes are the single character U+20AC, and
	// the character set must reach the QR writer too.
	EXPECT_EQ(MultiFormatWriter(BarcodeFormat::QRCode)
				  .setEncoding(CharacterSet::UTF8)
				  .encode(std::string("\xE2\x82\xAC"), 0, 0),
			  QRCode::Writer().setEncoding(CharacterSet::UTF8).encode(std::string("\xE2\x82\xAC"), 0, 0));
}

TEST(MultiFormatWriterTest, Utf8AndWideInputAgree)
{
	for (auto format : {BarcodeFormat::QRCode, BarcodeFormat::Code128, BarcodeFormat::Code93}) {
		MultiFormatWriter writer(format);
		writer.setEncoding(CharacterSet::UTF8);
		// Asking for 100 x 50 makes the comparison cover the scaled output and not just the bare
		// symbol.
		EXPECT_EQ(writer.encode(std::string("Hello, world"), 100, 50),
				  writer.encode(std::wstring(L"Hello, world"), 100, 50))
			<< ToString(format);
	}
	// The literal is split before the "e" because a hex escape takes in every hex digit that
	// follows, so "\x9Fe" would be read as one escape. The same goes for the "CD" after "\xFF"
	// below.
	EXPECT_EQ(MultiFormatWriter(BarcodeFormat::QRCode)
				  .setEncoding(CharacterSet::UTF8)
				  .encode(std::string("Gr\xC3\xBC\xC3\x9F"
									  "e \xE2\x82\xAC"),
						  0, 0),
			  MultiFormatWriter(BarcodeFormat::QRCode)
				  .setEncoding(CharacterSet::UTF8)
				  .encode(std::wstring(L"Gr\u00FC\u00DFe \u20AC"), 0, 0));
	// Invalid UTF-8 is refused rather than cut short.
	EXPECT_THROW(MultiFormatWriter(BarcodeFormat::Code128)
					 .encode(std::string("AB\xFF"
										 "CD"),
							 0, 0),
				 std::invalid_argument);
	// The writer's own exceptions pass through.
	try {
		// The first twelve digits have a weighted sum of 83, so the check digit is 7 and the 8
		// given here is wrong.
		MultiFormatWriter(BarcodeFormat::EAN13).encode(std::string("5901234123458"), 0, 0);
		ADD_FAILURE();
	} catch (const std::invalid_argument& e) {
		EXPECT_STREQ(e.what(), "Checksum error");
	}
}

// Wide text with a code unit beyond Unicode is refused by every writable format. The units from 0x80000000 up
// are negative where wchar_t is signed (x86-64) and positive where it is unsigned (aarch64); both must be refused
// the same way, not taken for control characters.
TEST(MultiFormatWriterTest, CodeUnitsBeyondUnicodeAreRefused)
{
	using F = BarcodeFormat;
	// One text per writable format, kept by hand: a new writable format needs a row here. Each
	// text needs at least three characters, because the loop below replaces the third.
	const std::pair<BarcodeFormat, std::wstring> valid[] = {
		{F::Aztec, L"1234"},   {F::Codabar, L"A1234B"},  {F::Code39, L"1234"},  {F::Code93, L"1234"},
		{F::Code128, L"1234"}, {F::DataMatrix, L"1234"}, {F::EAN8, L"9638507"}, {F::EAN13, L"590123412345"},
		{F::ITF, L"123456"},   {F::PDF417, L"1234"},     {F::QRCode, L"1234"},  {F::UPCA, L"03600029145"},
		{F::UPCE, L"0123456"},
	};
	for (const auto& [format, text] : valid) {
		// The unchanged text must encode first; otherwise a later exception could come from the
		// text and not from the replaced unit.
		ASSERT_NO_THROW(MultiFormatWriter(format).encode(text, 0, 0)) << ToString(format);
		// 0x110000 is the first value after the last Unicode code point, U+10FFFF. Cut down to a
		// byte, 0x80000020 would pass as a space.
		for (uint32_t unit : {0x110000u, 0x7FFFFFFFu, 0x80000000u, 0x80000020u, 0xFFFFFFE0u, 0xFFFFFFFFu}) {
			std::wstring bad = text;
			// This needs a 32-bit wchar_t; a 16-bit one would reduce 0x110000 to 0.
			bad[2] = static_cast<wchar_t>(unit);
			EXPECT_THROW(MultiFormatWriter(format).encode(bad, 0, 0), std::invalid_argument)
				<< ToString(format) << " 0x" << std::hex << unit;
		}
	}
}

TEST(MultiFormatWriterTest, MatrixFamiliesGetTheirSettings)
{
	const std::string text = "MATRIX FAMILIES 0123456789";
	// Aztec: 0-8 become a correction percentage (4 -> 50 %, 8 -> 100 %); outside 0-8 the writer's default.
	for (int ecc : {0, 4, 8})
		EXPECT_EQ(MultiFormatWriter(BarcodeFormat::Aztec).setEccLevel(ecc).encode(text, 0, 0),
				  Aztec::Writer().setEccPercent(ecc * 100 / 8).encode(text, 0, 0))
			<< ecc;
	EXPECT_EQ(MultiFormatWriter(BarcodeFormat::Aztec).setEccLevel(9).encode(text, 0, 0),
			  Aztec::Writer().encode(text, 0, 0));
	// The common margin setting maps to setQuietZone for Aztec and Data Matrix, but to setMargin
	// for PDF417.
	EXPECT_EQ(MultiFormatWriter(BarcodeFormat::Aztec).setMargin(3).encode(text, 0, 0),
			  Aztec::Writer().setQuietZone(3).encode(text, 0, 0));
	// PDF417: 0-8 is the level itself.
	for (int ecc : {0, 5, 8})
		EXPECT_EQ(MultiFormatWriter(BarcodeFormat::PDF417).setEccLevel(ecc).setMargin(2).encode(text, 0, 0),
				  Pdf417::Writer().setErrorCorrectionLevel(ecc).setMargin(2).encode(text, 0, 0))
			<< ecc;
	// Data Matrix ignores the correction strength and takes encoding and margin.
	EXPECT_EQ(MultiFormatWriter(BarcodeFormat::DataMatrix)
				  .setEccLevel(8)
				  .setMargin(0)
				  .setEncoding(CharacterSet::UTF8)
				  .encode(std::string("Gr\xC3\xBC\xC3\x9F"
									  "e"),
						  0, 0),
			  DataMatrix::Writer()
				  .setQuietZone(0)
				  .setEncoding(CharacterSet::UTF8)
				  .encode(std::wstring(L"Gr\u00FC\u00DFe"), 0, 0));
}

TEST(MultiFormatWriterTest, WritePolicyPicksTheCharacterSet)
{
	using F = BarcodeFormat;
	// "given" is the character set the caller asks for, "expected" the one TextContent settles on.
	struct Case {
		F format;
		std::string text;
		CharacterSet given, expected;
	};
	// With Unknown given, a matrix format switches to UTF8 as soon as a character lies above
	// U+00FF; the first two rows sit on either side of that limit. A set that was given explicitly
	// is kept, even for the euro sign.
	const Case cases[] = {
		{F::QRCode, "caf\xC3\xA9 \xC3\xBF", CharacterSet::Unknown, CharacterSet::Unknown}, // up to U+00FF
		{F::QRCode, "\xC4\x80", CharacterSet::Unknown, CharacterSet::UTF8},                // U+0100
		{F::Aztec, "\xE2\x82\xAC", CharacterSet::Unknown, CharacterSet::UTF8},
		{F::DataMatrix, "\xE2\x82\xAC", CharacterSet::Shift_JIS, CharacterSet::Shift_JIS},
		{F::Code128, "\xE2\x82\xAC", CharacterSet::Unknown, CharacterSet::Unknown}, // no character sets
	};
	for (const auto& c : cases) {
		const WriteContent content = TextContent(c.format, c.text, c.given);
		EXPECT_EQ(content.text, c.text);
		EXPECT_EQ(content.encoding, c.expected) << c.text;
	}

	// Bytes become the characters of their values, marked as binary data where ISO-8859-1 has no character.
	std::string all;
	for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
	// Where char is signed, this copy extends the sign: byte 0xE9 becomes -23. The loop below goes
	// through unsigned char to bring each value back to the range 0 to 255.
	std::wstring wide(all.begin(), all.end());
	for (auto& c : wide) c = static_cast<wchar_t>(static_cast<unsigned char>(c));
	const WriteContent bytes = BytesContent(all);
	EXPECT_EQ(bytes.encoding, CharacterSet::BINARY);
	// The two -1 settings leave correction strength and margin at the writer's defaults, so the
	// expected writer sets neither.
	EXPECT_EQ(WriteSymbol({F::QRCode, -1, -1, std::nullopt}, bytes, 0, 0),
			  QRCode::Writer().setEncoding(CharacterSet::BINARY).encode(wide, 0, 0));
	// 0xA0 and 0xFF do have ISO-8859-1 characters, so no binary mark is needed.
	EXPECT_EQ(BytesContent("\xA0\xFF"
						   "A")
				  .encoding,
			  CharacterSet::Unknown);
	// The text is stored as UTF-8, so 0xA0 becomes the bytes C2 A0 and 0xFF becomes C3 BF, while
	// the ASCII letter stays one byte.
	EXPECT_EQ(BytesContent("\xA0\xFF"
						   "A")
				  .text,
			  "\xC2\xA0\xC3\xBF"
			  "A");

	// A shape goes to the Data Matrix writer, with the margin and the character set.
	WriteSettings dm{F::DataMatrix, 8, 2, DataMatrix::SymbolShape::Rectangle};
	// No character set is passed to TextContent, so the UTF8 in the expected writer results from
	// the euro sign. The strength 8 has no counterpart there.
	EXPECT_EQ(WriteSymbol(dm, TextContent(F::DataMatrix, "\xE2\x82\xAC 42"), 0, 0),
			  DataMatrix::Writer()
				  .setShape(DataMatrix::SymbolShape::Rectangle)
				  .setQuietZone(2)
				  .setEncoding(CharacterSet::UTF8)
				  .encode(std::wstring(L"\u20AC 42"), 0, 0));

	// Upper and lower case are both accepted.
	for (auto [letter, level] : {std::pair{"L", 2}, {"m", 4}, {"Q", 6}, {"h", 8}})
		EXPECT_EQ(QRCodeEccLevel(letter), level) << letter;
	// Anything but a single one of the four letters gives nullopt, including "2", although 2 is
	// the value returned for "L".
	for (const char* other : {"", "LM", "X", "2", "\xC3\xA4"}) EXPECT_EQ(QRCodeEccLevel(other), std::nullopt) << other;
}
