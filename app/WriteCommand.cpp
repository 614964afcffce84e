// `symbra write`: encodes a text as a barcode with MultiFormatWriter and writes it as a PNG image, an SVG
// document, a bitmap (PBM) or greymap (PGM) file, plain text or, without an output file, compact text on the
// terminal.

#include "WriteCommand.h"

#include "BarcodeFormat.h"
#include "BitMatrix.h"
#include "BitMatrixIO.h"
#include "CharacterSet.h"
#include "CommandLine.h"
#include "MultiFormatWriter.h"
#include "WritePolicy.h"

#include <png.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace Symbra::App {

namespace {

// Turns the arguments of `symbra write` into one rendered barcode. ParseWriteArgs collects the
// options, checks how they fit together and only then reads the text, so the later steps can rely
// on a consistent WriteArgs. Encoder prepares the content once; MakeMatrix first asks it for a
// symbol at one pixel per module and from that settles the final size. The chosen OutputType
// renders the matrix to a string, which goes to a file or to standard output. Failures travel as
// exceptions up to RunWrite, which reports them and picks the exit status.
constexpr int EXIT_WRITTEN = 0;
constexpr int EXIT_USAGE = 2;

// Default pixels per module: a few, so that the image scans as it is (one pixel per module does not).
constexpr int DEFAULT_SCALE_2D = 4;
constexpr int DEFAULT_SCALE_LINEAR = 2;
// Height of a linear symbol in modules when no --size is given.
constexpr int LINEAR_HEIGHT = 50;
constexpr int MAX_SCALE = 100;
constexpr int MAX_SIDE = 20000;
// The area limit is 67,108,864 pixels and bites well before both sides reach MAX_SIDE: 8192x8192
// just passes, while 20000x20000 would be 400,000,000. ParseSize applies it to --size and
// MakeMatrix to the size that results from a scale.
constexpr long long MAX_PIXELS = 1LL << 26;

// LinearCodes is a set of formats, so this tests membership. The answer decides whether --encoding
// and --binary are allowed and how MakeMatrix computes the height.
bool IsLinear(BarcodeFormat format) { return BarcodeFormats(BarcodeFormat::LinearCodes).testFlag(format); }

// Joins the writable formats with ", ". With bytesOnly the linear ones are left out, which matches
// the formats that ParseWriteArgs accepts together with --binary.
std::string FormatNames(bool bytesOnly = false)
{
	std::string res;
	for (auto f : MultiFormatWriter::WritableFormats())
		if (!bytesOnly || !IsLinear(f)) res += (res.empty() ? "" : ", ") + ToString(f);
	return res;
}

// The format lists are spliced in from FormatNames, so the help follows the writer's own set.
// Defaults and limits in the text are typed by hand and must be kept in step with the constants
// and with ParseWriteArgs.
std::string Usage()
{
	return R"(usage: symbra write --format FORMAT [options] TEXT
       symbra write --format FORMAT [options] --input FILE [--binary]
       symbra write --format FORMAT [options] -          (text from standard input)

Encodes TEXT as a barcode. Without --out the symbol is printed to the terminal.

TEXT is UTF-8. Where a character is outside the format's default character set (ISO-8859-1), the text is
encoded as UTF-8 and marked with an ECI designator, so that readers know; --encoding forces a character set.

options:
  --format FORMAT   symbology to write (names ignore case, "-" and "_"):
                    )" +
		   FormatNames() + R"(
  --out FILE        write FILE; its extension picks the output: .png, .svg, .pbm (bitmap), .pgm (greymap)
                    or .txt (one character per module); "-" writes to standard output (needs --type)
  --type TYPE       output type regardless of the file name: png, svg, pbm, pgm or txt
  --scale N         pixels per module (default 4, linear formats 2 with bars 50 modules high; .txt 1)
  --size WxH        output size in pixels instead of --scale; the symbol is scaled by the largest whole
                    number that fits and centred (linear formats: bars fill the height)
  --ecc LEVEL       error-correction strength 0-8 (QRCode: 0-2 L, 3-4 M, 5-6 Q, 7-8 H, also the letters
                    L, M, Q, H; Aztec: LEVEL x 12.5 % of the symbol; PDF417: the level; DataMatrix: fixed)
  --margin N        quiet zone in modules (default: the format's own; linear formats: both sides together)
  --encoding NAME   character set of the encoded bytes of 2D formats, e.g. UTF-8, ISO-8859-1, Shift_JIS
  --shape SHAPE     DataMatrix: any (default), square or rectangle symbols
  --input FILE      read the text from FILE (UTF-8, used as it is, a final line feed included)
  --binary          write the bytes of --input FILE or standard input unchanged (byte mode); for
                    )" +
		   FormatNames(true) + R"(
  --invert          terminal output: swap dark and light (for light-on-dark terminals)
  -h, --help        show this help

exit status: 0 written, 2 usage error or the text cannot be written (one line on standard error)
)";
}

