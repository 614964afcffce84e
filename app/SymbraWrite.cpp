// `symbra write`: encodes a text as a barcode and writes it as an image, an SVG document, plain text or,
// without an output file, compact text on the terminal.

#include "SymbraWrite.h"

#include "BarcodeFormat.h"
#include "BitMatrix.h"
#include "BitMatrixIO.h"
#include "CharacterSet.h"
#include "qrcode/QRWriter.h"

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
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

using namespace Symbra;

namespace {

// Fixed text: the format and extension lists in here do not follow the FORMATS and OUTPUTS tables,
// so a new row there needs an edit here too.
constexpr const char* USAGE = R"(usage: symbra write --format FORMAT [options] TEXT
       symbra write --format FORMAT [options] --input FILE
       symbra write --format FORMAT [options] -          (text from standard input)

Encodes TEXT (UTF-8) as a barcode. Without --out the symbol is printed to the terminal.

options:
  --format FORMAT   symbology to write: QRCode (names ignore case, "-" and "_")
  --ecc N           error-correction strength 0-8 (QRCode: 0-2 L, 3-4 M, 5-6 Q, 7-8 H)
  --margin N        quiet zone in modules (default: the format's own, 4 for QRCode)
  --size WxH        minimum output size in pixels; the symbol is scaled by a whole number
                    (default: one pixel per module)
  --encoding NAME   character set of the encoded bytes, e.g. UTF-8, ISO-8859-1, Shift_JIS
  --out FILE        write FILE; its extension picks the output: .png, .svg, .pbm, .pgm or .txt
  --input FILE      read the text from FILE (used byte for byte, a final line feed included)
  --invert          terminal output: swap dark and light (for light-on-dark terminals)
  -h, --help        show this help
)";

/// A usage or output problem, reported as one line.
struct CliError : std::runtime_error {
	using std::runtime_error::runtime_error;
};

// What a format writer may be told beyond the text. Unset values have to stay distinguishable from
// real requests: a margin of 0 asks for no quiet zone, hence the optional, and 0 is a valid `ecc`,
// hence -1.
struct WriteSettings {
	int ecc = -1;              // 0..8, -1: the format's default
	std::optional<int> margin; // modules; not set: the format's default
	int width = 0;
	int height = 0;
	CharacterSet encoding = CharacterSet::Unknown;
};

// ---- formats ----
// Each entry turns UTF-8 text into the final, scaled matrix. New writers join by adding a row.

BitMatrix WriteQRCode(const std::string& text, const WriteSettings& s)
{
	// The setters are called just for values the user gave, so the writer's own defaults hold
	// otherwise.
	QRCode::Writer writer;
	if (s.encoding != CharacterSet::Unknown) writer.setEncoding(s.encoding);
	// Folds nine strengths into four levels: 3 and 4 give 1, 5 and 6 give 2, 7 and 8 give 3. For 0
	// the division -1 / 2 truncates toward zero, so 0 joins 1 and 2 at level 0. The cast relies on
	// the enumerators being numbered in rising strength.
	if (s.ecc >= 0 && s.ecc <= 8) writer.setLevel(static_cast<QRCode::ErrorCorrectionLevel>((s.ecc - 1) / 2));
	if (s.margin) writer.setQuietZone(*s.margin); // a negative margin is the writer's to reject
	return writer.encode(text, s.width, s.height);
}

struct FormatEntry {
	BarcodeFormat format;
	BitMatrix (*write)(const std::string& text, const WriteSettings& settings);
};

constexpr FormatEntry FORMATS[] = {
	{BarcodeFormat::QRCode, WriteQRCode},
};

// Builds the list of writable formats for error messages from the table, so those messages follow
// a new row by themselves.
std::string FormatNames()
{
	std::string res;
	for (const auto& f : FORMATS) res += (res.empty() ? "" : ", ") + ToString(f.format);
	return res;
}

// Tells a name that is no format at all from a known format that has no row in FORMATS, each with
// its own message. The returned reference points into the static table, so callers may keep its
// address.
const FormatEntry& FindFormat(const std::string& name)
{
	BarcodeFormat format = BarcodeFormatFromString(name);
	if (format == BarcodeFormat::None)
		throw CliError("unknown format '" + name + "' (supported: " + FormatNames() + ")");
	for (const auto& f : FORMATS)
		if (f.format == format) return f;
	throw CliError("format " + ToString(format) + " cannot be written (supported: " + FormatNames() + ")");
}

// ---- output ----

void WriteFile(const std::string& path, std::string_view content)
{
	// Binary mode writes the bytes unchanged on every platform. Opening also creates or empties
	// the file, which SaveGreymap relies on when it passes no content.
	std::FILE* f = std::fopen(path.c_str(), "wb");
	if (!f) throw CliError("cannot write '" + path + "': " + std::strerror(errno));
	// Empty content skips fwrite, since a default string_view has a null data pointer.
	bool ok = content.empty() || std::fwrite(content.data(), 1, content.size(), f) == content.size();
	// fclose stands first so that it runs even after a failed write. Its result counts because
	// buffered bytes may reach the disk only now, and a full disk can show up here.
	ok = (std::fclose(f) == 0) && ok;
	if (!ok) throw CliError("cannot write '" + path + "': " + std::strerror(errno));
}

// libpng's own handlers would print to standard error; the caller reports the failure in one line instead.
void PngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void PngWarning(png_structp, png_const_charp) {}

// libpng reports errors by longjmp back to the setjmp here; nothing in this function outlives that jump.
bool EncodePng(png_structp png, png_infop info, std::FILE* f, int width, int height, png_bytep* rows)
{
	// setjmp returns 0 when first called and 1 when PngError jumps back, so a libpng failure in
	// the calls below ends as `false`. It has to come before them, or the jump would have no valid
	// target.
	if (setjmp(png_jmpbuf(png))) return false;
	png_init_io(png, f);
	// Eight-bit grey without interlacing matches the buffer SavePng builds: one byte per pixel,
	// row after row.
	png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
				 PNG_FILTER_TYPE_DEFAULT);
	png_write_info(png, info);
	png_write_image(png, rows);
	png_write_end(png, nullptr);
	return true;
}

