// `symbra read`: finds and decodes the symbols in image files and prints them as text or JSON.
//
// Exit status: 0 when every image yielded at least one symbol, 1 when some image yielded none, 2 for usage
// errors and for files that cannot be read or decoded as images.

#include "ReadCommand.h"

#include "CommandLine.h"
#include "ImageIO.h"
#include "Symbra.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <exception>
#include <iostream>
#include <iterator>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <unistd.h>

namespace Symbra::App {

namespace {

constexpr int EXIT_FOUND = 0;
constexpr int EXIT_NOT_FOUND = 1;
constexpr int EXIT_USAGE = 2;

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
			out += "\xEF\xBF\xBD"; // U+FFFD REPLACEMENT CHARACTER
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
	long long maxPixels = 0; // 0: no limit beyond the loader's
	std::vector<std::string> files;
	std::vector<uint8_t> stdinData; // the image read from standard input, for the file name "-"
};

struct FileOutcome {
	std::string out;     // what goes to standard output for this file
	std::string err;     // what goes to standard error
	bool failed = false; // not an image, unreadable, or rejected by the reader
	bool found = false;  // at least one symbol
};

// The name of every single format, as --formats takes them.
std::string FormatNameList()
{
	std::string names;
	for (int bit = 0; bit < 32; ++bit)
		if (auto name = ToString(static_cast<BarcodeFormat>(1u << bit)); !name.empty())
			names += (names.empty() ? "" : ", ") + name;
	return names;
}

std::string ReadUsage()
{
	return R"(usage: symbra read [options] IMAGE...

Reads PNG, JPEG and PGM/PPM/PBM images ("-": standard input) and prints the symbols found, one line per symbol:
  FILE: FORMAT: TEXT
Control characters in TEXT are shown as <NAME> (e.g. <LF>) so that each symbol takes one line; --json keeps
the exact text.

options:
  --formats LIST        formats to look for, e.g. "Code128,QRCode", "Code 128, DataBar Limited" or
                        "Linear-Codes" (default: all). Names ignore case, spaces, "-" and "_":
                        )" +
		   FormatNameList() + R"(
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
  --addons POLICY       EAN/UPC add-on digits: skip (default), read when present, require
  --lines N             rows a linear symbol must be read on (1-255, default 2)
  --threads N           read N files in parallel (default 1)
  --max-pixels N        refuse images of more than N pixels (default: the loader's limit of 268435456)
  --json                print one JSON object per image
  -h, --help            show this help

exit status: 0 every image yielded a symbol, 1 some image yielded none, 2 usage or file error
)";
}

// The formats of a --formats list. Pieces are separated by ',' or '|'; a piece is first taken as one name with
// its spaces removed ("DataBar Limited", "Code 128"), else as a list of names separated by spaces.
BarcodeFormats ParseFormatList(const std::string& value)
{
	BarcodeFormats formats;
	size_t start = 0;
	while (start <= value.size()) {
		size_t end = value.find_first_of(",|", start);
		if (end == std::string::npos) end = value.size();
		const std::string piece = value.substr(start, end - start);
		std::string joined;
		std::copy_if(piece.begin(), piece.end(), std::back_inserter(joined), [](char c) { return c != ' '; });
		if (auto single = BarcodeFormatFromString(joined); single != BarcodeFormat::None)
			formats |= single;
		else if (!joined.empty())
			formats |= BarcodeFormatsFromString(piece);
		start = end + 1;
	}
	return formats;
}

constexpr Choice<Binarizer> BINARIZERS[] = {{"hybrid", Binarizer::Hybrid},
											{"histogram", Binarizer::Histogram},
											{"threshold", Binarizer::Threshold127},
											{"zero", Binarizer::ZeroIsBlack}};
constexpr Choice<TextMode> TEXT_MODES[] = {{"decoded", TextMode::Decoded},
										   {"eci", TextMode::WithEci},
										   {"hri", TextMode::HumanReadable},
										   {"hex", TextMode::HexBytes},
										   {"escaped", TextMode::EscapedControls}};
constexpr Choice<AddOnPolicy> ADDON_POLICIES[] = {
	{"skip", AddOnPolicy::Skip}, {"read", AddOnPolicy::Optional}, {"require", AddOnPolicy::Mandatory}};

int ReadUsageError(const std::string& msg)
{
	std::fprintf(stderr, "symbra read: %s\n(see 'symbra read --help')\n", msg.c_str());
	return EXIT_USAGE;
}

