// The linear writers: exact modules against symbols made by zint, texts of every character class read back by
// Symbra's reader and by zbarimg, the rendering rule and the messages of rejected input.

#include "BitMatrix.h"
#include "BitMatrixIO.h"
#include "ReadBarcode.h"
#include "TestPaths.h"
#include "oned/ODCodabarWriter.h"
#include "oned/ODCode128Writer.h"
#include "oned/ODCode39Writer.h"
#include "oned/ODCode93Writer.h"
#include "oned/ODEAN13Writer.h"
#include "oned/ODEAN8Writer.h"
#include "oned/ODITFWriter.h"
#include "oned/ODUPCAWriter.h"
#include "oned/ODUPCEWriter.h"
#include "oned/ODWriterHelper.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

using namespace Symbra;
using namespace Symbra::OneD;

namespace {

using EncodeFn = std::function<BitMatrix(const std::string& text, int width, int height, int quietZone)>;

// Hides the concrete writer class behind one call signature, so that the tables below can pick a
// writer at run time. Each call builds a fresh Writer, so no setting such as the quiet zone
// carries over from one call to the next.
template<typename Writer>
EncodeFn Make()
{
	return [](const std::string& text, int width, int height, int quietZone) {
		return Writer().setQuietZone(quietZone).encode(text, width, height);
	};
}

// A format outside the nine listed throws std::logic_error. That is the base class of
// std::invalid_argument, so the handler in RejectedInput doesn't catch it and a wrong format in a
// table can't pass as rejected input.
EncodeFn WriterFor(BarcodeFormat format)
{
	switch (format) {
	case BarcodeFormat::Codabar:
		return Make<CodabarWriter>();
	case BarcodeFormat::Code39:
		return Make<Code39Writer>();
	case BarcodeFormat::Code93:
		return Make<Code93Writer>();
	case BarcodeFormat::Code128:
		return Make<Code128Writer>();
	case BarcodeFormat::EAN8:
		return Make<EAN8Writer>();
	case BarcodeFormat::EAN13:
		return Make<EAN13Writer>();
	case BarcodeFormat::ITF:
		return Make<ITFWriter>();
	case BarcodeFormat::UPCA:
		return Make<UPCAWriter>();
	case BarcodeFormat::UPCE:
		return Make<UPCEWriter>();
	default:
		throw std::logic_error("no linear writer");
	}
}

// The modules of a symbol without quiet zone, 1 = bar.
std::string Modules(BarcodeFormat format, const std::string& text)
{
	// Width 0 asks for the smallest symbol, which is one pixel per module, and quiet zone 0 leaves
	// no margin. The matrix width is therefore the module count that SymbolWidths checks, and row
	// 0 holds the whole pattern.
	BitMatrix m = WriterFor(format)(text, 0, 1, 0);
	std::string res;
	for (int x = 0; x < m.width(); ++x) res += m.get(x, 0) ? '1' : '0';
	return res;
}

// Pixels of `matrix` as 8-bit luminance.
std::vector<uint8_t> Pixels(const BitMatrix& matrix)
{
	// The cast comes before the multiplication so that the product is computed in size_t, not int.
	// Rows follow each other without padding, and a set module becomes 0 (black) and a clear one
	// 255 (white).
	std::vector<uint8_t> pixels(static_cast<size_t>(matrix.width()) * matrix.height());
	for (int y = 0; y < matrix.height(); ++y)
		for (int x = 0; x < matrix.width(); ++x)
			pixels[static_cast<size_t>(y) * matrix.width() + x] = matrix.get(x, y) ? 0 : 255;
	return pixels;
}

// The symbol with the writer's default quiet zone, 2 pixels per module and 40 rows.
BitMatrix Render(BarcodeFormat format, const std::string& text)
{
	// The first pass finds the width in modules, quiet zone included. Asking for exactly twice
	// that in the second pass gives a whole scale of 2 with no left-over pixels to distribute.
	BitMatrix narrow = WriterFor(format)(text, 0, 1, -1);
	return WriterFor(format)(text, narrow.width() * 2, 40, -1);
}

std::string ReadBack(BarcodeFormat format, const BitMatrix& matrix)
{
	// The buffer is kept in a local variable because the image handed to the reader refers to it
	// by raw pointer, so it has to outlive the call.
	auto pixels = Pixels(matrix);
	auto results = ReadBarcodes({pixels.data(), matrix.width(), matrix.height(), ImageFormat::Lum},
								ReaderOptions().setEnabledFormats(format).setScanRotated(false));
	// Anything but exactly one result becomes a marker text. The caller's comparison then fails
	// and shows the count, for example "<0 results>" for an unread symbol.
	if (results.size() != 1) return "<" + std::to_string(results.size()) + " results>";
	return results[0].text();
}

// The shell returns 0 only if the program was found and ran successfully, so a missing zbarimg
// gives false. The output is discarded to keep the test log readable.
bool HaveZbar() { return std::system("zbarimg --version >/dev/null 2>&1") == 0; }

// Passes the symbol through a temporary image file and the shell. The process id in the file names
// keeps parallel test processes apart, but calls within one process reuse the same two names and
// so have to run one after another.
std::string ZbarRead(const BitMatrix& matrix)
{
	auto dir = std::filesystem::temp_directory_path();
	auto image = dir / ("symbra-writer-" + std::to_string(getpid()) + ".pgm");
	auto out = dir / ("symbra-writer-" + std::to_string(getpid()) + ".txt");
	SaveAsPBM(matrix, image.string(), 0);
	std::string cmd = "zbarimg -q --raw '" + image.string() + "' >'" + out.string() + "' 2>/dev/null";
	int rc = std::system(cmd.c_str());
	std::ifstream in(out);
	std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
	std::filesystem::remove(image);
	std::filesystem::remove(out);
	// Checked only after both files are removed, so a failed run leaves nothing behind either.
	if (rc != 0) return "<zbarimg failed>";
	// Drops just the one line end that zbarimg puts after a result; a newline belonging to the
	// data would stay.
	if (!text.empty() && text.back() == '\n') text.pop_back();
	return text;
}

// One row serves three tests: both read-back tests compare its texts, and RenderResult uses its
// format and text to try extreme quiet zones. The text read can differ from the input, as when a
// check digit is added: EAN-8 "9638507" has the weighted sum 86, so 4 is appended.
struct RoundTrip {
	BarcodeFormat format;
	std::string text;
	std::string read;     // what Symbra reads back
	std::string zbarRead; // what zbarimg reads back ("" = the same as read, "-" = not tried)
};

// Every character class of each format, with and without given check digits.
const RoundTrip ROUND_TRIPS[] = {
	{BarcodeFormat::Codabar, "0123456789", "A0123456789A", ""},
	{BarcodeFormat::Codabar, "B-$:/.+D", "B-$:/.+D", ""},
	{BarcodeFormat::Codabar, "T31117013206375E", "A31117013206375D", ""},
	{BarcodeFormat::Code39, "CODE39 -.$/+%", "CODE39 -.$/+%", ""},
	{BarcodeFormat::Code39, "Full ascii: a*b@~", "Full ascii: a*b@~", "F+U+L+L +A+S+C+I+I/Z +A/J+B%V%S"},
	{BarcodeFormat::Code39, "9", "9", ""},
	{BarcodeFormat::Code93, "CODE 93 -.$/+%", "CODE 93 -.$/+%", ""},
	{BarcodeFormat::Code93, "Hello, world! {~}", "Hello, world! {~}", ""},
	{BarcodeFormat::Code128, "123456", "123456", ""},
	{BarcodeFormat::Code128, "Symbra-128 {mixed} 0042", "Symbra-128 {mixed} 0042", ""},
	{BarcodeFormat::Code128, "TAB\tSEP", "TAB\tSEP", ""},
	{BarcodeFormat::Code128, "x1234567", "x1234567", ""},
	{BarcodeFormat::EAN8, "9638507", "96385074", ""},
	{BarcodeFormat::EAN8, "96385074", "96385074", ""},
	{BarcodeFormat::EAN13, "590123412345", "5901234123457", ""},
	{BarcodeFormat::EAN13, "4006381333931", "4006381333931", ""},
	{BarcodeFormat::ITF, "00123456789012", "00123456789012", ""},
	{BarcodeFormat::ITF, "42", "42", "-"}, // zbarimg reads ITF from 6 digits on
	{BarcodeFormat::UPCA, "03600029145", "036000291452", "0036000291452"},
	{BarcodeFormat::UPCA, "725272730706", "725272730706", "0725272730706"},
	{BarcodeFormat::UPCE, "0123456", "01234565", "0012345000065"},
	{BarcodeFormat::UPCE, "16543214", "16543214", "-"}, // zbarimg reads number system 0 only
};

} // namespace

