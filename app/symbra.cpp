// symbra: command-line front end of the Symbra barcode library.
//
//   symbra read [options] IMAGE...    find and decode the symbols in images
//   symbra write [options] ...         encode a text as a symbol (see symbra write --help)
//   symbra --version | --help
//
// Exit status of `read`: 0 when every image yielded at least one symbol, 1 when some image yielded
// none, 2 for usage errors and for files that cannot be read or decoded as images.

#include "Symbra.h"
#include "ImageLoader.h"
#include "SymbraWrite.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cinttypes>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <unistd.h>

using namespace Symbra;

namespace {

// Dispatches the `symbra` commands and implements `read`. ParseReadArgs fills a ReadSettings that
// the worker threads share without changing it; each worker takes the next file, and ReadFile
// turns it into a FileOutcome holding finished text for both output streams. RunRead's own thread
// waits for the outcomes in file order, prints them and derives the exit status. Arguments for
// `write` are passed on to RunWrite.
constexpr int EXIT_FOUND = 0;
constexpr int EXIT_NOT_FOUND = 1;
constexpr int EXIT_USAGE = 2;

// ---------------------------------------------------------------- output helpers

void AppendUtf8(std::string& out, uint32_t cp)
{
	// Each range adds one continuation byte carrying 6 bits. U+FFFD takes the third branch and
	// becomes EF BF BD. The value is not checked, so callers must pass a code point up to
	// U+10FFFF.
	if (cp < 0x80) {
		out += char(cp);
	} else if (cp < 0x800) {
		out += char(0xC0 | (cp >> 6));
		out += char(0x80 | (cp & 0x3F));
	} else if (cp < 0x10000) {
		out += char(0xE0 | (cp >> 12));
		out += char(0x80 | ((cp >> 6) & 0x3F));
		out += char(0x80 | (cp & 0x3F));
	} else {
		out += char(0xF0 | (cp >> 18));
		out += char(0x80 | ((cp >> 12) & 0x3F));
		out += char(0x80 | ((cp >> 6) & 0x3F));
		out += char(0x80 | (cp & 0x3F));
	}
}

// Length of the well-formed UTF-8 sequence at s[i], or 0 when the bytes there are not one.
size_t Utf8SequenceLength(std::string_view s, size_t i)
{
	// Reads without a bounds check, so i must be inside s. Later bytes are first tested by `cont`,
	// which does check, so a sequence cut off at the end yields 0.
	auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
	auto cont = [&](size_t k) { return k < s.size() && (b(k) & 0xC0) == 0x80; };
	unsigned char c = b(i);
	if (c < 0x80) return 1;
	// Starts at C2 because C0 and C1 could only begin overlong forms of ASCII. Stray continuation
	// bytes (80 to BF) match no branch and end at the final return 0.
	if (c >= 0xC2 && c <= 0xDF) return cont(i + 1) ? 2 : 0;
	if (c >= 0xE0 && c <= 0xEF) {
		if (!cont(i + 1) || !cont(i + 2)) return 0;
		if ((c == 0xE0 && b(i + 1) < 0xA0) || (c == 0xED && b(i + 1) > 0x9F)) // overlong, surrogates
			return 0;
		return 3;
	}
	if (c >= 0xF0 && c <= 0xF4) {
		if (!cont(i + 1) || !cont(i + 2) || !cont(i + 3)) return 0;
		// F0 followed by less than 90 would be an overlong form, and F4 followed by more than 8F
		// would lie beyond U+10FFFF.
		if ((c == 0xF0 && b(i + 1) < 0x90) || (c == 0xF4 && b(i + 1) > 0x8F)) return 0;
		return 4;
	}
	return 0;
}

// A JSON string literal of `s`. Control characters are escaped, bytes that are not valid UTF-8 become
// U+FFFD so that the output is always valid JSON.
std::string JsonString(std::string_view s)
{
	std::string out = "\"";
	out.reserve(s.size() + 2);
	for (size_t i = 0; i < s.size();) {
		unsigned char c = s[i];
		size_t len = Utf8SequenceLength(s, i);
		if (len == 0) {
			AppendUtf8(out, 0xFFFD);
			// Skips only the one bad byte, so decoding resumes at the next: C3 followed by "("
			// gives U+FFFD and then "(".
			++i;
			continue;
		}
		if (len > 1) {
			out.append(s.substr(i, len));
			i += len;
			continue;
		}
		switch (c) {
		case '"':
			out += "\\\"";
			break;
		case '\\':
			out += "\\\\";
			break;
		case '\b':
			out += "\\b";
			break;
		case '\f':
			out += "\\f";
			break;
		case '\n':
			out += "\\n";
			break;
		case '\r':
			out += "\\r";
			break;
		case '\t':
			out += "\\t";
			break;
		default:
			if (c < 0x20 || c == 0x7F) {
				// The escape is 6 characters plus the terminating zero, which fits in 8.
				char buf[8];
				std::snprintf(buf, sizeof(buf), "\\u%04x", c);
				out += buf;
			} else {
				out += char(c);
			}
		}
		++i;
	}
	return out + "\"";
}

// Two lower-case digits per byte, high half first: 0x4A becomes "4a".
std::string HexBytes(const std::vector<uint8_t>& bytes)
{
	static const char DIGITS[] = "0123456789abcdef";
	std::string out;
	out.reserve(bytes.size() * 2);
	for (uint8_t b : bytes) {
		out += DIGITS[b >> 4];
		out += DIGITS[b & 0xF];
	}
	return out;
}

// ---------------------------------------------------------------- read

struct ReadSettings {
	ReaderOptions options;
	bool json = false;
	int threads = 1;
	std::vector<std::string> files;
};

// Workers only fill this in and do not print, so output of parallel files cannot mix.
struct FileOutcome {
	std::string out;     // what goes to standard output for this file
	std::string err;     // what goes to standard error
	bool failed = false; // not an image, unreadable, or rejected by the reader
	bool found = false;  // at least one symbol
};

const char* READ_USAGE = R"(usage: symbra read [options] IMAGE...

Reads PNG, JPEG and PGM/PPM/PBM images and prints the symbols found, one line per symbol:
  FILE: FORMAT: TEXT

options:
  --formats LIST        formats to look for, e.g. "Code128,QRCode" or "Linear-Codes" (default: all)
  --pure                the image holds exactly one upright symbol with a quiet zone
  --fast                spend less effort (faster, may miss hard symbols)
  --no-rotate           do not look for linear symbols turned by a quarter turn
  --no-invert           do not look for light-on-dark symbols
  --no-downscale        do not read reduced copies of large images
  --binarizer KIND      hybrid (default), histogram, threshold or zero
  --text-mode MODE      hri (default), decoded, eci, hex or escaped
  --charset NAME        character set of bytes without ECI, e.g. ISO-8859-1, SJIS, UTF-8
  --max N               stop after N symbols per image (0: no limit; default 255)
  --keep-invalid        also report symbols that failed to decode, with their error
  --lines N             rows a linear symbol must be read on (1-255, default 2)
  --threads N           read N files in parallel (default 1)
  --json                print one JSON object per image
  -h, --help            show this help

exit status: 0 every image yielded a symbol, 1 some image yielded none, 2 usage or file error
)";