// Parses the options of `read`. Returns an exit code to stop with (help or usage error), or nothing.
std::optional<int> ParseReadArgs(const std::vector<std::string>& args, ReadSettings& s)
try {
	const auto usageError = ReadUsageError;
	std::vector<Argument> parsed;
	try {
		parsed = ParseArguments(args, {"--formats", "--binarizer", "--text-mode", "--charset", "--max", "--lines",
									   "--threads", "--addons", "--max-pixels"});
	} catch (const UsageError& e) {
		return usageError(e.what());
	}
	for (const auto& [isOption, name, value] : parsed) {
		if (!isOption) {
			s.files.push_back(value);
			continue;
		}
		auto& o = s.options;
		if (name == "-h" || name == "--help") {
			std::fputs(ReadUsage().c_str(), stdout);
			return EXIT_FOUND;
		} else if (name == "--formats") {
			try {
				o.setEnabledFormats(ParseFormatList(value));
			} catch (const std::exception& e) {
				return usageError(std::string(e.what()) + " (formats: " + FormatNameList() + ")");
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
			o.setBinarizerKind(Choose(BINARIZERS, value, "binarizer"));
		} else if (name == "--text-mode") {
			o.setDefaultTextMode(Choose(TEXT_MODES, value, "text mode"));
		} else if (name == "--max-pixels") {
			auto n = ParseInt(value, 1, 999999999);
			if (!n) return usageError("--max-pixels needs a number from 1 to 999999999");
			s.maxPixels = *n;
		} else if (name == "--addons") {
			o.setAddOnPolicy(Choose(ADDON_POLICIES, value, "add-on policy"));
		} else if (name == "--charset") {
			CharacterSet cs = CharacterSetFromString(value);
			if (cs == CharacterSet::Unknown) return usageError("unknown character set '" + value + "'");
			o.setFallbackCharset(cs);
		} else if (name == "--max") {
			auto n = ParseInt(value, 0, 255);
			if (!n) return usageError("--max needs a number from 0 to 255");
			o.setMaxSymbols(*n);
		} else if (name == "--lines") {
			auto n = ParseInt(value, 1, 255);
			if (!n) return usageError("--lines needs a number from 1 to 255");
			o.setRequiredLineCount(*n);
		} else if (name == "--threads") {
			auto n = ParseInt(value, 1, 256);
			if (!n) return usageError("--threads needs a number from 1 to 256");
			s.threads = *n;
		} else {
			return usageError("unknown option " + name);
		}
	}
	if (s.files.empty()) return usageError("no image given");
	if (std::count(s.files.begin(), s.files.end(), "-") > 1) return usageError("standard input (-) can be read once");
	if (std::find(s.files.begin(), s.files.end(), "-") != s.files.end()) {
		std::string error;
		if (!ImageIO::ReadStream(std::cin, s.stdinData, error)) return usageError("standard input: " + error);
	}
	return std::nullopt;
} catch (const UsageError& e) { // an unknown name given to an option with a table of choices
	return ReadUsageError(e.what());
}

std::string ResultJson(const Result& r)
{
	std::string j = "{\"format\": " + JsonString(ToString(r.format()));
	j += ", \"text\": " + JsonString(r.text());
	j += ", \"bytes\": " + JsonString(HexBytes(r.bytes()));
	j += ", \"position\": [";
	const auto& p = r.position();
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
	std::string reason;
	double ms = 0;
	std::vector<Result> results;

	ImageIO::LoadedImage img;
	// The pixel limit reaches the decoder, which refuses a larger image from its header before taking memory.
	const int64_t maxPixels = s.maxPixels ? s.maxPixels : ImageIO::MAX_IMAGE_PIXELS;
	const bool loaded = file == "-" ? ImageIO::DecodeImage(s.stdinData, img, reason, maxPixels)
									: ImageIO::LoadImage(file, img, reason, maxPixels);
	if (!loaded && s.maxPixels && reason.starts_with("image too large"))
		reason += ", more than --max-pixels " + std::to_string(s.maxPixels);
	if (loaded) {
		try {
			ImageView view(img.pixels.data(), img.width, img.height,
						   img.channels == 1 ? ImageFormat::Lum : ImageFormat::RGB);
			auto start = std::chrono::steady_clock::now();
			results = ReadBarcodes(view, s.options);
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
			o.out += file + ": " + ToString(r.format()) + ": " + EscapeControls(r.text());
			if (r.error()) o.out += " [" + ToString(r.error()) + "]";
			o.out += "\n";
		}
		if (!o.failed && !o.found) o.err = "symbra: " + file + ": no symbol found\n";
	}
	return o;
}

} // namespace

int RunRead(const std::vector<std::string>& args)
{
	ReadSettings s;
	if (auto code = ParseReadArgs(args, s)) return *code;

	const size_t count = s.files.size();
	std::vector<FileOutcome> outcomes(count);
	std::vector<bool> done(count, false);
	std::mutex mutex;
	std::condition_variable cv;
	std::atomic<size_t> nextFile{0};
	const bool progress = count > 1 && isatty(STDERR_FILENO);

	auto worker = [&] {
		for (size_t i; (i = nextFile++) < count;) {
			FileOutcome o = ReadFile(s.files[i], s);
			std::lock_guard lock(mutex);
			outcomes[i] = std::move(o);
			done[i] = true;
			cv.notify_all();
		}
	};

	std::vector<std::thread> pool;
	const int threads = static_cast<int>(std::min<size_t>(s.threads, count));
	for (int t = 0; t < threads; ++t) pool.emplace_back(worker);

	// Print in file order as soon as each file is done, so that the output does not depend on timing.
	int status = EXIT_FOUND;
	bool slowNotice = false;
	for (size_t i = 0; i < count; ++i) {
		FileOutcome o;
		{
			std::unique_lock lock(mutex);
			// On a terminal, an image that takes more than a second says so, so that a large image does not
			// look like a hang.
			if (!cv.wait_for(lock, std::chrono::seconds(1), [&] { return done[i]; }) && isatty(STDERR_FILENO)) {
				std::fprintf(stderr, "\r\033[Kreading %s ...", s.files[i].c_str());
				std::fflush(stderr);
				slowNotice = true;
			}
			cv.wait(lock, [&] { return done[i]; });
			o = std::move(outcomes[i]);
		}
		if (progress || slowNotice) std::fputs("\r\033[K", stderr);
		slowNotice = false;
		std::fputs(o.err.c_str(), stderr);
		std::fputs(o.out.c_str(), stdout);
		std::fflush(stdout);
		if (progress && i + 1 < count) std::fprintf(stderr, "[%zu/%zu] %s", i + 1, count, s.files[i].c_str());
		if (o.failed)
			status = EXIT_USAGE;
		else if (!o.found && status == EXIT_FOUND)
			status = EXIT_NOT_FOUND;
	}
	if (progress) std::fputs("\r\033[K", stderr);
	for (auto& t : pool) t.join();
	return status;
}

} // namespace Symbra::App