// ---- output ----

// libpng's own handlers would print to standard error; the caller reports the failure in one line instead.
void PngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void PngWarning(png_structp, png_const_charp) {}
// The io pointer is the std::string that EncodePng registered with png_set_write_fn. libpng
// delivers the file in pieces, and each is appended in order.
void PngAppend(png_structp png, png_bytep data, png_size_t length)
{
	static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}
void PngFlush(png_structp) {}

// libpng reports errors by longjmp back to the setjmp here; nothing in this function outlives that jump.
bool EncodePng(png_structp png, png_infop info, std::string* out, int width, int height, png_bytep* rows)
{
	// setjmp returns 0 on the first pass and nonzero when PngError jumps back. The function holds
	// no local objects with destructors, so the jump skips no cleanup; keep it that way and leave
	// the string, the rows and the libpng structs to the caller.
	if (setjmp(png_jmpbuf(png))) return false;
	png_set_write_fn(png, out, PngAppend, PngFlush);
	png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
				 PNG_FILTER_TYPE_DEFAULT);
	png_write_info(png, info);
	png_write_image(png, rows);
	png_write_end(png, nullptr);
	return true;
}

std::string ToPng(const BitMatrix& matrix)
{
	// The rows handed to libpng are pointers into this buffer, so it has to stay alive and
	// unchanged until EncodePng returns.
	auto pixels = ToMatrix<png_byte>(matrix, 0, 255);
	std::vector<png_bytep> rows(matrix.height());
	for (int y = 0; y < matrix.height(); ++y) rows[y] = pixels.row(y).begin();

	std::string out;
	png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
	png_infop info = png ? png_create_info_struct(png) : nullptr;
	// The && chain stops at the first failed creation, so EncodePng never sees a null struct.
	bool ok = png && info && EncodePng(png, info, &out, matrix.width(), matrix.height(), rows.data());
	// Runs on success and failure alike, and before the throw below, so the libpng structs are
	// released on both paths. The null checks cover a struct that could not be created.
	png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
	if (!ok) throw UsageError("PNG encoding failed");
	return out;
}

// A white background and one path for the dark pixels. Each run of dark pixels becomes a rectangle that
// spans all following rows that are identical, so a scaled symbol costs about one rectangle per run of
// modules.
std::string ToSvgDocument(const BitMatrix& matrix)
{
	const int w = matrix.width(), h = matrix.height();
	const std::string size = "width=\"" + std::to_string(w) + "\" height=\"" + std::to_string(h) + "\"";
	std::string res = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" "
					  "version=\"1.1\" " +
					  size + " viewBox=\"0 0 " + std::to_string(w) + " " + std::to_string(h) +
					  "\" shape-rendering=\"crispEdges\">\n<rect " + size +
					  " fill=\"#fff\"/>\n<path fill=\"#000\" d=\"";
	// Compares two rows pixel by pixel; the loop below uses it to find how many rows can share the
	// same rectangles.
	auto rowEquals = [&](int a, int b) {
		for (int x = 0; x < w; ++x)
			if (matrix.get(x, a) != matrix.get(x, b)) return false;
		return true;
	};
	for (int y = 0; y < h;) {
		// The band starts at 1 because row y always belongs to it, which also guarantees that the
		// outer loop advances. At 4 pixels per module a row of modules gives a band of at least 4,
		// and equal neighbouring module rows merge into a taller one.
		int band = 1;
		while (y + band < h && rowEquals(y, y + band)) ++band;
		for (int x = 0; x < w;) {
			if (!matrix.get(x, y)) {
				++x;
				continue;
			}
			int end = x;
			while (end < w && matrix.get(end, y)) ++end;
			// Draws the run clockwise from its top left corner, and z closes the left side. A run
			// of 8 dark pixels at x=8, y=4 in a band of 4 rows becomes "M8,4h8v4h-8z".
			res += "M" + std::to_string(x) + "," + std::to_string(y) + "h" + std::to_string(end - x) + "v" +
				   std::to_string(band) + "h-" + std::to_string(end - x) + "z";
			x = end;
		}
		y += band;
	}
	return res + "\"/>\n</svg>\n";
}