// Expands the matrix to grey bytes and lets EncodePng write them. The vectors and the file handle
// live here, outside the function that longjmp leaves, so their cleanup runs normally after an
// error.
void SavePng(const BitMatrix& matrix, const std::string& path)
{
	// Widened before multiplying: 50000 by 50000 pixels is 2500000000, too many for a 32-bit int.
	std::vector<png_byte> pixels(static_cast<size_t>(matrix.width()) * matrix.height());
	for (int y = 0; y < matrix.height(); ++y)
		for (int x = 0; x < matrix.width(); ++x)
			pixels[static_cast<size_t>(y) * matrix.width() + x] = matrix.get(x, y) ? 0 : 255;
	// libpng takes one pointer per row. These point into `pixels`, which must not be resized until
	// encoding is over.
	std::vector<png_bytep> rows(matrix.height());
	for (int y = 0; y < matrix.height(); ++y) rows[y] = pixels.data() + static_cast<size_t>(y) * matrix.width();

	std::FILE* f = std::fopen(path.c_str(), "wb");
	if (!f) throw CliError("cannot write '" + path + "': " + std::strerror(errno));

	png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
	png_infop info = png ? png_create_info_struct(png) : nullptr;
	// Short-circuits when libpng could not allocate a structure, so EncodePng gets two valid
	// pointers.
	bool ok = png && info && EncodePng(png, info, f, matrix.width(), matrix.height(), rows.data());
	// Runs on success and failure alike; a structure that was not created is passed as a null
	// pointer.
	png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
	ok = (std::fclose(f) == 0) && ok;
	if (!ok) throw CliError("cannot write '" + path + "': PNG encoding failed");
}

void SaveGreymap(const BitMatrix& matrix, const std::string& path)
{
	// Find out about unwritable paths first: the greymap writer itself reports nothing.
	WriteFile(path, {});
	SaveAsPBM(matrix, path, 0);
	std::error_code ec;
	// The expected size is the digits of both dimensions, nine further header bytes and one byte
	// per pixel. A 29 by 29 matrix gives 2 + 2 + 9 + 841 = 854. A change to the header the greymap
	// writer emits would make this check fail.
	auto expected = std::to_string(matrix.width()).size() + std::to_string(matrix.height()).size() + 9 +
					static_cast<uintmax_t>(matrix.width()) * matrix.height();
	// A short file, as after a full disk, differs in size. If the size cannot be read, `ec` is set
	// and the save counts as failed too.
	if (std::filesystem::file_size(path, ec) != expected || ec) throw CliError("cannot write '" + path + "'");
}