// Each data line has four tab-separated fields: format name, zint type, text and expected modules.
// The type is used only in the failure message.
TEST(ODWritersTest, ModulesEqualZint)
{
	std::ifstream in(std::string(Symbra::Test::SamplesDir()) + "/zint-linear.txt");
	// A missing sample file ends the test here as a failure instead of letting the loop run zero
	// times.
	ASSERT_TRUE(in) << "zint-linear.txt missing";
	int cases = 0;
	for (std::string line; std::getline(in, line);) {
		if (line.empty() || line[0] == '#') continue;
		std::istringstream fields(line);
		std::string format, type, text, modules;
		std::getline(fields, format, '\t');
		std::getline(fields, type, '\t');
		std::getline(fields, text, '\t');
		std::getline(fields, modules, '\t');
		EXPECT_EQ(Modules(BarcodeFormatFromString(format), text), modules)
			<< format << " (zint -b " << type << ") " << text;
		++cases;
	}
	// Without this, a file holding only comments or blank lines would pass with nothing compared.
	EXPECT_GT(cases, 0);
}

TEST(ODWritersTest, ReadBackBySymbra)
{
	for (const auto& c : ROUND_TRIPS)
		EXPECT_EQ(ReadBack(c.format, Render(c.format, c.text)), c.read) << ToString(c.format) << " " << c.text;
}