// Binary bitmap: one bit per pixel, 1 = black, rows padded to whole bytes.
std::string ToPbm(const BitMatrix& matrix)
{
	std::string res = "P4\n" + std::to_string(matrix.width()) + " " + std::to_string(matrix.height()) + "\n";
	// Rounds up to whole bytes: a width of 10 gives (10 + 7) / 8 = 2 bytes per row.
	const size_t rowBytes = (static_cast<size_t>(matrix.width()) + 7) / 8;
	for (int y = 0; y < matrix.height(); ++y) {
		// Starting from zero bytes leaves light pixels and the padding bits at 0, so only dark
		// pixels need setting. The leftmost pixel is the highest bit: x=10 sets 0x80 >> 2 = 0x20
		// in byte 1.
		std::string row(rowBytes, '\0');
		for (int x = 0; x < matrix.width(); ++x)
			if (matrix.get(x, y)) row[x / 8] = static_cast<char>(row[x / 8] | (0x80 >> (x % 8)));
		res += row;
	}
	return res;
}

// Binary 8-bit greymap: black 0, white 255.
std::string ToPgm(const BitMatrix& matrix)
{
	// One byte per pixel without row padding, so the whole matrix can follow the header as a
	// single block.
	auto pixels = ToMatrix<uint8_t>(matrix, 0, 255);
	return "P5\n" + std::to_string(matrix.width()) + " " + std::to_string(matrix.height()) + "\n255\n" +
		   std::string(pixels.begin(), pixels.end());
}

// Gives ToString the exact signature that OutputType::render needs.
std::string ToText(const BitMatrix& matrix) { return ToString(matrix); }

// Pairs a type name with its renderer. Names must be lower case, because FindOutputType lowers the
// requested name before it compares.
struct OutputType {
	const char* name;
	std::string (*render)(const BitMatrix& matrix);
};

constexpr OutputType OUTPUT_TYPES[] = {
	{"png", ToPng}, {"svg", ToSvgDocument}, {"pbm", ToPbm}, {"pgm", ToPgm}, {"txt", ToText},
};

// Serves both --type and the file extension, so "PNG" and "png" find the same entry. The name is
// taken by value to be lowered in place. The result points into the constant table and stays valid
// for the whole run; null means no such type.
const OutputType* FindOutputType(std::string name)
{
	// The lambda takes unsigned char because std::tolower is undefined for negative values, which
	// a plain char above 0x7F can have.
	std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
	for (const auto& t : OUTPUT_TYPES)
		if (name == t.name) return &t;
	return nullptr;
}