void SaveSvg(const BitMatrix& matrix, const std::string& path) { WriteFile(path, ToSVG(matrix)); }

void SaveText(const BitMatrix& matrix, const std::string& path) { WriteFile(path, ToString(matrix)); }

// Pairs a file extension with the function that saves a matrix under it. Extensions are stored in
// lower case with their dot, as FindOutput compares them.
struct OutputEntry {
	const char* extension;
	void (*save)(const BitMatrix& matrix, const std::string& path);
};

constexpr OutputEntry OUTPUTS[] = {
	{".png", SavePng}, {".svg", SaveSvg}, {".pbm", SaveGreymap}, {".pgm", SaveGreymap}, {".txt", SaveText},
};

// Picks the saver by extension, ignoring case: "code.PNG" becomes ".png". A path without an
// extension is refused, and so is a bare ".png", which the filesystem library treats as a name
// without one; the message then shows the whole path.
const OutputEntry& FindOutput(const std::string& path)
{
	std::string ext = std::filesystem::path(path).extension().string();
	// The unsigned char parameter matters: tolower is undefined for negative values, which a plain
	// char can hold.
	std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
	for (const auto& o : OUTPUTS)
		if (ext == o.extension) return o;
	throw CliError("unknown output format '" + (ext.empty() ? path : ext) + "' (use .png, .svg, .pbm, .pgm or .txt)");
}

// ---- arguments ----

int ParseInt(const std::string& option, const std::string& value)
{
	// stoi stops at the first character that is not part of the number and stores the count it
	// used. "12px" uses 2 of 4 characters and is rejected below; text without a number, or one too
	// large for int, throws and ends in the same message. A minus sign is accepted, so ranges are
	// checked elsewhere.
	size_t used = 0;
	int res = 0;
	try {
		res = std::stoi(value, &used);
	} catch (const std::exception&) {
		used = 0;
	}
	if (used == 0 || used != value.size()) throw CliError("invalid number '" + value + "' for " + option);
	return res;
}

// Reads through the stream buffer, so white space and line feeds are kept.
std::string ReadAll(std::istream& in) { return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()}; }

// The parsed command line. When ParseArguments returns with `help` unset, `format` is not null and
// `text` holds a value, and RunWrite dereferences both on that basis. Without `outFile` the symbol
// goes to standard output, where alone `invert` has an effect.
struct Arguments {
	const FormatEntry* format = nullptr;
	WriteSettings settings;
	std::optional<std::string> outFile;
	std::optional<std::string> text;
	bool invert = false;
	bool help = false;
};

