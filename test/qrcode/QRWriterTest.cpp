/*
 * Tests the path from text to a finished QR symbol by comparing it with other programs and by
 * reading it back. Writer is checked for sizes, scaling, quiet zone, stored settings and error
 * messages, while the comparison tests call Encode directly to get at the bare module matrix.
 * Helpers run zint, qrencode and zbarimg through the shell and turn the output of the first two
 * into a BitMatrix. Tests that need a missing tool are skipped, except that the round trip still
 * runs our own decoder first.
 */
#include "qrcode/QRWriter.h"

#include "BitMatrixIO.h"
#include "TextEncoder.h"
#include "Utf.h"
#include "qrcode/QRDecoder.h"
#include "qrcode/QREncoder.h"
#include "qrcode/QRFormatInformation.h"
#include "qrcode/QRVersion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

using namespace Symbra;
using namespace Symbra::QRCode;
namespace fs = std::filesystem;

namespace {

// The order matters: the index of a level plus one is zint's --secure value, and the same index
// selects the letter passed to qrencode.
constexpr ErrorCorrectionLevel LEVELS[] = {ErrorCorrectionLevel::Low, ErrorCorrectionLevel::Medium,
										   ErrorCorrectionLevel::Quartile, ErrorCorrectionLevel::High};

// Fails when fn returns normally or when the message differs. An exception of another type is not
// caught here and fails the test through the framework. The message is a std::string, so the
// comparison is by content and not by pointer.
template<typename Fn>
void ExpectInvalidArgument(Fn&& fn, const std::string& message)
{
	try {
		fn();
		ADD_FAILURE() << "no exception, expected: " << message;
	} catch (const std::invalid_argument& e) {
		EXPECT_EQ(e.what(), message);
	}
}

bool HaveTool(const char* name)
{
	// The shell returns status 0 when it finds the command. The name is inserted unquoted, so pass
	// a plain program name.
	return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

// Runs a shell command and returns its standard output (standard error is discarded).
std::string RunCommand(const std::string& command)
{
	std::string out;
	std::FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
	// A pipe that cannot be opened looks like a command without output. The exit status is dropped
	// as well, so callers have to notice a failure by its empty or unexpected output.
	if (!pipe) return out;
	char buf[4096];
	size_t n;
	while ((n = std::fread(buf, 1, sizeof(buf), pipe)) > 0) out.append(buf, n);
	pclose(pipe);
	return out;
}

std::string ShellQuote(const std::string& s)
{
	// Within single quotes the shell takes everything literally except the quote itself, which has
	// to close the string, add an escaped quote and open it again: it's becomes 'it'\''s'.
	std::string res = "'";
	for (char c : s) res += c == '\'' ? std::string("'\\''") : std::string(1, c);
	return res + "'";
}

std::string Bytes(const std::wstring& text, CharacterSet cs)
{
	// With no set named, the byte samples are expected as ISO 8859-1, so that is the reference for
	// what the decoders should return.
	return TextEncoder::FromUnicode(text, cs == CharacterSet::Unknown ? CharacterSet::ISO8859_1 : cs);
}

// Directory for image files that exists as long as the object does. The process id in its name
// keeps test processes running at the same time apart; two objects in one process would share the
// directory.
class TempDir {
	fs::path _path;

public:
	TempDir()
	{
		_path = fs::temp_directory_path() / ("symbra-qrwriter-" + std::to_string(getpid()));
		fs::create_directories(_path);
	}
	~TempDir()
	{
		// The overload with an error code does not report a failed removal by throwing, which
		// would end the program when it happens in a destructor.
		std::error_code ec;
		fs::remove_all(_path, ec);
	}
	std::string file(const std::string& name) const { return (_path / name).string(); }
};

// Compares two symbols and names the first differing module.
::testing::AssertionResult SameModules(const BitMatrix& a, const BitMatrix& b)
{
	// Sizes must agree first, because the loop below uses the coordinates of a for both matrices.
	if (a.width() != b.width() || a.height() != b.height())
		return ::testing::AssertionFailure()
			   << "size " << a.width() << "x" << a.height() << " vs " << b.width() << "x" << b.height();
	for (int y = 0; y < a.height(); ++y)
		for (int x = 0; x < a.width(); ++x)
			if (a.get(x, y) != b.get(x, y))
				return ::testing::AssertionFailure() << "module (" << x << ", " << y << ") differs";
	return ::testing::AssertionSuccess();
}

// zint --dump: one line per row, hex digits whose bits are the modules, most significant first.
BitMatrix ParseZintDump(const std::string& dump, int dim)
{
	BitMatrix res(dim, dim);
	int y = 0;
	size_t pos = 0;
	while (y < dim && pos < dump.size()) {
		size_t end = dump.find('\n', pos);
		if (end == std::string::npos) end = dump.size();
		int x = 0;
		for (size_t i = pos; i < end && x < dim; ++i) {
			char c = dump[i];
			int v = std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
			// Separators and other characters that are not uppercase hex digits are skipped
			// without using up a column.
			if (v < 0) continue;
			// The bound on x drops the padding of the last digit: 21 modules take 6 digits, or 24
			// bits, and the last 3 are ignored.
			for (int b = 3; b >= 0 && x < dim; --b, ++x) res.set(x, y, (v >> b) & 1);
		}
		++y;
		pos = end + 1;
	}
	// Too few rows give an empty matrix, which the caller tests for. Without the move, the
	// conditional expression would copy res.
	return y == dim ? std::move(res) : BitMatrix();
}

// qrencode -t ASCII: two characters per module, "##" dark.
BitMatrix ParseQrencodeAscii(const std::string& text)
{
	std::vector<std::string> lines;
	size_t pos = 0;
	while (pos < text.size()) {
		size_t end = text.find('\n', pos);
		if (end == std::string::npos) end = text.size();
		// Blank lines are dropped because the number of lines becomes the size of the symbol.
		if (end > pos) lines.push_back(text.substr(pos, end - pos));
		pos = end + 1;
	}
	if (lines.empty()) return {};
	const int dim = static_cast<int>(lines.size());
	BitMatrix res(dim, dim);
	// Looking at the first character of each pair is enough. A line that is too short leaves the
	// rest of its row light.
	for (int y = 0; y < dim; ++y)
		for (int x = 0; x < dim && 2 * x < static_cast<int>(lines[y].size()); ++x)
			res.set(x, y, lines[y][2 * x] == '#');
	return res;
}

// The format information of a symbol, read the way a decoder does.
FormatInformation ReadFormat(const BitMatrix& m)
{
	const int dim = m.width();
	uint32_t bits1 = 0, bits2 = 0;
	// Shifting before adding puts the module that is read first into the highest bit, so the order
	// of the calls below defines the word.
	auto add = [&m](uint32_t& bits, int x, int y) { bits = (bits << 1) | m.get(x, y); };
	// Coordinate 6 is left out here and in the next loop because the timing patterns run there.
	// That leaves 8 + 7 = 15 bits.
	for (int x : {0, 1, 2, 3, 4, 5, 7, 8}) add(bits1, x, 8);
	for (int y : {7, 5, 4, 3, 2, 1, 0}) add(bits1, 8, y);
	// This copy has 8 + 8 = 16 bits, one more than the first, since the run up column 8 includes
	// the fixed dark module at (8, dim - 8).
	for (int y = dim - 1; y >= dim - 8; --y) add(bits2, 8, y);
	for (int x = dim - 8; x < dim; ++x) add(bits2, x, 8);
	return FormatInformation::DecodeQR(bits1, bits2);
}

struct Sample {
	std::wstring text;
	CharacterSet cs;
	// A label for failure messages, except in MatchesQrencode, where it is an extra command line
	// option.
	const char* name;
};

// The largest text of the given alphabet that version `v` holds at `level`.
std::wstring NearCapacityText(const Version& version, ErrorCorrectionLevel level, int kind, CharacterSet& cs)
{
	const ECBlocks& blocks = version.ecBlocksForLevel(level);
	const int dataBits = 8 * blocks.totalDataCodewords();
	static const CodecMode MODES[] = {CodecMode::Numeric, CodecMode::Alphanumeric, CodecMode::Byte, CodecMode::Kanji};
	static const std::wstring ALPHABETS[] = {L"9876543210", L"THE QUICK BROWN FOX: $%*+-./", L"jumps over the lazy dog",
											 L"\u6f22\u5b57\u70b9\u8317\u65e5\u672c"};
	// What remains for characters after the 4-bit mode indicator and the character count, whose
	// width depends on mode and version.
	const int avail = dataBits - 4 - CharacterCountBits(MODES[kind], version);
	int n = 0;
	switch (kind) {
	case 0:
		// Three digits take 10 bits, two take 7 and one takes 4. Version 40 at level Low has 2956
		// * 8 = 23648 bits; minus 4 and 14 that is 23630, which holds 3 * 2363 = 7089 digits.
		n = 3 * (avail / 10) + (avail % 10 >= 7 ? 2 : avail % 10 >= 4 ? 1 : 0);
		break;
	case 1:
		// Two characters take 11 bits and a single one at the end takes 6.
		n = 2 * (avail / 11) + (avail % 11 >= 6 ? 1 : 0);
		break;
	case 2:
		n = avail / 8;
		break;
	default:
		n = avail / 13;
		break;
	}
	cs = kind == 3 ? CharacterSet::Shift_JIS : CharacterSet::Unknown;
	std::wstring res;
	while (static_cast<int>(res.size()) < n) res += ALPHABETS[kind];
	// The loop adds whole alphabets and may overshoot, so the text is cut to exactly n characters.
	res.resize(n);
	return res;
}

} // namespace

TEST(QRWriterTest, SizesAndQuietZone)
{
	Writer writer;
	BitMatrix plain = writer.encode(L"A", 0, 0);
	EXPECT_EQ(plain.width(), 29); // version 1 and 4 modules of quiet zone on each side
	EXPECT_EQ(plain.height(), 29);
	// The dark corner of the finder pattern with light modules to its left and above pins the
	// border at exactly 4 modules.
	EXPECT_TRUE(plain.get(4, 4));
	EXPECT_FALSE(plain.get(3, 4));
	EXPECT_FALSE(plain.get(4, 3));

	// A size below the symbol's gives the smallest symbol, never a cut one.
	EXPECT_TRUE(SameModules(writer.encode(L"A", 10, 3), plain));

	// Whole-number scaling, centred: (100 - 8) / 21 = 4 pixels per module, (100 - 84) / 2 = 8 pixels border.
	BitMatrix scaled = writer.encode(L"A", 100, 100);
	ASSERT_EQ(scaled.width(), 100);
	for (int y = 0; y < 100; ++y)
		for (int x = 0; x < 100; ++x) {
			// The symbol covers 21 * 4 = 84 pixels, from 8 to 91. Inside, a pixel maps back to its
			// module in the unscaled matrix: x = 91 gives 4 + 83 / 4 = 24, the last column before
			// the quiet zone.
			bool inside = x >= 8 && x < 92 && y >= 8 && y < 92;
			ASSERT_EQ(scaled.get(x, y), inside && plain.get(4 + (x - 8) / 4, 4 + (y - 8) / 4)) << x << "," << y;
		}

	writer.setQuietZone(0);
	BitMatrix bare = writer.encode(L"A", 0, 0);
	EXPECT_EQ(bare.width(), 21);
	EXPECT_TRUE(bare.get(0, 0));

	ExpectInvalidArgument([&] { writer.encode(L"", 0, 0); }, "Found empty contents");
	ExpectInvalidArgument([&] { writer.encode(L"A", -1, 0); }, "Requested dimensions are invalid");
	ExpectInvalidArgument([&] { writer.encode(L"A", 0, -1); }, "Requested dimensions are invalid");
	// The setting stays with the writer, so this comes last; otherwise the earlier calls would run
	// with an invalid quiet zone too.
	writer.setQuietZone(-4);
	ExpectInvalidArgument([&] { writer.encode(L"A", 0, 0); }, "Requested quiet zone is invalid");
}

TEST(QRWriterTest, SettingsReachTheEncoder)
{
	Writer writer;
	writer.setLevel(ErrorCorrectionLevel::High).setVersionNumber(5).setMask(3).setQuietZone(1);
	BitMatrix m = writer.encode(L"hello", 0, 0);
	auto symbol = Encode(L"hello", ErrorCorrectionLevel::High, CharacterSet::Unknown, 5, false, 3);
	// Builds the expected symbol without the writer from the same level, version and mask, so a
	// setting that is lost on the way shows up as a different size or module.
	EXPECT_TRUE(SameModules(m, Inflate(std::move(symbol.modules), 0, 0, 1)));

	// UTF-8 and wide input give the same symbol; text the set cannot hold and broken UTF-8 are refused.
	writer.setEncoding(CharacterSet::UTF8);
	EXPECT_TRUE(
		SameModules(writer.encode(std::string("\xc3\xa9t\xc3\xa9"), 0, 0), writer.encode(L"\u00e9t\u00e9", 0, 0)));
	// The byte 0xFF cannot occur in valid UTF-8.
	ExpectInvalidArgument([&] { writer.encode(std::string("ab\xff"), 0, 0); }, "Unexpected charcode");
	writer.setEncoding(CharacterSet::ISO8859_1);
	ExpectInvalidArgument([&] { writer.encode(L"\u65e5", 0, 0); }, "Unexpected charcode");

	// Version 5 and mask 3 are still set from above and must go back to automatic, or the next
	// error would concern the requested version. Level High stays.
	writer.setEncoding(CharacterSet::Unknown).setVersionNumber(0).setMask(-1);
	// Version 40 at High has 1276 * 8 = 10208 bits. Minus 4 for the mode and 16 for the count,
	// 10188 remain, enough for 1273 bytes, so 1274 is the first length that fails.
	ExpectInvalidArgument([&] { writer.encode(std::wstring(1274, L'x'), 0, 0); }, "Data too big");
	writer.setVersionNumber(1).setLevel(ErrorCorrectionLevel::High);
	// Thirty digits need 100 bits, while version 1 at High has 72 for data.
	ExpectInvalidArgument([&] { writer.encode(std::wstring(30, L'1'), 0, 0); }, "Data too big for requested version");
}

// Symbols of the same version, level and mask as zint's (which can force a mask) match module for module.
TEST(QRWriterTest, MatchesZint)
{
	if (!HaveTool("zint")) GTEST_SKIP() << "zint is not installed";

	const Sample samples[] = {
		{L"31415926535897932384626433832795", CharacterSet::Unknown, "numeric"},
		{L"HELLO WORLD $%*+-./:", CharacterSet::Unknown, "alphanumeric"},
		{L"hello, world!", CharacterSet::Unknown, "byte"},
		{L"Gr\u00fc\u00dfe", CharacterSet::Unknown, "latin-1"},
		{L"\u70b9\u8317\u6f22\u5b57", CharacterSet::Shift_JIS, "kanji"},
	};
	int run = 0;
	for (const auto& s : samples)
		for (int requestedVersion : {1, 2, 7, 10, 27})
			for (int li = 0; li < 4; ++li) {
				int versionNumber = requestedVersion;
				// The 100 combinations of sample, version and level cycle through the eight masks,
				// which avoids testing each with all of them.
				const int mask = run++ % 8;
				// the requested version, or the smallest that holds the text
				versionNumber =
					std::max(versionNumber, Encode(s.text, LEVELS[li], s.cs, 0, false, 0).version->versionNumber());
				// Version and mask are both fixed so that nothing is left to the choice of either
				// program.
				auto symbol = Encode(s.text, LEVELS[li], s.cs, versionNumber, false, mask);
				const int dim = symbol.modules.width();
				std::string cmd = "zint -b 58 --dump --vers=" + std::to_string(versionNumber) +
								  " --secure=" + std::to_string(li + 1) + " --mask=" + std::to_string(mask) + " -d " +
								  ShellQuote(ToUtf8(s.text));
				BitMatrix theirs = ParseZintDump(RunCommand(cmd), dim);
				// An empty matrix means that zint failed or printed too few rows; the command in
				// the message can be run by hand.
				ASSERT_FALSE(theirs.empty()) << cmd;
				EXPECT_TRUE(SameModules(symbol.modules, theirs)) << cmd;
			}
}

// qrencode cannot force a mask: read the one it chose and build ours with the same.
TEST(QRWriterTest, MatchesQrencode)
{
	if (!HaveTool("qrencode")) GTEST_SKIP() << "qrencode is not installed";

	const Sample samples[] = {
		{L"0123456789012345", CharacterSet::Unknown, ""},
		{L"HELLO WORLD", CharacterSet::Unknown, ""},
		{L"hello, world! how are you?", CharacterSet::Unknown, "-8"},
	};
	const char LEVEL_NAMES[] = "LMQH";
	int sameMaskChoice = 0, total = 0;
	for (const auto& s : samples)
		for (int requestedVersion : {1, 3, 8, 14})
			for (int li = 0; li < 4; ++li) {
				// the requested version, or the smallest that holds the text
				const int versionNumber =
					std::max(requestedVersion, Encode(s.text, LEVELS[li], s.cs, 0, false, 0).version->versionNumber());
				// No margin is requested with -m 0, because the parser takes the number of lines
				// as the symbol size.
				std::string cmd = std::string("qrencode -t ASCII -m 0 ") + s.name + " -v " +
								  std::to_string(versionNumber) + " -l " + LEVEL_NAMES[li] + " -o - " +
								  ShellQuote(ToUtf8(s.text));
				BitMatrix theirs = ParseQrencodeAscii(RunCommand(cmd));
				ASSERT_EQ(theirs.width(), 17 + 4 * versionNumber) << cmd;
				auto fi = ReadFormat(theirs);
				// Distance 0 means the format bits were read without correction, so the mask index
				// used below is exact.
				ASSERT_EQ(fi.distance, 0) << cmd;
				ASSERT_EQ(fi.level, LEVELS[li]) << cmd;

				auto symbol = Encode(s.text, LEVELS[li], s.cs, versionNumber, false, fi.dataMaskIndex);
				EXPECT_TRUE(SameModules(symbol.modules, theirs)) << cmd;

				// Encodes again without a mask argument, so our own penalty scoring decides, and
				// counts how often it agrees with qrencode.
				sameMaskChoice += Encode(s.text, LEVELS[li], s.cs, versionNumber, false).maskIndex == fi.dataMaskIndex;
				++total;
			}
	// Both use the penalty rules of ISO/IEC 18004, but their finder-pattern rules differ in detail.
	EXPECT_GT(sameMaskChoice, total / 2);
}

// Every written symbol decodes to the same bytes with zbar and with our own decoder.
TEST(QRWriterTest, RoundTrip)
{
	const bool haveZbar = HaveTool("zbarimg");
	const Sample table[] = {
		{L"3141592653589793238462643383279", CharacterSet::Unknown, "numeric"},
		{L"HTTP://EXAMPLE.COM/ABC-123 $%*+", CharacterSet::Unknown, "alphanumeric"},
		{L"Gr\u00fc\u00dfe aus K\u00f6ln, \u00a1ol\u00e9! \u00bd \u00d7 \u00ff", CharacterSet::Unknown, "latin-1"},
		{L"Gr\u00fc\u00dfe aus K\u00f6ln", CharacterSet::ISO8859_1, "latin-1 with ECI"},
		{L"\u65e5\u672c\u8a9e\u306e\u30c6\u30ad\u30b9\u30c8 and \u4e2d\u6587 \u2713", CharacterSet::UTF8, "utf-8"},
		{L"\u6f22\u5b57\u70b9\u8317\u65e5\u672c\u3072\u3089\u304c\u306a", CharacterSet::Shift_JIS, "kanji"},
		{L"a", CharacterSet::Unknown, "one byte"},
		{L"7", CharacterSet::Unknown, "one digit"},
	};

	TempDir dir;
	for (auto level : LEVELS) {
		std::vector<std::string> files;
		std::vector<std::string> expected;
		std::vector<std::string> names;
		// Encodes one text, checks it with our decoder and, if zbar is present, queues an image
		// for it. The three vectors grow together, so one index finds the file, its expected bytes
		// and its label.
		auto check = [&](const std::wstring& text, CharacterSet cs, const std::string& name, int wantVersion) {
			auto symbol = Encode(text, level, cs, 0, false);
			if (wantVersion) {
				EXPECT_EQ(symbol.version->versionNumber(), wantVersion) << name;
			}
			const std::string bytes = Bytes(text, cs);

			// our own decoder, on the module matrix
			auto result = Decode(symbol.modules);
			EXPECT_FALSE(result.error) << name << ": " << result.error.message();
			EXPECT_EQ(std::string(result.content.bytes.begin(), result.content.bytes.end()), bytes) << name;
			EXPECT_EQ(result.ecLevelName, ToString(level)) << name;
			// The text is compared just for samples that name their set; for the others the byte
			// comparison above has to do.
			if (cs != CharacterSet::Unknown) {
				EXPECT_EQ(result.content.utfW(), text) << name;
			}

			if (haveZbar) {
				// Taken before the matrix is moved into Inflate. Four quiet modules on both sides
				// make dim + 8, and the factor 2 gives two pixels per module.
				const int dim = symbol.modules.width();
				std::string file = dir.file("qr" + std::to_string(files.size()) + ".pgm");
				SaveAsPBM(Inflate(std::move(symbol.modules), 2 * (dim + 8), 2 * (dim + 8), 4), file);
				files.push_back(file);
				// zbar converts text with an ECI to UTF-8 even when asked for the raw bytes
				const bool hasEci = symbol.mode == CodecMode::Byte && cs != CharacterSet::Unknown;
				expected.push_back(hasEci ? ToUtf8(text) : bytes);
				names.push_back(name);
			}
		};
		for (const auto& s : table) check(s.text, s.cs, s.name, 0);
		// The remainder picks the alphabet: version 1 is alphanumeric, 2 byte, 3 kanji and 4
		// numeric, so each mode is tried at ten versions spread over the range.
		for (int v = 1; v <= 40; ++v) {
			CharacterSet cs;
			std::wstring text = NearCapacityText(*Version::Model2(v), level, v % 4, cs);
			// Passing v demands that the automatic choice lands on this very version: the text
			// fills it and is too long for the one before.
			check(text, cs, "capacity of version " + std::to_string(v), v);
		}

		if (!haveZbar) continue;
		// One zbarimg run for all symbols of a level; -Sbinary prints the raw bytes back to back.
		std::string cmd = "zbarimg -q --raw -Sbinary -Sdisable -Sqrcode.enable";
		// The order of the files must match the order of expected, since the output has no
		// separators and is compared as one string.
		for (const auto& f : files) cmd += " " + f;
		std::string all = RunCommand(cmd);
		std::string want;
		for (const auto& e : expected) want += e;
		if (all == want) continue;
		// Find the culprits one by one.
		for (size_t i = 0; i < files.size(); ++i)
			EXPECT_EQ(RunCommand("zbarimg -q --raw -Sbinary -Sdisable -Sqrcode.enable " + files[i]), expected[i])
				<< names[i] << " at level " << ToString(level);
	}
	// Placed at the end so that the checks with our own decoder have already run when the test is
	// reported as skipped.
	if (!haveZbar) GTEST_SKIP() << "zbarimg is not installed: only our own decoder was checked";
}