// Writes `content` to `path`. When that fails, a regular file it created or truncated is removed again, so
// that no partial output is left behind.
void WriteFile(const std::string& path, const std::string& content)
{
	std::FILE* f = std::fopen(path.c_str(), "wb");
	// Nothing was opened at this point, so an existing file that refuses writing is left alone.
	if (!f) throw UsageError("cannot write '" + path + "': " + std::strerror(errno));
	bool ok = content.empty() || std::fwrite(content.data(), 1, content.size(), f) == content.size();
	// Buffered data may only reach the disk here, so a full disk can show up in the flush rather
	// than in fwrite. The call stands left of && so that it runs even when the write already
	// failed; the same holds for fclose below.
	ok = (std::fflush(f) == 0) && ok;
	// Saved before fclose and the file system calls, which may change errno.
	int error = errno;
	ok = (std::fclose(f) == 0) && ok;
	if (!ok) {
		std::error_code ec;
		// symlink_status looks at the path itself without following a link, so devices, pipes and
		// symbolic links are not removed.
		if (std::filesystem::is_regular_file(std::filesystem::symlink_status(path, ec)))
			std::filesystem::remove(path, ec);
		throw UsageError("cannot write '" + path + "': " + std::strerror(error ? error : EIO));
	}
}

void WriteStdout(const std::string& content)
{
	// The flush brings out a write error while it can still change the exit status; left to
	// program exit, it would go unreported.
	if (std::fwrite(content.data(), 1, content.size(), stdout) != content.size() || std::fflush(stdout) != 0)
		throw UsageError(std::string("cannot write to standard output: ") + std::strerror(errno));
}

// ---- arguments ----

struct WriteArgs {
	BarcodeFormat format = BarcodeFormat::None;
	// -1 means that the option was not given and is handed on as such in the WriteSettings; the
	// same goes for margin.
	int ecc = -1;
	bool eccLetter = false;
	int margin = -1;
	std::optional<std::pair<int, int>> size;
	int scale = 0; // 0: the default
	std::optional<CharacterSet> encoding;
	std::optional<std::string> out;
	// Points into OUTPUT_TYPES. Once ParseWriteArgs returns without help, it is set exactly when
	// `out` is.
	const OutputType* type = nullptr;
	std::optional<std::string> inputFile;
	bool fromStdin = false;
	// First holds the TEXT argument, later also what was read from --input or standard input. It
	// is filled when parsing returns, except for --help.
	std::optional<std::string> text;
	bool binary = false;
	bool invert = false;
	bool help = false;
	std::optional<DataMatrix::SymbolShape> shape;
};

// A name the parser rejects by throwing and one it maps to None end in the same message. A format
// that is known but not writable gets its own.
BarcodeFormat ParseFormat(const std::string& name)
{
	BarcodeFormat format = BarcodeFormat::None;
	try {
		format = BarcodeFormatFromString(name);
	} catch (const std::exception&) {
	}
	if (format == BarcodeFormat::None)
		throw UsageError("unknown format '" + name + "' (writable: " + FormatNames() + ")");
	if (!MultiFormatWriter::WritableFormats().testFlag(format))
		throw UsageError("format " + ToString(format) + " cannot be written (writable: " + FormatNames() + ")");
	return format;
}

std::pair<int, int> ParseSize(const std::string& value)
{
	auto x = value.find_first_of("xX");
	std::optional<int> w, h;
	if (x != std::string::npos) {
		// The wide range separates bad syntax from a bad size: "30000x10" parses and then fails
		// the limits below, while "300" or "ax5" gets the syntax message.
		w = ParseInt(std::string_view(value).substr(0, x), 0, 999999999);
		h = ParseInt(std::string_view(value).substr(x + 1), 0, 999999999);
	}
	if (!w || !h) throw UsageError("--size needs WIDTHxHEIGHT in pixels, e.g. 300x300 (got '" + value + "')");
	if (*w < 1 || *h < 1 || *w > MAX_SIDE || *h > MAX_SIDE || static_cast<long long>(*w) * *h > MAX_PIXELS)
		throw UsageError("--size " + value + " is not a possible size (width and height 1 to " +
						 std::to_string(MAX_SIDE) + " pixels, at most " + std::to_string(MAX_PIXELS) +
						 " pixels in all)");
	return {*w, *h};
}

// Stream buffer iterators do not skip white space, so line feeds and blanks arrive unchanged.
std::string ReadAll(std::istream& in) { return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()}; }