// Accepts plain digits only, without sign or blanks. At most 9 digits are allowed, so the sum
// stays at or below 999,999,999 and cannot overflow an int. `value` is left untouched on failure.
bool ParseInt(std::string_view text, int min, int max, int& value)
{
	if (text.empty() || text.size() > 9) return false;
	int v = 0;
	for (char c : text) {
		if (c < '0' || c > '9') return false;
		v = v * 10 + (c - '0');
	}
	if (v < min || v > max) return false;
	value = v;
	return true;
}

// Parses the options of `read`. Returns an exit code to stop with (help or usage error), or nothing.
std::optional<int> ParseReadArgs(int argc, char** argv, ReadSettings& s)
{
	// Prints the message and yields the exit code, so that each failing branch can report and
	// return in one statement.
	auto usageError = [](const std::string& msg) {
		std::fprintf(stderr, "symbra read: %s\n(see 'symbra read --help')\n", msg.c_str());
		return EXIT_USAGE;
	};
	bool onlyFiles = false;
	for (int i = 0; i < argc; ++i) {
		std::string_view arg = argv[i];
		// A lone "-" and an empty argument count as file names, as does everything after "--", so
		// files whose names start with a dash can be given.
		if (onlyFiles || arg.empty() || arg[0] != '-' || arg == "-") {
			s.files.emplace_back(arg);
			continue;
		}
		if (arg == "--") {
			onlyFiles = true;
			continue;
		}
		// Options may be given as --name VALUE or --name=VALUE.
		std::string name(arg), value;
		bool hasInlineValue = false;
		// Splits at the first '=', so the value itself may contain more of them.
		if (auto eq = name.find('='); eq != std::string::npos) {
			value = name.substr(eq + 1);
			name.resize(eq);
			hasInlineValue = true;
		}
		// An option that takes a value must be listed here as well as in the chain below;
		// otherwise its value would be refused or taken for a file name.
		static const char* const WITH_VALUE[] = {"--formats", "--binarizer", "--text-mode", "--charset",
												 "--max",     "--lines",     "--threads"};
		bool needsValue = std::find_if(std::begin(WITH_VALUE), std::end(WITH_VALUE),
									   [&](const char* n) { return name == n; }) != std::end(WITH_VALUE);
		if (needsValue && !hasInlineValue) {
			if (i + 1 >= argc) return usageError("option " + name + " needs a value");
			// Consumes the next argument whatever it looks like, even one that starts with a dash.
			value = argv[++i];
		} else if (!needsValue && hasInlineValue) {
			return usageError("option " + name + " takes no value");
		}

		auto& o = s.options;
		int n = 0;
		if (name == "-h" || name == "--help") {
			std::fputs(READ_USAGE, stdout);
			// Stops at once, so arguments after --help are not examined.
			return EXIT_FOUND;
		} else if (name == "--formats") {
			// The exception for a bad list is caught here and becomes an ordinary usage error with
			// its own message.
			try {
				o.setEnabledFormats(BarcodeFormatsFromString(value));
			} catch (const std::exception& e) {
				return usageError(e.what());
			}
		} else if (name == "--pure") {
			o.setPureSymbol(true);
		} else if (name == "--fast") {
			o.setSearchHard(false);
		} else if (name == "--no-rotate") {
			o.setScanRotated(false);
		} else if (name == "--no-invert") {
			o.setScanInverted(false);
		} else if (name == "--no-downscale") {
			o.setUseDownscale(false);
		} else if (name == "--keep-invalid") {
			o.setKeepInvalid(true);
		} else if (name == "--json") {
			s.json = true;
		} else if (name == "--binarizer") {
			if (value == "hybrid")
				o.setBinarizerKind(Binarizer::Hybrid);
			else if (value == "histogram")
				o.setBinarizerKind(Binarizer::Histogram);
			else if (value == "threshold")
				o.setBinarizerKind(Binarizer::Threshold127);
			else if (value == "zero")
				o.setBinarizerKind(Binarizer::ZeroIsBlack);
			else
				return usageError("unknown binarizer '" + value + "' (hybrid, histogram, threshold, zero)");
		} else if (name == "--text-mode") {
			if (value == "decoded")
				o.setDefaultTextMode(TextMode::Decoded);
			else if (value == "eci")
				o.setDefaultTextMode(TextMode::WithEci);
			else if (value == "hri")
				o.setDefaultTextMode(TextMode::HumanReadable);
			else if (value == "hex")
				o.setDefaultTextMode(TextMode::HexBytes);
			else if (value == "escaped")
				o.setDefaultTextMode(TextMode::EscapedControls);
			else
				return usageError("unknown text mode '" + value + "' (decoded, eci, hri, hex, escaped)");
		} else if (name == "--charset") {
			CharacterSet cs = CharacterSetFromString(value);
			if (cs == CharacterSet::Unknown) return usageError("unknown character set '" + value + "'");
			o.setFallbackCharset(cs);
		} else if (name == "--max") {
			if (!ParseInt(value, 0, 255, n)) return usageError("--max needs a number from 0 to 255");
			o.setMaxSymbols(n);
		} else if (name == "--lines") {
			if (!ParseInt(value, 1, 255, n)) return usageError("--lines needs a number from 1 to 255");
			o.setRequiredLineCount(n);
		} else if (name == "--threads") {
			if (!ParseInt(value, 1, 256, n)) return usageError("--threads needs a number from 1 to 256");
			s.threads = n;
		} else {
			return usageError("unknown option " + name);
		}
	}
	// RunRead relies on this: from here on there is at least one file.
	if (s.files.empty()) return usageError("no image given");
	return std::nullopt;
}