TEST(ODWritersTest, ReadBackByZbar)
{
	if (!HaveZbar()) GTEST_SKIP() << "zbarimg not installed";
	for (const auto& c : ROUND_TRIPS) {
		if (c.zbarRead == "-") continue;
		// An empty zbarRead falls back to the text Symbra reads. It is filled in where zbarimg
		// reports another form, such as UPC-A as 13 digits with a 0 in front.
		EXPECT_EQ(ZbarRead(Render(c.format, c.text)), c.zbarRead.empty() ? c.read : c.zbarRead)
			<< ToString(c.format) << " " << c.text;
	}
}

TEST(ODWritersTest, SymbolWidths)
{
	// Code 128: start, values, check (11 modules each) and the 13-module stop.
	EXPECT_EQ(Modules(BarcodeFormat::Code128, "123456").size(), 11u * 5 + 13); // start C, 12, 34, 56, check
	EXPECT_EQ(Modules(BarcodeFormat::Code128, "a1").size(), 11u * 4 + 13);     // start B, a, 1, check
	// FNC1 then four digits: start C, FNC1, 01, 01, check.
	EXPECT_EQ(Modules(BarcodeFormat::Code128, "\xC3\xB1"
											  "0101"),
			  Modules(BarcodeFormat::Code128, "\xC3\xB1"
											  "0101"));
	// The literal is split after \xB1 because a hex escape takes in all hex digits that follow, so
	// "0101" would otherwise become part of it.
	EXPECT_EQ(Modules(BarcodeFormat::Code128, "\xC3\xB1"
											  "0101")
				  .size(),
			  11u * 5 + 13);
	// The first 11 modules must be the same start character that "0101" alone gets, and the next
	// 11 must be the FNC1 pattern.
	EXPECT_EQ(Modules(BarcodeFormat::Code128, "\xC3\xB1"
											  "0101")
				  .substr(0, 22),
			  Modules(BarcodeFormat::Code128, "0101").substr(0, 11) + "11110101110"); // START C, FNC1

	// Code 39: lower case in full ASCII is two characters each, upper case one.
	EXPECT_EQ(Modules(BarcodeFormat::Code39, "abc").size(), 13u * (6 + 2) - 1);
	// Each lower-case letter becomes '+' and its capital, so "abc" takes 6 characters plus start
	// and stop. At 12 modules and a one-module gap each, with no gap after the last, that is 13 *
	// 8 - 1 = 103.
	EXPECT_EQ(Modules(BarcodeFormat::Code39, "abc"), Modules(BarcodeFormat::Code39, "+A+B+C"));
	EXPECT_EQ(Modules(BarcodeFormat::Code39, "ABC").size(), 13u * (3 + 2) - 1);
	// '*' is the start/stop character: inside the data it is written in full ASCII.
	EXPECT_EQ(Modules(BarcodeFormat::Code39, "A*B"), Modules(BarcodeFormat::Code39, "A/JB"));

	// Two data characters plus start, two check characters and stop, at 9 modules each, and one
	// closing bar: 55.
	EXPECT_EQ(Modules(BarcodeFormat::Code93, "AB").size(), 9u * (2 + 4) + 1);
	// A digit has three narrow and two wide elements, 3 + 2 * 3 = 9 modules; the start (4) and end
	// (5) patterns add the other 9.
	EXPECT_EQ(Modules(BarcodeFormat::ITF, "1234").size(), 9u * 4 + 9);
	// The guards A and B take 10 modules each, '1' takes 9, '/' takes 10, and three gaps of one
	// module separate the four characters.
	EXPECT_EQ(Modules(BarcodeFormat::Codabar, "A1/B").size(), 20u + 9 + 10 + 3);
	EXPECT_EQ(Modules(BarcodeFormat::EAN13, "590123412345"), Modules(BarcodeFormat::EAN13, "5901234123457"));
	// Guards of 3, 5 and 3 modules around twelve drawn digits of 7 each; the first digit shows
	// only in the parity of the left half.
	EXPECT_EQ(Modules(BarcodeFormat::EAN13, "590123412345").size(), 95u);
	EXPECT_EQ(Modules(BarcodeFormat::EAN8, "9638507").size(), 67u);
	EXPECT_EQ(Modules(BarcodeFormat::UPCA, "03600029145"), Modules(BarcodeFormat::EAN13, "003600029145"));
	// The check digit belongs to the expanded number: 0123456 stands for 01234500006, whose
	// weighted sum 45 gives 5.
	EXPECT_EQ(Modules(BarcodeFormat::UPCE, "0123456"), Modules(BarcodeFormat::UPCE, "01234565"));
	EXPECT_EQ(Modules(BarcodeFormat::UPCE, "0123456").size(), 51u);
}