// Works in three stages: the loop stores each option, the checks after it compare options with
// each other, and the text is read last. Options may therefore come in any order, and a
// contradictory command line fails before standard input is consumed.
WriteArgs ParseWriteArgs(const std::vector<std::string>& args)
{
	WriteArgs a;
	// Counts TEXT, "-" and --input together, so that none and more than one can be told apart
	// after the loop.
	int textSources = 0;
	std::string eccValue;
	for (const auto& [isOption, name, value] :
		 ParseArguments(args, {"--format", "--ecc", "--margin", "--size", "--scale", "--encoding", "--out", "-o",
							   "--input", "--type", "--shape"})) {
		if (!isOption) {
			if (value == "-")
				a.fromStdin = true;
			else
				a.text = value;
			++textSources;
		} else if (name == "-h" || name == "--help") {
			a.help = true;
		} else if (name == "--format") {
			a.format = ParseFormat(value);
		} else if (name == "--ecc") {
			// Kept as text until the loop ends, because whether a letter is allowed depends on the
			// format, and --format may come later.
			eccValue = value;
		} else if (name == "--margin") {
			auto n = ParseInt(value, 0, 1000);
			if (!n) throw UsageError("--margin needs a number from 0 to 1000");
			a.margin = *n;
		} else if (name == "--size") {
			a.size = ParseSize(value);
		} else if (name == "--scale") {
			auto n = ParseInt(value, 1, MAX_SCALE);
			if (!n) throw UsageError("--scale needs a number from 1 to " + std::to_string(MAX_SCALE));
			a.scale = *n;
		} else if (name == "--encoding") {
			a.encoding = CharacterSetFromString(value);
			if (*a.encoding == CharacterSet::Unknown) throw UsageError("unknown encoding '" + value + "'");
		} else if (name == "--out" || name == "-o") {
			if (value.empty()) throw UsageError("--out needs a file name or -");
			a.out = value;
		} else if (name == "--type") {
			a.type = FindOutputType(value);
			if (!a.type) throw UsageError("unknown output type '" + value + "' (png, svg, pbm, pgm or txt)");
		} else if (name == "--input") {
			a.inputFile = value;
			++textSources;
		} else if (name == "--shape") {
			a.shape = Choose(SYMBOL_SHAPE_NAMES, value, "shape");
		} else if (name == "--binary") {
			a.binary = true;
		} else if (name == "--invert") {
			a.invert = true;
		} else {
			throw UsageError("unknown option " + name);
		}
	}
	// Help must not require a format or a text, so it leaves before those checks. A bad value met
	// in the loop has already thrown.
	if (a.help) return a;

	if (a.format == BarcodeFormat::None) throw UsageError("missing --format (writable: " + FormatNames() + ")");
	const std::string formatName = ToString(a.format);

	if (!eccValue.empty()) {
		if (auto n = ParseInt(eccValue, 0, 8)) {
			a.ecc = *n;
		} else if (auto level = QRCodeEccLevel(eccValue)) {
			if (a.format != BarcodeFormat::QRCode)
				throw UsageError("--ecc " + eccValue + ": the letters L, M, Q and H are QRCode levels; use 0-8 for " +
								 formatName);
			a.ecc = *level;
		} else {
			throw UsageError("--ecc needs a number from 0 to 8 (QRCode also L, M, Q or H), got '" + eccValue + "'");
		}
	}
	if (a.shape && a.format != BarcodeFormat::DataMatrix)
		throw UsageError("--shape applies to DataMatrix only, not " + formatName);
	if (a.size && a.scale) throw UsageError("--size and --scale exclude each other");
	if (a.encoding && IsLinear(a.format))
		throw UsageError("--encoding applies to 2D formats only; " + formatName + " has no character sets");

	if (a.out && !a.type) {
		if (*a.out == "-") throw UsageError("--out - needs --type png, svg, pbm, pgm or txt");
		std::string ext = std::filesystem::path(*a.out).extension().string();
		// The extension includes its dot: "a.svg" gives ".svg" and looks up "svg". A name ending
		// in a bare dot gives "." and is refused, like a name without any extension.
		a.type = ext.size() > 1 ? FindOutputType(ext.substr(1)) : nullptr;
		if (!a.type)
			throw UsageError("unknown output format '" + (ext.empty() ? *a.out : ext) +
							 "' (use .png, .svg, .pbm, .pgm or .txt, or --type)");
	}
	if (a.type && !a.out) throw UsageError("--type needs --out FILE or --out -");

	if (textSources == 0) throw UsageError("no text given (pass TEXT, --input FILE or - for standard input)");
	if (textSources > 1) throw UsageError("more than one text given (pass one of TEXT, --input FILE or -)");
	if (a.binary) {
		if (a.text) throw UsageError("--binary needs --input FILE or - (standard input)");
		if (IsLinear(a.format))
			throw UsageError("--binary: " + formatName + " cannot carry arbitrary bytes (use one of " +
							 FormatNames(true) + ")");
		if (a.encoding) throw UsageError("--binary writes the bytes unchanged and takes no --encoding");
	}

	if (a.inputFile) {
		std::ifstream in(*a.inputFile, std::ios::binary);
		if (!in) throw UsageError("cannot read '" + *a.inputFile + "': " + std::strerror(errno));
		a.text = ReadAll(in);
		if (in.bad()) throw UsageError("cannot read '" + *a.inputFile + "'");
	} else if (a.fromStdin) {
		a.text = ReadAll(std::cin);
	}
	// Exactly one source was given, so the text is set here. The check covers all three sources;
	// --binary skips it because its bytes need not be text.
	if (!a.binary && !IsValidUtf8(*a.text))
		throw UsageError(std::string(a.inputFile ? "the file '" + *a.inputFile + "' is" : "the text is") +
						 " not valid UTF-8" + (IsLinear(a.format) ? "" : " (use --binary to write bytes unchanged)"));
	return a;
}

