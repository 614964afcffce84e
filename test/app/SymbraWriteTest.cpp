// `symbra write`, run in-process: output types and their exact content, scaling, text sources and character
// sets, error messages and exit status, and a write-then-read round trip of every writable format.

#include "WriteCommand.h"

#include "BarcodeFormat.h"
#include "BitMatrix.h"
#include "BitMatrixIO.h"
#include "ImageLoader.h"
#include "MultiFormatWriter.h"
#include "ReadCommand.h"
#include "qrcode/QRWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace Symbra;

namespace {

struct Outcome {
	int rc;
	std::string out;
	std::string err;
};

// Runs a command inside the test process and collects its return code and both output streams.
// GoogleTest allows one capture per stream at a time, so both are fetched before returning and
// calls to this helper cannot be nested.
template<typename Run>
Outcome Capture(Run run, const std::vector<std::string>& args)
{
	testing::internal::CaptureStdout();
	testing::internal::CaptureStderr();
	int rc = run(args);
	std::string out = testing::internal::GetCapturedStdout();
	std::string err = testing::internal::GetCapturedStderr();
	return {rc, out, err};
}

// The argument list starts behind the command word: "write" and "read" themselves are not passed.
Outcome Write(const std::vector<std::string>& args) { return Capture(App::RunWrite, args); }
Outcome Read(const std::vector<std::string>& args) { return Capture(App::RunRead, args); }

std::string ReadFile(const std::string& path)
{
	std::ifstream in(path, std::ios::binary);
	return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Turns an image file back into modules, with pixels darker than 128 as set bits. An unreadable or
// multi-channel image gives an empty matrix, so the caller's comparison fails in the normal way.
BitMatrix LoadMatrix(const std::string& path)
{
	Support::LoadedImage img;
	std::string error;
	if (!Support::LoadImage(path, img, error) || img.channels != 1) return {};
	BitMatrix m(img.width, img.height);
	for (int y = 0; y < img.height; ++y)
		for (int x = 0; x < img.width; ++x)
			if (img.pixels[static_cast<size_t>(y) * img.width + x] < 128) m.set(x, y);
	return m;
}

// Returns the first attribute of that name behind the start of the element, or -1 if either is
// missing. The leading space in the search keeps width from matching inside a longer name such as
// stroke-width. The 3 skips that space, the equals sign and the opening quote; atoi then stops at
// the closing quote.
int AttributeValue(const std::string& svg, const std::string& element, const std::string& name)
{
	auto start = svg.find("<" + element + " ");
	auto pos = svg.find(" " + name + "=\"", start);
	return start == std::string::npos || pos == std::string::npos ? -1 : std::atoi(svg.c_str() + pos + name.size() + 3);
}

// Redraws the rectangles of the single SVG path ("Mx,yhWvHh-Wz" each) into a matrix of the document's size.
BitMatrix ParseSvg(const std::string& svg)
{
	BitMatrix m(AttributeValue(svg, "svg", "width"), AttributeValue(svg, "svg", "height"));
	auto d = svg.find(" d=\"", svg.find("<path "));
	if (d == std::string::npos) return {};
	// The search text before the path data is four characters long, hence d + 4 for the start and
	// - 4 in the length, which ends before the closing quote.
	std::istringstream in(svg.substr(d + 4, svg.find('"', d + 4) - d - 4));
	char m1, comma, h1, v1, h2, z;
	int x, y, w, h, w2;
	// For example M2,3h4v1h-4z fills 4 by 1 pixels at column 2, row 3. Reading ends when the next
	// rectangle cannot be extracted completely.
	while (in >> m1 >> x >> comma >> y >> h1 >> w >> v1 >> h >> h2 >> w2 >> z) {
		// The second horizontal step must undo the first, otherwise the outline is no rectangle.
		// One malformed entry rejects the whole drawing.
		if (m1 != 'M' || comma != ',' || h1 != 'h' || v1 != 'v' || h2 != 'h' || w2 != -w || z != 'z') return {};
		m.setRegion(x, y, w, h);
	}
	return m;
}

// Tries each single bit and keeps those that have a name. It stops at bit 30 because shifting 1
// into the sign bit of an int must be avoided.
std::vector<BarcodeFormat> SingleFormats()
{
	std::vector<BarcodeFormat> res;
	for (int bit = 0; bit < 31; ++bit)
		if (auto f = static_cast<BarcodeFormat>(1 << bit); !ToString(f).empty()) res.push_back(f);
	return res;
}

// Asks the writer itself, using a trial text that many formats refuse for its length or content.
// Such a refusal still means the format is writable; only the message about an unsupported format
// counts as no. Changing that message's wording would make this helper report every refused format
// as writable.
bool IsWritable(BarcodeFormat format)
{
	try {
		MultiFormatWriter(format).encode(std::wstring(L"1"), 0, 0);
	} catch (const std::invalid_argument& e) {
		return std::string(e.what()).rfind("Unsupported format: ", 0) != 0;
	}
	return true;
}

// Gives each test a directory of its own process, which is removed afterwards with all files the
// test wrote.
class SymbraWriteTest : public testing::Test {
protected:
	fs::path dir;
	void SetUp() override
	{
		dir = fs::temp_directory_path() / ("symbra-write-" + std::to_string(getpid()));
		fs::create_directories(dir);
	}
	void TearDown() override
	{
		std::error_code ec;
		// The overload with an error code does not throw on file system errors, so a failed
		// cleanup cannot fail the test.
		fs::remove_all(dir, ec);
	}
	std::string file(const std::string& name) const { return (dir / name).string(); }
};

} // namespace

TEST_F(SymbraWriteTest, OutputTypes)
{
	const std::string text = "Hello, Symbra!";
	// 29 modules are the 21 of the smallest QR Code plus a quiet zone of 4 on either side.
	const BitMatrix modules = QRCode::Writer().encode(text, 0, 0);
	ASSERT_EQ(modules.width(), 29);
	// Default: 4 pixels per module, those of the quiet zone included.
	const BitMatrix expected = Inflate(modules.copy(), 4 * 29, 4 * 29, 0);
	ASSERT_EQ(expected.width(), 116);

	// The upper-case extension checks that the type is chosen without regard to case.
	for (const char* ext : {"png", "PNG", "pbm", "pgm"}) {
		auto path = file(std::string("a.") + ext);
		auto r = Write({"--format", "QRCode", "--out", path, text});
		ASSERT_EQ(r.rc, 0) << r.err;
		EXPECT_EQ(r.out, "");
		EXPECT_EQ(LoadMatrix(path), expected) << ext;
	}
	// .pbm is a real bitmap: P4, one bit per pixel, rows padded to bytes; .pgm a greymap, one byte per pixel.
	EXPECT_EQ(ReadFile(file("a.pbm")).substr(0, 11), "P4\n116 116\n");
	// The header takes 11 bytes. A row of 116 pixels needs 15 bytes, since 14 bytes hold just 112
	// bits.
	EXPECT_EQ(ReadFile(file("a.pbm")).size(), 11u + 15 * 116);
	// Despite its name, SaveAsPBM supplies the reference for the .pgm output here.
	SaveAsPBM(expected, file("ref.pgm"));
	EXPECT_EQ(ReadFile(file("a.pgm")), ReadFile(file("ref.pgm")));

	// Also covers the form with an equals sign, where option and value are one argument.
	ASSERT_EQ(Write({"--format", "QRCode", "--out=" + file("a.svg"), text}).rc, 0);
	const std::string svg = ReadFile(file("a.svg"));
	// The drawing has the same size in pixels as the raster outputs, so it can be checked against
	// the same matrix.
	EXPECT_EQ(ParseSvg(svg), expected);
	EXPECT_NE(svg.find("<rect width=\"116\" height=\"116\" fill=\"#fff\"/>"), std::string::npos) << svg;
	EXPECT_EQ(std::count(svg.begin(), svg.end(), '<'), 5) << svg; // xml, svg, rect, path, /svg

	// A large symbol stays a small document: one rectangle per run of modules.
	ASSERT_EQ(Write({"--format", "QRCode", "--size", "2000x2000", "--out", file("big.svg"), std::string(500, 'x')}).rc,
			  0);
	EXPECT_EQ(ParseSvg(ReadFile(file("big.svg"))).width(), 2000);
	EXPECT_LT(fs::file_size(file("big.svg")), 200'000u);

	// Plain text: one character per module.
	ASSERT_EQ(Write({"--format", "QRCode", "--out", file("a.txt"), text}).rc, 0);
	// Text output ignores the default scale of 4: it matches the unscaled modules.
	EXPECT_EQ(ParseBitMatrix(ReadFile(file("a.txt"))), modules);

	// Standard output with an explicit type gives the same bytes as the file.
	for (const char* type : {"png", "svg", "pbm", "pgm", "txt"}) {
		auto r = Write({"--format", "QRCode", "--out", "-", "--type", type, text});
		ASSERT_EQ(r.rc, 0) << r.err;
		// Compares with the files a.png to a.txt written earlier in this test, so those steps have
		// to come first.
		EXPECT_EQ(r.out, ReadFile(file(std::string("a.") + type))) << type;
	}
	// --type wins over the extension.
	ASSERT_EQ(Write({"--format", "QRCode", "--type", "svg", "--out", file("b.png"), text}).rc, 0);
	EXPECT_EQ(ReadFile(file("b.png")), svg);

	// Without --out: compact text on the terminal, one character per module.
	auto r = Write({"--format", "qr-code", text});
	EXPECT_EQ(r.rc, 0);
	// The second argument of ToString selects the inverted drawing, which --invert must produce in
	// the next check.
	EXPECT_EQ(r.out, ToString(modules, false));
	EXPECT_EQ(Write({"--format", "QRCode", "--invert", text}).out, ToString(modules, true));
}

TEST_F(SymbraWriteTest, ScaleAndSize)
{
	const std::string text = "SCALE";
	// Adds the output file and the text to the given options and returns the image read back. Each
	// call overwrites the same s.png, so nothing but the returned matrix may be kept.
	auto written = [&](std::vector<std::string> args) {
		args.insert(args.end(), {"--out", file("s.png"), text});
		auto r = Write(args);
		EXPECT_EQ(r.rc, 0) << r.err;
		return LoadMatrix(file("s.png"));
	};
	EXPECT_EQ(written({"--format", "QRCode", "--scale", "1"}), QRCode::Writer().encode(text, 0, 0));
	// Every module, those of the quiet zone included, becomes a square of the scale: the first dark pixel of
	// the default output (4 px per module) lies after 4 quiet-zone modules of 4 px, and so on.
	auto firstDark = [](const BitMatrix& m) {
		// Looks along the middle row, which works as a measure of the left margin as long as the
		// symbol's leftmost module there is dark. That depends on the text, so another text may
		// need other expectations.
		for (int x = 0; x < m.width(); ++x)
			if (m.get(x, m.height() / 2)) return x;
		return -1;
	};
	EXPECT_EQ(firstDark(written({"--format", "QRCode"})), 4 * 4);
	EXPECT_EQ(written({"--format", "QRCode", "--scale", "3"}),
			  Inflate(QRCode::Writer().encode(text, 0, 0), 3 * 29, 3 * 29, 0));
	// --size: the largest whole scale of the symbol with its quiet zone (200 / 29 = 6), centred.
	const BitMatrix sized = written({"--format", "QRCode", "--size", "300x200"});
	EXPECT_EQ(sized.width(), 300);
	EXPECT_EQ(sized.height(), 200);
	// At scale 6 the symbol is 174 pixels wide, leaving 63 on each side of 300. Four quiet-zone
	// modules add 24, so the first dark pixel is at 87.
	EXPECT_EQ(firstDark(sized), (300 - 6 * 29) / 2 + 4 * 6);
	// Data Matrix has a quiet zone of one module, and its left edge is a solid dark line, so the
	// first dark pixel is at 5.
	EXPECT_EQ(firstDark(written({"--format", "DataMatrix", "--scale", "5"})), 5 * 1);
	// Without the margin, the 21 modules of the symbol alone remain: 42 pixels.
	EXPECT_EQ(written({"--format", "QRCode", "--margin", "0", "--scale", "2"}).width(), 2 * 21);

	// Linear codes: 2 pixels per module and bars 50 modules high by default.
	const BitMatrix row = MultiFormatWriter(BarcodeFormat::Code128).encode(text, 0, 1);
	EXPECT_EQ(written({"--format", "Code128"}),
			  MultiFormatWriter(BarcodeFormat::Code128).encode(text, 2 * row.width(), 100));
	// The height follows the scale too: 50 modules of 3 pixels.
	EXPECT_EQ(written({"--format", "Code128", "--scale", "3"}).height(), 150);
	EXPECT_EQ(written({"--format", "Code128", "--size", "400x60"}),
			  MultiFormatWriter(BarcodeFormat::Code128).encode(text, 400, 60));
}

TEST_F(SymbraWriteTest, TextSourcesAndCharacterSets)
{
	// Renders an expected matrix the way the command prints it without --out, so most checks here
	// can compare standard output directly instead of going through image files.
	auto terminal = [](const BitMatrix& m) { return ToString(m, false); };
	using L = QRCode::ErrorCorrectionLevel;
	// --ecc 0-8 maps to L, L, L, M, M, Q, Q, H, H; the letters name the levels directly.
	const L levels[] = {L::Low, L::Low, L::Low, L::Medium, L::Medium, L::Quartile, L::Quartile, L::High, L::High};
	for (int ecc = 0; ecc <= 8; ++ecc)
		EXPECT_EQ(Write({"--format", "QRCode", "--ecc", std::to_string(ecc), "ECC TEST"}).out,
				  terminal(QRCode::Writer().setLevel(levels[ecc]).encode("ECC TEST", 0, 0)))
			<< ecc;
	// The lower-case m checks that the letters are accepted in either case.
	const std::pair<const char*, L> letters[] = {{"L", L::Low}, {"m", L::Medium}, {"Q", L::Quartile}, {"H", L::High}};
	for (auto [letter, level] : letters)
		EXPECT_EQ(Write({"--format", "QRCode", "--ecc", letter, "ECC TEST"}).out,
				  terminal(QRCode::Writer().setLevel(level).encode("ECC TEST", 0, 0)))
			<< letter;

	// UTF-8 text beyond ISO-8859-1 is written as UTF-8 with an ECI, without any flag, and reads back.
	const std::string greek = "Gr\xC3\xBC\xC3\x9F"
							  "e, \xCE\x95\xCE\xBB\xCE\xBB\xCE\xAC\xCE\xB4\xCE\xB1 \xE2\x82\xAC";
	// The expected symbol is built with the encoding set explicitly, which shows that the command
	// chose UTF-8 on its own.
	EXPECT_EQ(Write({"--format", "QRCode", greek}).out,
			  terminal(QRCode::Writer().setEncoding(CharacterSet::UTF8).encode(greek, 0, 0)));
	ASSERT_EQ(Write({"--format", "QRCode", "--out", file("greek.png"), greek}).rc, 0);
	EXPECT_EQ(Read({file("greek.png")}).out, file("greek.png") + ": QRCode: " + greek + "\n");
	// ISO-8859-1 text stays without ECI; --encoding forces a set.
	EXPECT_EQ(Write({"--format", "QRCode", "caf\xC3\xA9"}).out, terminal(QRCode::Writer().encode(L"caf\u00e9", 0, 0)));
	// The short spelling utf8 must be understood. The text would fit ISO-8859-1, so UTF-8 appears
	// here just because it was asked for.
	EXPECT_EQ(
		Write({"--format", "QRCode", "--margin", "0", "--encoding", "utf8", "\xC3\xA9t\xC3\xA9"}).out,
		terminal(QRCode::Writer().setQuietZone(0).setEncoding(CharacterSet::UTF8).encode(L"\u00e9t\u00e9", 0, 0)));

	// Text from a file, as it is (the final line feed included).
	std::ofstream(file("in.txt"), std::ios::binary) << "two\nlines\n";
	auto r = Write({"--format", "QRCode", "--input", file("in.txt")});
	EXPECT_EQ(r.rc, 0) << r.err;
	EXPECT_EQ(r.out, terminal(QRCode::Writer().encode(std::string("two\nlines\n"), 0, 0)));

	// Binary input: bytes written unchanged, with all values (0x80-0x9F are not ISO-8859-1: binary ECI) and
	// without 0x80-0x9F (plain byte mode).
	std::string all, latin1;
	// all holds each byte value once, from 255 down to 0. latin1 leaves out the 32 values 0x80 to
	// 0x9F and so has 224 bytes in rising order.
	for (int i = 0; i < 256; ++i) {
		all += static_cast<char>(255 - i);
		if (i < 0x80 || i >= 0xA0) latin1 += static_cast<char>(i);
	}
	for (const std::string& bytes : {all, latin1}) {
		std::ofstream(file("in.bin"), std::ios::binary | std::ios::trunc) << bytes;
		auto w = Write({"--format", "QRCode", "--input", file("in.bin"), "--binary", "--out", file("bin.png")});
		ASSERT_EQ(w.rc, 0) << w.err;
		std::string hex;
		// The loop variable is unsigned so that byte FF prints as FF; a negative char would be
		// widened to FFFFFFFF. The buffer has room for two digits and the terminator.
		for (unsigned char c : bytes) {
			char buf[4];
			std::snprintf(buf, sizeof(buf), "%02X", c);
			hex += (hex.empty() ? "" : " ") + std::string(buf);
		}
		// Hex mode compares the raw bytes, free of any guess about their character set.
		EXPECT_EQ(Read({"--text-mode", "hex", file("bin.png")}).out, file("bin.png") + ": QRCode: " + hex + "\n");
	}

	// A text that looks like an option, after --.
	EXPECT_EQ(Write({"--format", "QRCode", "--", "-x"}).out,
			  terminal(QRCode::Writer().encode(std::string("-x"), 0, 0)));
}

TEST_F(SymbraWriteTest, HelpListsEveryWritableFormat)
{
	auto r = Write({"--help"});
	EXPECT_EQ(r.rc, 0);
	EXPECT_NE(r.out.find("usage: symbra write"), std::string::npos);
	for (const char* option : {"--scale", "--size", "--type", "--binary", "--ecc", "ECI"})
		EXPECT_NE(r.out.find(option), std::string::npos) << option;
	for (auto format : SingleFormats()) {
		// The space in front and the comma or line feed behind make sure a whole name is found,
		// not a part of a longer one. Comparing the two truth values checks both directions: a
		// writable format must be listed and any other must be absent.
		EXPECT_EQ(r.out.find(" " + ToString(format) + ",") != std::string::npos ||
					  r.out.find(" " + ToString(format) + "\n") != std::string::npos,
				  IsWritable(format))
			<< ToString(format);
	}
}

TEST_F(SymbraWriteTest, EveryWritableFormatReadsBack)
{
	// read is what the reader should print, which differs from text where the writer adds a check
	// digit (EAN-8 9638507 becomes 96385074) or where a control character is shown by name.
	struct Case {
		const char* format;
		std::string text, read;
	};
	const Case cases[] = {
		{"Codabar", "A123-$:/.+456B", "A123-$:/.+456B"},
		{"Code39", "CODE 39 full ascii", "CODE 39 full ascii"},
		{"Code93", "Code 93!", "Code 93!"},
		{"Code128", "Code 128 \t 0042", "Code 128 <HT> 0042"},
		{"EAN-8", "9638507", "96385074"},
		{"EAN-13", "590123412345", "5901234123457"},
		{"ITF", "00123456789012", "00123456789012"},
		{"UPC-A", "03600029145", "036000291452"},
		{"UPC-E", "0123456", "01234565"},
		{"QRCode", "QR Code \xE2\x9C\x93", "QR Code \xE2\x9C\x93"},
		{"DataMatrix", "Data Matrix 123", "Data Matrix 123"},
		{"Aztec", "Aztec Code", "Aztec Code"},
		{"PDF417", "PDF417 text", "PDF417 text"},
	};
	int written = 0;
	for (const auto& c : cases) {
		const std::string path = file(std::string(c.format) + ".png");
		auto w = Write({"--format", c.format, "--out", path, c.text});
		++written;
		ASSERT_EQ(w.rc, 0) << c.format << ": " << w.err;
		// Restricting the reader to the written format keeps a chance match in another format from
		// hiding a failure.
		auto r = Read({"--formats", c.format, path});
		EXPECT_EQ(r.rc, 0) << c.format << ": " << r.err;
		// Converting the name to a format and back gives the spelling that the reader prints.
		auto format = ToString(BarcodeFormatFromString(c.format));
		EXPECT_EQ(r.out, path + ": " + format + ": " + c.read + "\n") << c.format;
	}
	// Every format the writer knows is in the table above.
	std::string list = Write({"--help"}).out;
	EXPECT_EQ(written, static_cast<int>(std::size(cases)));
	for (auto format : SingleFormats()) {
		// The comma ends the name, so a format is not mistaken for the beginning of a longer one.
		if (list.find(" " + ToString(format) + ",") == std::string::npos) continue;
		EXPECT_TRUE(std::any_of(std::begin(cases), std::end(cases), [&](const Case& c) {
			return BarcodeFormatFromString(c.format) == format;
		})) << ToString(format);
	}
}

TEST_F(SymbraWriteTest, DataMatrixShapes)
{
	struct Case {
		const char* shape;
		bool wide, square;
	};
	// Checks the proportions on the saved image, quiet zone included, and then that the symbol
	// still reads.
	for (auto c : {Case{"rectangle", true, false}, Case{"square", false, true}}) {
		const std::string path = file(std::string("dm-") + c.shape + ".png");
		auto w = Write({"--format", "DataMatrix", "--shape", c.shape, "--out", path, "SHAPE 42"});
		ASSERT_EQ(w.rc, 0) << w.err;
		BitMatrix m = LoadMatrix(path);
		EXPECT_EQ(m.width() > m.height(), c.wide) << c.shape;
		EXPECT_EQ(m.width() == m.height(), c.square) << c.shape;
		EXPECT_EQ(Read({"--formats", "DataMatrix", path}).out, path + ": DataMatrix: SHAPE 42\n");
	}
	// One case has an unknown shape, the other a valid shape for a format that takes none. Each
	// must be refused with a single line.
	for (const std::vector<std::string>& args :
		 {std::vector<std::string>{"--format", "DataMatrix", "--shape", "round", "X"},
		  std::vector<std::string>{"--format", "QRCode", "--shape", "square", "X"}}) {
		auto w = Write(args);
		EXPECT_EQ(w.rc, 2);
		EXPECT_EQ(std::count(w.err.begin(), w.err.end(), '\n'), 1) << w.err;
	}
}

TEST_F(SymbraWriteTest, MatrixFormatsRefuseWhatTheyCannotHold)
{
	const std::string out = file("big.png");
	for (const char* format : {"DataMatrix", "Aztec", "PDF417"}) {
		// 5000 characters are more than any of these three symbologies can hold.
		auto r = Write({"--format", format, "--out", out, std::string(5000, 'x')});
		EXPECT_EQ(r.rc, 2) << format;
		// Fixes just the beginning of the message, because the reason behind the colon differs
		// between the encoders.
		EXPECT_EQ(r.err.rfind("symbra write: cannot encode the text as " + std::string(format) + ": ", 0), 0u) << r.err;
		EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
		// The output file must not be created before encoding has succeeded.
		EXPECT_FALSE(fs::exists(out)) << format;
	}
}

TEST_F(SymbraWriteTest, ErrorsAreOneLineWithExitStatusTwo)
{
	// message is the exact text between the "symbra write: " prefix and the final line feed.
	struct Case {
		std::vector<std::string> args;
		std::string message;
	};
	const std::string out = file("out.png");
	const std::string missingDir = file("missing/x.png");
	// Both lists are built from the formats themselves, so a newly supported format changes the
	// expected messages without an edit here. matrixWritable leaves out the linear codes and
	// serves the --binary message, as those cannot carry arbitrary bytes.
	std::string writable, matrixWritable; // as listed by the tool: in the order of the format bits
	for (auto format : SingleFormats()) {
		if (!IsWritable(format)) continue;
		writable += (writable.empty() ? "" : ", ") + ToString(format);
		if (!BarcodeFormats(BarcodeFormat::LinearCodes).testFlag(format))
			matrixWritable += (matrixWritable.empty() ? "" : ", ") + ToString(format);
	}
	ASSERT_NE(writable.find("Codabar, Code39, Code93, Code128"), std::string::npos) << writable;
	// The byte E9 is é in ISO-8859-1, but in UTF-8 it opens a three-byte sequence that is not
	// completed here, so the file is invalid as text.
	std::ofstream(file("latin1.txt"), std::ios::binary) << "caf\xE9";
	// Some numbers follow from the symbols: 2000 digits at level L need 97 modules, with the quiet
	// zone 105, so scale 100 asks for 10500 pixels a side, above the limit of 67108864 in all. The
	// Code39 message names 0xac because it shows the low byte of the euro sign U+20AC.
	const Case cases[] = {
		{{"x"}, "missing --format (writable: " + writable + ")"},
		{{"--format", "QRCode"}, "no text given (pass TEXT, --input FILE or - for standard input)"},
		{{"--format", "QRCode", "a", "b"}, "more than one text given (pass one of TEXT, --input FILE or -)"},
		{{"--format", "Klingon", "x"}, "unknown format 'Klingon' (writable: " + writable + ")"},
		{{"--format", "MaxiCode", "x"}, "format MaxiCode cannot be written (writable: " + writable + ")"},
		{{"--format", "QRCode", "--ecc", "9", "x"},
		 "--ecc needs a number from 0 to 8 (QRCode also L, M, Q or H), got '9'"},
		{{"--format", "Code128", "--ecc", "H", "x"},
		 "--ecc H: the letters L, M, Q and H are QRCode levels; use 0-8 for Code128"},
		{{"--format", "QRCode", "--encoding", "EBCDIC", "x"}, "unknown encoding 'EBCDIC'"},
		{{"--format", "DataMatrix", "--shape", "round", "x"}, "unknown shape 'round' (any, square, rectangle)"},
		{{"--format", "EAN-13", "--encoding", "UTF-8", "123"},
		 "--encoding applies to 2D formats only; EAN-13 has no character sets"},
		{{"--format", "QRCode", "--out", "a.gif", "x"},
		 "unknown output format '.gif' (use .png, .svg, .pbm, .pgm or .txt, or --type)"},
		{{"--format", "QRCode", "--out", "-", "x"}, "--out - needs --type png, svg, pbm, pgm or txt"},
		{{"--format", "QRCode", "--type", "svg", "x"}, "--type needs --out FILE or --out -"},
		{{"--format", "QRCode", "--out", "-", "--type", "gif", "x"},
		 "unknown output type 'gif' (png, svg, pbm, pgm or txt)"},
		{{"--format", "QRCode", "--out", missingDir, "x"},
		 "cannot write '" + missingDir + "': No such file or directory"},
		{{"--format", "QRCode", "--input", file("none.txt")},
		 "cannot read '" + file("none.txt") + "': No such file or directory"},
		{{"--format", "QRCode", "--frobnicate", "x"}, "unknown option --frobnicate"},
		{{"--format", "QRCode", "--size"}, "option --size needs a value"},
		{{"--format", "QRCode", "--invert=yes", "x"}, "option --invert takes no value"},
		{{"--format", "QRCode", "--size", "100", "--out", out, "x"},
		 "--size needs WIDTHxHEIGHT in pixels, e.g. 300x300 (got '100')"},
		{{"--format", "QRCode", "--size", "-10x10", "--out", out, "x"},
		 "--size needs WIDTHxHEIGHT in pixels, e.g. 300x300 (got '-10x10')"},
		{{"--format", "QRCode", "--size", "0x10", "--out", out, "x"},
		 "--size 0x10 is not a possible size (width and height 1 to 20000 pixels, at most 67108864 pixels in all)"},
		{{"--format", "QRCode", "--size", "10x10", "--out", out, "x"},
		 "--size 10x10 is too small: this QRCode symbol needs at least 29x29 pixels"},
		{{"--format", "EAN-8", "--size", "50x50", "--out", out, "9638507"},
		 "--size 50x50 is too small: this EAN-8 symbol needs at least 76x1 pixels"},
		{{"--format", "QRCode", "--size", "100x100", "--scale", "2", "--out", out, "x"},
		 "--size and --scale exclude each other"},
		{{"--format", "QRCode", "--scale", "0", "x"}, "--scale needs a number from 1 to 100"},
		{{"--format", "QRCode", "--scale", "100", "--out", out, std::string(2000, '1')},
		 "the image would be 10500x10500 pixels, too large; use a smaller --scale"},
		{{"--format", "QRCode", "--margin", "-1", "x"}, "--margin needs a number from 0 to 1000"},
		{{"--format", "QRCode", "--out", out, std::string(3000, 'a')},
		 "data too big for QRCode: 3000 bytes given, a symbol holds at most 2953 bytes, 4296 alphanumeric "
		 "characters or 7089 digits at error-correction level L"},
		{{"--format", "QRCode", "--ecc", "H", "--out", out, std::string(1300, 'a')},
		 "data too big for QRCode: 1300 bytes given, a symbol holds at most 1273 bytes, 1852 alphanumeric "
		 "characters or 3057 digits at error-correction level H"},
		{{"--format", "Code128", "--out", out, std::string(81, 'a')},
		 "cannot encode the text as Code128: Contents length should be between 1 and 80 characters"},
		{{"--format", "EAN-13", "--out", out, "5901234123458"}, "cannot encode the text as EAN-13: Checksum error"},
		{{"--format", "UPC-E", "--out", out, "2123456"},
		 "cannot encode the text as UPC-E: Number system must be 0 or 1"},
		{{"--format", "ITF", "--out", out, "123"},
		 "cannot encode the text as ITF: The length of the input should be even"},
		{{"--format", "Code39", "--out", out, "\xE2\x82\xAC"},
		 "cannot encode the text as Code39: Requested content contains a non-encodable character: '0xac'"},
		{{"--format", "QRCode", "--out", out, ""}, "cannot encode the text as QRCode: Found empty contents"},
		{{"--format", "QRCode", "--encoding", "ISO-8859-1", "--out", out, "\xE2\x82\xAC"},
		 "cannot encode the text as QRCode: Unexpected charcode (the text holds a character that ISO-8859-1 cannot "
		 "represent)"},
		{{"--format", "QRCode", "--out", out, "ab\xFF"},
		 "the text is not valid UTF-8 (use --binary to write bytes unchanged)"},
		{{"--format", "QRCode", "--input", file("latin1.txt"), "--out", out},
		 "the file '" + file("latin1.txt") + "' is not valid UTF-8 (use --binary to write bytes unchanged)"},
		{{"--format", "QRCode", "--binary", "--out", out, "x"}, "--binary needs --input FILE or - (standard input)"},
		{{"--format", "Code128", "--binary", "--input", file("latin1.txt")},
		 "--binary: Code128 cannot carry arbitrary bytes (use one of " + matrixWritable + ")"},
		{{"--format", "QRCode", "--binary", "--encoding", "UTF-8", "--input", file("latin1.txt")},
		 "--binary writes the bytes unchanged and takes no --encoding"},
	};
	for (const auto& c : cases) {
		auto r = Write(c.args);
		EXPECT_EQ(r.rc, 2) << c.message;
		// The comparison is exact, so rewording a message in the tool means changing the table as
		// well.
		EXPECT_EQ(r.err, "symbra write: " + c.message + "\n");
		EXPECT_TRUE(r.out.empty()) << c.message;
		// Most cases share this output path, so a file left behind makes the later ones fail too;
		// the first failure shows which case wrote it.
		EXPECT_FALSE(fs::exists(out)) << "output left behind: " << c.message;
	}
	EXPECT_FALSE(fs::exists(missingDir));

	// A file that opens but cannot take the data: reported in one line for every output type.
	for (const char* ext : {"png", "svg", "pbm", "pgm", "txt"}) {
		std::string path = file(std::string("full.") + ext);
		// On Linux /dev/full can be opened, but writes to it fail as if the disk were full. The
		// link gives it a name with the extension that selects the output type. The data is small
		// enough to sit in a buffer, so the failure may surface only when the stream is flushed or
		// closed.
		fs::create_symlink("/dev/full", path);
		auto r = Write({"--format", "QRCode", "--out", path, "x"});
		EXPECT_EQ(r.rc, 2) << ext;
		// Only the beginning is compared, so the system's reason may follow the path in any
		// wording that stays on one line.
		EXPECT_EQ(r.err.rfind("symbra write: cannot write '" + path + "'", 0), 0u) << r.err;
		EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
	}
}