// Builds one object by hand. Strings go through JsonString, which adds the quotes; numbers and
// booleans are appended bare. The bytes are given in hex because they need not form valid text.
std::string ResultJson(const Result& r)
{
	std::string j = "{\"format\": " + JsonString(ToString(r.format()));
	j += ", \"text\": " + JsonString(r.text());
	j += ", \"bytes\": " + JsonString(HexBytes(r.bytes()));
	j += ", \"position\": [";
	const auto& p = r.position();
	// Writes the four corners as pairs, e.g. "[1, 2], [5, 2]", inside the bracket opened above and
	// closed below.
	for (int i = 0; i < 4; ++i) j += (i ? ", [" : "[") + std::to_string(p[i].x) + ", " + std::to_string(p[i].y) + "]";
	j += "], \"orientation\": " + std::to_string(r.orientation());
	j += ", \"symbologyIdentifier\": " + JsonString(r.symbologyIdentifier());
	j += ", \"ecLevel\": " + JsonString(r.ecLevel());
	j += ", \"version\": " + JsonString(r.version());
	j += std::string(", \"mirrored\": ") + (r.isMirrored() ? "true" : "false");
	j += std::string(", \"inverted\": ") + (r.isInverted() ? "true" : "false");
	j += ", \"sequence\": {\"index\": " + std::to_string(r.sequenceIndex()) +
		 ", \"size\": " + std::to_string(r.sequenceSize()) + ", \"id\": " + JsonString(r.sequenceId()) + "}";
	j += ", \"error\": " + (r.error() ? JsonString(ToString(r.error())) : std::string("null"));
	return j + "}";
}