Arguments ParseArguments(int argc, char** argv)
{
	Arguments args;
	std::optional<std::string> inputFile;
	bool fromStdin = false;
	// Counts the texts named on the command line, whatever their kind, so that exactly one can be
	// demanded after the loop.
	int textSources = 0;

	// Starts at 1 because argv[0] is not an argument.
	for (int i = 1; i < argc; ++i) {
		std::string arg = argv[i];
		std::string value;
		bool hasInlineValue = false;
		if (arg.rfind("--", 0) == 0 && arg.find('=') != std::string::npos) {
			value = arg.substr(arg.find('=') + 1);
			arg = arg.substr(0, arg.find('='));
			hasInlineValue = true;
		}
		// Yields the part after '=' or else consumes the next argument by advancing the loop's
		// `i`. It must be called once per option, since a second call could swallow another
		// argument.
		auto takeValue = [&]() -> std::string {
			if (hasInlineValue) return value;
			if (i + 1 >= argc) throw CliError("missing value for " + arg);
			return argv[++i];
		};

		if (arg == "-h" || arg == "--help") {
			args.help = true;
		} else if (arg == "--format") {
			args.format = &FindFormat(takeValue());
		} else if (arg == "--ecc") {
			int ecc = ParseInt(arg, takeValue());
			if (ecc < 0 || ecc > 8) throw CliError("--ecc must be between 0 and 8");
			args.settings.ecc = ecc;
		} else if (arg == "--margin") {
			args.settings.margin = ParseInt(arg, takeValue());
		} else if (arg == "--size") {
			std::string size = takeValue();
			auto x = size.find_first_of("xX");
			// "200" sets both sides to 200, while "200x100" sets width 200 and height 100. "200x"
			// leaves an empty height, which ParseInt rejects.
			if (x == std::string::npos) {
				args.settings.width = args.settings.height = ParseInt(arg, size);
			} else {
				args.settings.width = ParseInt(arg, size.substr(0, x));
				args.settings.height = ParseInt(arg, size.substr(x + 1));
			}
		} else if (arg == "--encoding") {
			std::string name = takeValue();
			args.settings.encoding = CharacterSetFromString(name);
			// Unknown also means that no encoding was chosen, so letting a misspelt name through
			// would silently select the default.
			if (args.settings.encoding == CharacterSet::Unknown) throw CliError("unknown encoding '" + name + "'");
		} else if (arg == "--out" || arg == "-o") {
			args.outFile = takeValue();
			FindOutput(*args.outFile); // reject an unknown extension before encoding anything
		} else if (arg == "--input") {
			inputFile = takeValue();
			++textSources;
		} else if (arg == "--invert") {
			args.invert = true;
		} else if (arg == "-") {
			fromStdin = true;
			++textSources;
		} else if (arg == "--") {
			// Everything after "--" is text, even with a leading '-'. Each argument counts as a
			// source, so "-- a b" is refused below instead of keeping just "b".
			for (++i; i < argc; ++i, ++textSources) args.text = argv[i];
		} else if (arg.size() > 1 && arg[0] == '-') {
			throw CliError("unknown option " + arg);
		} else {
			args.text = arg;
			++textSources;
		}
	}

	// Help returns before the checks for required arguments, so "--help" works alone. `format` and
	// `text` may be unset in that case.
	if (args.help) return args;
	if (!args.format) throw CliError("missing --format (supported: " + FormatNames() + ")");
	if (textSources == 0) throw CliError("no text given (pass TEXT, --input FILE or - for standard input)");
	if (textSources > 1) throw CliError("more than one text given (pass one of TEXT, --input FILE or -)");

	// Input is read only now, once the whole command line has been accepted, so a usage error
	// never waits on standard input.
	if (inputFile) {
		std::ifstream in(*inputFile, std::ios::binary);
		if (!in) throw CliError("cannot read '" + *inputFile + "': " + std::strerror(errno));
		args.text = ReadAll(in);
		if (in.bad()) throw CliError("cannot read '" + *inputFile + "'");
	} else if (fromStdin) {
		args.text = ReadAll(std::cin);
	}
	return args;
}

} // namespace

// Parses, encodes, then saves or prints. Each stage reports failure by exception, and the outer
// handler turns it into one line on standard error and status 2.
int RunWrite(int argc, char** argv)
{
	try {
		Arguments args = ParseArguments(argc, argv);
		if (args.help) {
			std::fputs(USAGE, stdout);
			return 0;
		}

		BitMatrix matrix;
		try {
			matrix = args.format->write(*args.text, args.settings);
		} catch (const std::exception& e) {
			// Wraps the writer's message with the format name. The hint about characters depends
			// on an exact match with the library's wording; if that changes, the plain message
			// remains.
			std::string reason = e.what();
			if (reason == "Unexpected charcode")
				reason += " (the text is not valid UTF-8 or holds a character that " +
						  (args.settings.encoding == CharacterSet::Unknown ? std::string("ISO-8859-1")
																		   : ToString(args.settings.encoding)) +
						  " cannot represent)";
			throw CliError("cannot encode the text as " + ToString(args.format->format) + ": " + reason);
		}

		if (args.outFile)
			FindOutput(*args.outFile).save(matrix, *args.outFile);
		else
			std::fputs(ToString(matrix, args.invert).c_str(), stdout);
		return 0;
	} catch (const std::exception& e) {
		std::fprintf(stderr, "symbra write: %s\n", e.what());
		return 2;
	}
}