// ---- encoding ----

// What a QR Code symbol of version 40 holds at each level, for "data too big" messages.
struct QRCapacity {
	char level;
	int bytes, alphanumeric, digits;
};
constexpr QRCapacity QR_CAPACITY[] = {
	{'L', 2953, 4296, 7089}, {'M', 2331, 3391, 5596}, {'Q', 1663, 2420, 3993}, {'H', 1273, 1852, 3057}};

std::string EncodeFailure(const WriteArgs& a, const std::string& reason, const std::string& text)
{
	const std::string formatName = ToString(a.format);
	if (a.format == BarcodeFormat::QRCode && reason.rfind("Data too big", 0) == 0) {
		// Maps the numeric level to a row of QR_CAPACITY: 1 and 2 give 0 (L), 3 and 4 give 1 (M),
		// 5 and 6 give 2 (Q), 7 and 8 give 3 (H). Level 0 gives -1 / 2, which truncates to 0.
		// Without --ecc the L row is quoted.
		const auto& c = QR_CAPACITY[a.ecc >= 0 ? (a.ecc - 1) / 2 : 0];
		return "data too big for QRCode: " + std::to_string(text.size()) + " bytes given, a symbol holds at most " +
			   std::to_string(c.bytes) + " bytes, " + std::to_string(c.alphanumeric) + " alphanumeric characters or " +
			   std::to_string(c.digits) + " digits at error-correction level " + c.level;
	}
	std::string res = "cannot encode the text as " + formatName + ": " + reason;
	if (reason == "Unexpected charcode" && a.encoding)
		res += " (the text holds a character that " + ToString(*a.encoding) + " cannot represent)";
	return res;
}

// Builds settings and content once, then encodes them at any requested size. MakeMatrix uses this
// to encode first for measuring and again for the final dimensions. The text must be set before
// construction, since both branches dereference it.
class Encoder {
public:
	explicit Encoder(const WriteArgs& a)
		: _args(a)
		, _settings{a.format, a.ecc, a.margin, a.shape}
		, _content(a.binary ? BytesContent(*a.text)
							: TextContent(a.format, *a.text, a.encoding.value_or(CharacterSet::Unknown)))
	{
	}