FileOutcome ReadFile(const std::string& file, const ReadSettings& s)
{
	FileOutcome o;
	// Doubles as the failure flag: any text in it, from the loader or from an exception, marks the
	// file as failed below.
	std::string reason;
	double ms = 0;
	std::vector<Result> results;

	Support::LoadedImage img;
	if (Support::LoadImage(file, img, reason)) {
		try {
			// The view is built on the pixel buffer of `img`, which therefore has to outlive the
			// reading.
			ImageView view(img.pixels.data(), img.width, img.height,
						   img.channels == 1 ? ImageFormat::Lum : ImageFormat::RGB);
			auto start = std::chrono::steady_clock::now();
			results = ReadBarcodes(view, s.options);
			// Covers the reading only, not the loading. When either fails, ms stays 0 and the JSON
			// shows 0.000.
			ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
			// In pure mode the reader always returns one result, also when it found nothing.
			std::erase_if(results, [](const Result& r) { return r.format() == BarcodeFormat::None; });
		} catch (const std::exception& e) {
			reason = e.what();
		}
	}
	if (!reason.empty()) {
		o.failed = true;
		o.err = "symbra: " + file + ": " + reason + "\n";
	}
	o.found = !results.empty();

	// JSON mode emits an object for failed files too, with an added "error" member. A file without
	// symbols shows an empty "results" list there instead of the message used in text mode.
	if (s.json) {
		char msbuf[32];
		std::snprintf(msbuf, sizeof(msbuf), "%.3f", ms);
		o.out = "{\"file\": " + JsonString(file) + ", \"ms\": " + msbuf + ", \"results\": [";
		for (size_t i = 0; i < results.size(); ++i) o.out += (i ? ", " : "") + ResultJson(results[i]);
		o.out += "]";
		if (o.failed) o.out += ", \"error\": " + JsonString(reason);
		o.out += "}\n";
	} else {
		for (const auto& r : results) {
			o.out += file + ": " + ToString(r.format()) + ": " + r.text();
			if (r.error()) o.out += " [" + ToString(r.error()) + "]";
			o.out += "\n";
		}
		if (!o.failed && !o.found) o.err = "symbra: " + file + ": no symbol found\n";
	}
	return o;
}