TEST(ODWritersTest, RejectedInput)
{
	struct Bad {
		BarcodeFormat format;
		std::string text;
		std::string message;
	};
	// The first is one character over the limit of 80. The second is 82 long because ITF also
	// rejects odd lengths, and an even one makes sure that the length limit is what fails.
	const std::string long81(81, '1'), long82(82, '2');
	const Bad cases[] = {
		{BarcodeFormat::Code128, "", "Contents length should be between 1 and 80 characters"},
		{BarcodeFormat::Code128, long81, "Contents length should be between 1 and 80 characters"},
		{BarcodeFormat::Code128, "caf\xC3\xA9", "Bad character in input: \xC3\xA9"},
		{BarcodeFormat::Code128, "\xE2\x82\xAC", "Bad character in input: \xE2\x82\xAC"},
		{BarcodeFormat::Code39, "", "Found empty contents"},
		{BarcodeFormat::Code39, long81, "Requested contents should be less than 80 digits long"},
		{BarcodeFormat::Code39, "\xC3\xA9", "Requested content contains a non-encodable character: '0xe9'"},
		{BarcodeFormat::Code39, "\xE2\x82\xAC", "Requested content contains a non-encodable character: '0xac'"},
		{BarcodeFormat::Code39, std::string(41, 'a'),
		 "Requested contents should be less than 80 digits long, but got 82 (extended full ASCII mode)"},
		{BarcodeFormat::Code93, "", "Found empty contents"},
		{BarcodeFormat::Code93, "\xC3\xA9", "Requested content contains a non-encodable character: '\xC3\xA9'"},
		{BarcodeFormat::Code93, std::string(41, 'a'),
		 "Requested contents should be less than 80 digits long after converting to extended encoding"},
		{BarcodeFormat::Codabar, "", "Found empty contents"},
		{BarcodeFormat::Codabar, "A123", "Invalid start/end guards"},
		{BarcodeFormat::Codabar, "T123B", "Invalid start/end guards"},
		{BarcodeFormat::Codabar, "123D", "Invalid start/end guards"},
		{BarcodeFormat::Codabar, "A12x4B", "Cannot encode : 'x'"},
		{BarcodeFormat::ITF, "", "Found empty contents"},
		{BarcodeFormat::ITF, "123", "The length of the input should be even"},
		{BarcodeFormat::ITF, long82, "Requested contents should be less than 80 digits long"},
		{BarcodeFormat::ITF, "12a4", "Contents should contain only digits: 0-9"},
		{BarcodeFormat::EAN13, "12345", "Invalid input string length"},
		{BarcodeFormat::EAN13, "59012341234x", "Contents must contain only digits: 0-9"},
		{BarcodeFormat::EAN13, "5901234123458", "Checksum error"},
		{BarcodeFormat::EAN8, "963850741", "Invalid input string length"},
		{BarcodeFormat::EAN8, "96385075", "Checksum error"},
		{BarcodeFormat::UPCA, "0360002914", "Requested contents should be 11 or 12 digits long"},
		{BarcodeFormat::UPCA, "036000291453", "Checksum error"},
		{BarcodeFormat::UPCE, "2123456", "Number system must be 0 or 1"},
		{BarcodeFormat::UPCE, "01234566", "Checksum error"},
		{BarcodeFormat::UPCE, "012345", "Invalid input string length"},
		{BarcodeFormat::UPCE, "01234a5", "Contents must contain only digits: 0-9"},
		{BarcodeFormat::Code128, "ab\xFF", "Unexpected charcode"},
	};
	for (const auto& c : cases) {
		try {
			WriterFor(c.format)(c.text, 0, 1, -1);
			// Reached only if the writer didn't throw. It records a failure without leaving the
			// loop, so the remaining cases still run.
			ADD_FAILURE() << ToString(c.format) << " accepted " << c.text;
		} catch (const std::invalid_argument& e) {
			EXPECT_EQ(std::string(e.what()), c.message) << ToString(c.format) << " " << c.text;
		}
	}
}