	BitMatrix operator()(int width, int height) const
	{
		try {
			return WriteSymbol(_settings, _content, width, height);
		} catch (const std::exception& e) {
			// Rewords the writer's exception through EncodeFailure, which recognises two reasons
			// by their message text; a changed message there falls back to the general wording.
			throw UsageError(EncodeFailure(_args, e.what(), *_args.text));
		}
	}

private:
	// A reference, not a copy, so the WriteArgs must outlive the encoder. RunWrite declares them
	// in that order.
	const WriteArgs& _args;
	WriteSettings _settings;
	WriteContent _content;
};

BitMatrix MakeMatrix(const WriteArgs& a, const Encoder& encode)
{
	const bool linear = IsLinear(a.format);
	BitMatrix modules = encode(0, linear ? 1 : 0); // one pixel per module, with the quiet zone

	if (!a.out) { // terminal: one character per module, bars 4 lines high
		if (linear) return encode(0, 8);
		return modules;
	}

	// 2D symbols are scaled here, quiet zone included: the writers' own scaling keeps the quiet zone in pixels,
	// so a requested size would shrink it to a fraction of its modules.
	if (a.size) {
		auto [w, h] = *a.size;
		// Inflate gets a copy because the error message below still needs the unscaled module
		// counts. Its quiet zone argument is 0 since `modules` already includes the margin. Linear
		// symbols are encoded again so that the bars fill the height.
		BitMatrix m = linear ? encode(w, h) : Inflate(modules.copy(), w, h, 0);
		// A result larger than requested is how a size that is too small shows itself.
		if (m.width() > w || m.height() > h)
			throw UsageError("--size " + std::to_string(w) + "x" + std::to_string(h) + " is too small: this " +
							 ToString(a.format) + " symbol needs at least " + std::to_string(modules.width()) + "x" +
							 std::to_string(modules.height()) + " pixels");
		return m;
	}

	const bool text = std::string(a.type->name) == "txt";
	// An explicit --scale wins, then txt takes 1, then the default for the kind of format. A 2D
	// symbol of 29 modules becomes 116x116 pixels, and a linear one of 100 modules becomes
	// 200x100.
	const int scale = a.scale ? a.scale : text ? 1 : linear ? DEFAULT_SCALE_LINEAR : DEFAULT_SCALE_2D;
	const long long w = static_cast<long long>(modules.width()) * scale;
	// Linear text without --scale is a single row, as further rows would only repeat it.
	const long long h = linear ? (text && !a.scale ? 1 : static_cast<long long>(LINEAR_HEIGHT) * scale)
							   : static_cast<long long>(modules.height()) * scale;
	// Computed in long long so that the check comes before the narrowing to int below.
	if (w > MAX_SIDE || h > MAX_SIDE || w * h > MAX_PIXELS)
		throw UsageError("the image would be " + std::to_string(w) + "x" + std::to_string(h) +
						 " pixels, too large; use a smaller --scale");
	if (!linear) return Inflate(std::move(modules), static_cast<int>(w), static_cast<int>(h), 0);
	return encode(static_cast<int>(w), static_cast<int>(h));
}

} // namespace

int RunWrite(const std::vector<std::string>& args)
{
	try {
		WriteArgs a = ParseWriteArgs(args);
		// Must come before the Encoder, because with --help there may be no text to dereference.
		if (a.help) {
			std::fputs(Usage().c_str(), stdout);
			return EXIT_WRITTEN;
		}

		Encoder encode(a);
		BitMatrix matrix = MakeMatrix(a, encode);

		// Without --out, ParseWriteArgs guarantees that no type is set, so this form is used and
		// is the one that honours --invert. Otherwise rendering finishes before WriteFile opens
		// the path, so a failed encoding does not touch an existing file.
		if (!a.out)
			WriteStdout(ToString(matrix, a.invert));
		else if (*a.out == "-")
			WriteStdout(a.type->render(matrix));
		else
			WriteFile(*a.out, a.type->render(matrix));
		return EXIT_WRITTEN;
	} catch (const std::exception& e) {
		std::fprintf(stderr, "symbra write: %s\n", e.what());
		return EXIT_USAGE;
	}
}

} // namespace Symbra::App