int RunRead(int argc, char** argv)
{
	ReadSettings s;
	if (auto code = ParseReadArgs(argc, argv, s)) return *code;

	const size_t count = s.files.size();
	std::vector<FileOutcome> outcomes(count);
	// Guarded by the mutex together with `outcomes`. The lock matters even for different indexes,
	// because std::vector<bool> packs several flags into one byte.
	std::vector<bool> done(count, false);
	std::mutex mutex;
	std::condition_variable cv;
	std::atomic<size_t> nextFile{0};
	// The progress line is drawn only for several files and when standard error is a terminal, so
	// redirected logs stay free of control sequences.
	const bool progress = count > 1 && isatty(STDERR_FILENO);

	auto worker = [&] {
		// The atomic increment gives each index to exactly one worker. A worker ends when its
		// number reaches count, so nextFile may finish above it.
		for (size_t i; (i = nextFile++) < count;) {
			// Runs outside the lock; holding it here would make the files read one after another.
			FileOutcome o = ReadFile(s.files[i], s);
			std::lock_guard lock(mutex);
			outcomes[i] = std::move(o);
			done[i] = true;
			cv.notify_all();
		}
	};

	std::vector<std::thread> pool;
	// More threads than files would find nothing to do. With 8 requested and 3 files, 3 are
	// started.
	const int threads = static_cast<int>(std::min<size_t>(s.threads, count));
	for (int t = 0; t < threads; ++t) pool.emplace_back(worker);

	// Print in file order as soon as each file is done, so that the output does not depend on timing.
	int status = EXIT_FOUND;
	for (size_t i = 0; i < count; ++i) {
		FileOutcome o;
		{
			std::unique_lock lock(mutex);
			// The predicate is tested before sleeping, so a file that finished earlier is not
			// missed. With several threads file 3 may be ready first; it then waits in `outcomes`
			// until files 1 and 2 are printed.
			cv.wait(lock, [&] { return done[i]; });
			// Moved out under the lock and printed after its release, so slow output does not hold
			// up the workers.
			o = std::move(outcomes[i]);
		}
		// Returns to the line start and erases the progress text, so that it does not mix with the
		// results.
		if (progress) std::fputs("\r\033[K", stderr);
		std::fputs(o.err.c_str(), stderr);
		std::fputs(o.out.c_str(), stdout);
		std::fflush(stdout);
		if (progress && i + 1 < count) std::fprintf(stderr, "[%zu/%zu] %s", i + 1, count, s.files[i].c_str());
		// The status only gets worse: a failed file sets 2, and a file without symbols raises 0 to
		// 1 but leaves 2 alone. Outcomes of found, failed, none give 2.
		if (o.failed)
			status = EXIT_USAGE;
		else if (!o.found && status == EXIT_FOUND)
			status = EXIT_NOT_FOUND;
	}
	if (progress) std::fputs("\r\033[K", stderr);
	// The workers use this function's locals by reference, so they must end before it returns;
	// destroying a thread that was not joined would also terminate the program.
	for (auto& t : pool) t.join();
	return status;
}

// ---------------------------------------------------------------- main

struct Command {
	const char* name;
	const char* summary;
	int (*run)(int argc, char** argv); // gets the arguments after the command name
};

// `symbra write` takes its own name as argv[0].
int RunWriteCommand(int argc, char** argv) { return RunWrite(argc + 1, argv - 1); }

// Drives both the dispatch in main and the command list in PrintUsage, so a new entry here appears
// in both.
const Command COMMANDS[] = {
	{"read", "find and decode the symbols in images", RunRead},
	{"write", "encode a text as a symbol and save it as an image", RunWriteCommand},
};

// The caller chooses the stream: standard output when help was asked for, standard error after a
// mistake.
void PrintUsage(std::FILE* f)
{
	std::fprintf(f, "usage: symbra COMMAND [options] ...\n\ncommands:\n");
	for (const auto& c : COMMANDS) std::fprintf(f, "  %-8s %s\n", c.name, c.summary);
	std::fprintf(f, "\n  symbra --version   print the version\n  symbra --help      show this help\n"
					"\nRun 'symbra COMMAND --help' for the options of a command.\n");
}

} // namespace

int main(int argc, char** argv)
{
	if (argc < 2) {
		PrintUsage(stderr);
		return EXIT_USAGE;
	}
	std::string_view first = argv[1];
	if (first == "--version" || first == "-V") {
		std::printf("symbra %s\n", Symbra::Version().c_str());
		return 0;
	}
	if (first == "--help" || first == "-h" || first == "help") {
		PrintUsage(stdout);
		return 0;
	}
	// Drops the program and command names. For `symbra write -h` argc is 3, so the command gets a
	// count of 1 and a pointer to "-h"; RunWriteCommand steps back by one to include "write"
	// again.
	for (const auto& c : COMMANDS)
		if (first == c.name) return c.run(argc - 2, argv + 2);
	std::fprintf(stderr, "symbra: unknown command '%s'\n", argv[1]);
	PrintUsage(stderr);
	return EXIT_USAGE;
}