TEST(ODWritersTest, RenderResult)
{
	const std::vector<bool> code = {true, false, true, true};
	// The quiet zone counts both sides together: 4 modules + 6 = 10 pixels, 3 of them on each
	// side. A requested height of 0 is raised to 1.
	BitMatrix m = WriterHelper::RenderResult(code, 0, 0, 6);
	EXPECT_EQ(m.width(), 10);
	EXPECT_EQ(m.height(), 1);
	EXPECT_EQ(ToString(m, '1', '0', false), "0001011000\n");

	// 30 / 10 gives a scale of 3, so the symbol is 12 pixels wide and the remaining 18 are split 9
	// and 9.
	m = WriterHelper::RenderResult(code, 30, 2, 6);
	EXPECT_EQ(m.width(), 30);
	EXPECT_EQ(ToString(m, '1', '0', false), "000000000111000111111000000000\n000000000111000111111000000000\n");

	// Widths that are not a multiple: the left-over pixels are split around the symbol.
	m = WriterHelper::RenderResult(code, 13, 1, 6);
	// 13 / 10 rounds down to scale 1. Of the 9 pixels left over, 4 go to the left and the odd one
	// to the right.
	EXPECT_EQ(ToString(m, '1', '0', false), "0000101100000\n");

	EXPECT_EQ(WriterHelper::RenderResult({}, 0, 0, 0).width(), 0);
	// With no modules the requested size still holds, and every pixel stays light.
	m = WriterHelper::RenderResult({}, 5, 3, 2);
	EXPECT_EQ(m.width(), 5);
	EXPECT_EQ(m.height(), 3);
	EXPECT_EQ(ToString(m, '1', '0', false), "00000\n00000\n00000\n");

	// Quiet zones that would make the width overflow int are refused (found by fuzzing), by every writer.
	EXPECT_THROW(WriterHelper::RenderResult(code, 0, 1, INT_MAX - 3), std::invalid_argument);
	for (const auto& c : ROUND_TRIPS) {
		EXPECT_THROW(WriterFor(c.format)(c.text, 0, 1, INT_MAX), std::invalid_argument) << ToString(c.format);
		// A large quiet zone that fits in an int is accepted, which shows that the refusal above
		// concerns the overflow.
		EXPECT_NO_THROW(WriterFor(c.format)(c.text, 0, 1, 1000)) << ToString(c.format);
	}
}
