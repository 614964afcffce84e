// PDF417 symbols as written: layout and codewords against Zint, the choice of columns and rows, the
// writer's scaling, turning and margin, round trips through our reader (and zbar where it reads PDF417),
// and the settings and texts that are refused.

#include "pdf417/PDFWriter.h"

#include "BitMatrix.h"
#include "BitMatrixIO.h"
#include "ReadBarcode.h"
#include "TextEncoder.h"
#include "Utf.h"
#include "pdf417/PDFCodewordTable.h"
#include "pdf417/PDFEncoder.h"
#include "pdf417/PDFHighLevelEncoder.h"

#include "PDFZintFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

using namespace Symbra;
using namespace Symbra::Pdf417;

namespace {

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

/// The codeword values of a symbol row by row, row indicators included, read from its modules through the
/// reader's pattern table; -1 for a pattern that is not a codeword of the row's cluster. Checks the start
/// and stop patterns (or the final bar of a compact row) on the way.
std::vector<int> RowCodewords(const BarcodeMatrix& m, bool compact)
{
	std::vector<int> res;
	const int columns = m.width() / 17;
	for (int r = 0; r < m.rowCount(); ++r) {
		const auto& bits = m.row(r).bits();
		auto value = [&](int x, int width) {
			int v = 0;
			for (int i = 0; i < width; ++i) v = (v << 1) | bits[x + i];
			return v;
		};
		EXPECT_EQ(value(0, 17), 0x1FEA8) << "row " << r;
		const int patterns = columns + (compact ? 1 : 2);
		for (int j = 0; j < patterns; ++j) {
			const int pattern = value(17 + 17 * j, 17);
			auto it = std::lower_bound(PATTERN_TABLE.begin(), PATTERN_TABLE.end(), pattern & 0xffff);
			int cw = -1;
			if ((pattern & 0x10000) && it != PATTERN_TABLE.end() && *it == (pattern & 0xffff)) {
				const int entry = PATTERN_CODEWORDS[it - PATTERN_TABLE.begin()] - 1;
				if (entry / 929 == r % 3) cw = entry % 929;
			}
			res.push_back(cw);
		}
		const int end = 17 * (patterns + 1);
		if (compact) {
			EXPECT_EQ(value(end, 1), 1) << "row " << r;
			EXPECT_EQ(std::count(bits.begin() + end + 1, bits.end(), true), 0) << "row " << r;
		} else {
			EXPECT_EQ(value(end, 18), 0x3FA29) << "row " << r;
		}
	}
	return res;
}

Encoder MakeEncoder(int columns, bool compact = false, CharacterSet cs = CharacterSet::ISO8859_1)
{
	Encoder e;
	e.setDimensions(columns, columns, 3, 90);
	e.compact = compact;
	e.encoding = cs;
	return e;
}

/// What a reader gets back: the text in the writer's character set.
std::string Bytes(const std::wstring& text, CharacterSet cs) { return TextEncoder::FromUnicode(text, cs); }

struct Read {
	bool found = false;
	std::string bytes;
	std::string ecLevel;
	std::string error;
};

Read ReadBack(const BitMatrix& bits)
{
	auto lum = ToMatrix<uint8_t>(bits);
	auto results = ReadBarcodes({lum.data(), lum.width(), lum.height(), ImageFormat::Lum},
								ReaderOptions().setEnabledFormats(BarcodeFormat::PDF417).setScanRotated(true));
	Read res;
	if (results.size() != 1) return res;
	res.found = true;
	res.bytes.assign(results[0].bytes().begin(), results[0].bytes().end());
	res.ecLevel = results[0].ecLevel();
	res.error = results[0].error() ? results[0].error().message() : "";
	return res;
}

bool HaveTool(const char* name)
{
	return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

std::string RunCommand(const std::string& command)
{
	std::string out;
	std::FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
	if (!pipe) return out;
	char buf[4096];
	size_t n;
	while ((n = std::fread(buf, 1, sizeof(buf), pipe)) > 0) out.append(buf, n);
	pclose(pipe);
	return out;
}

} // namespace

// The same codewords, row indicators and layout as Zint for texts whose compaction is not open to choice.
TEST(PDFWriterTest, SameAsZint)
{
	for (const auto& f : ZintFixtures::FIXTURES) {
		const Encoder encoder = MakeEncoder(f.columns, f.compact, f.encoding);
		const BarcodeMatrix m = encoder.generateBarcodeLogic(f.text, f.level);
		EXPECT_EQ(RowCodewords(m, f.compact), f.rows) << f.command;
	}
}

// The column count whose integer-based aspect ratio is closest to 3, ties going to more columns.
TEST(PDFWriterTest, Dimensions)
{
	struct Case {
		int letters, level, columns, rows;
	};
	const Case cases[] = {
		// 3 data codewords + 1 + 8 = 12 places: 2 columns, 6 rows (ratio 17/4 = 4.25).
		{5, 2, 2, 6},
		// 200 + 1 + 8 = 209: 10 columns (ratio 11/4 = 2.75) and 11 columns (13/4 = 3.25) tie: 11, 19 rows.
		{400, 2, 11, 19},
		// 3 + 1 + 2 = 6 places: never fewer than 3 rows.
		{5, 0, 2, 3},
	};
	for (const auto& c : cases) {
		const BarcodeMatrix m = Encoder().generateBarcodeLogic(std::wstring(c.letters, L'A'), c.level);
		EXPECT_EQ(m.width(), 17 * c.columns) << c.letters;
		EXPECT_EQ(m.rowCount(), c.rows) << c.letters;
	}
	// Fixed columns; the rows follow and padding fills the last one.
	Encoder e;
	e.setDimensions(5, 5, 3, 90);
	const BarcodeMatrix m = e.generateBarcodeLogic(std::wstring(100, L'A'), 2); // 50 + 1 + 8 = 59
	EXPECT_EQ(m.width(), 85);
	EXPECT_EQ(m.rowCount(), 12);
	auto cw = RowCodewords(m, false);
	EXPECT_EQ(cw[1], 60 - 8);           // length descriptor counts data and padding
	EXPECT_EQ(cw[10 * 7 + 1 + 1], 900); // codeword 51: row 10, second column

	EXPECT_EQ(Encoder::GetRecommendedMinimumErrorCorrectionLevel(40), 2);
	EXPECT_EQ(Encoder::GetRecommendedMinimumErrorCorrectionLevel(41), 3);
	EXPECT_EQ(Encoder::GetRecommendedMinimumErrorCorrectionLevel(320), 4);
	EXPECT_EQ(Encoder::GetRecommendedMinimumErrorCorrectionLevel(863), 5);
	EXPECT_EQ(Encoder::GetRecommendedMinimumErrorCorrectionLevel(864), 6);
}

TEST(PDFWriterTest, Capacity)
{
	// 928 codewords at most: length descriptor + data + error correction. With level 0 (2 check
	// codewords) 925 data codewords fit, 926 do not (a 929th codeword has no place in any symbol).
	Encoder e;
	e.setDimensions(1, 30, 3, 90);
	e.compaction = Compaction::Byte;
	// Byte compaction: 924 or 901, five codewords per 6 bytes, one per remaining byte.
	auto bytes = [](int groups, int rest) { return std::wstring(6 * groups + rest, L'A'); };
	const BarcodeMatrix m = e.generateBarcodeLogic(bytes(184, 4), 0); // 1 + 920 + 4 = 925
	EXPECT_EQ(m.rowCount() * m.width() / 17, 928);
	auto cw = RowCodewords(m, false);
	EXPECT_EQ(std::count(cw.begin(), cw.end(), -1), 0);
	ExpectInvalidArgument([&] { e.generateBarcodeLogic(bytes(185, 0), 0); }, // 1 + 925 = 926
						  "Encoded message contains to many code words, message too big");
	// 3000 digits: 1025 codewords that would fit 30 x 90 places, but not 928.
	Encoder digits;
	digits.setDimensions(1, 30, 3, 90);
	ExpectInvalidArgument([&] { digits.generateBarcodeLogic(std::wstring(3000, L'7'), 0); },
						  "Encoded message contains to many code words, message too big");
	// Beyond 30 x 90 places the columns are found wanting first.
	ExpectInvalidArgument([&] { e.generateBarcodeLogic(std::wstring(3000, L'7'), 8); },
						  "Unable to fit message in columns");
	// Texts that need more codewords than the bounds have places, however they are compacted, get the same
	// answer without being encoded: at least one codeword for every three characters.
	ExpectInvalidArgument([] { Encoder().generateBarcodeLogic(std::wstring(100000, L'7'), 2); },
						  "Unable to fit message in columns");
	ExpectInvalidArgument([&] { digits.generateBarcodeLogic(std::wstring(8200, L'7'), 0); },
						  "Unable to fit message in columns");
	Encoder tiny;
	tiny.setDimensions(1, 1, 3, 5);
	ExpectInvalidArgument([&] { tiny.generateBarcodeLogic(L"ABCDEFGHI", 0); }, "Unable to fit message in columns");
	EXPECT_EQ(tiny.generateBarcodeLogic(L"A", 0).rowCount(), 5); // a byte shift and the byte

	// Places beyond 928 are not used even when the data would leave them as padding: 911 + 1 + 2 codewords
	// in 30 columns need 31 rows, 930 places.
	Encoder wide;
	wide.setDimensions(30, 30, 3, 90);
	wide.compaction = Compaction::Byte;
	ExpectInvalidArgument([&] { wide.generateBarcodeLogic(bytes(182, 0), 0); }, "Unable to fit message in columns");
	wide.setDimensions(29, 30, 3, 90);
	const BarcodeMatrix m29 = wide.generateBarcodeLogic(bytes(182, 0), 0);
	EXPECT_EQ(m29.width(), 17 * 29);
}

TEST(PDFWriterTest, Refused)
{
	ExpectInvalidArgument([] { Encoder().generateBarcodeLogic(L"ABC", 9); },
						  "Error correction level must be between 0 and 8!");
	ExpectInvalidArgument([] { Encoder().generateBarcodeLogic(L"ABC", -1); },
						  "Error correction level must be between 0 and 8!");
	ExpectInvalidArgument([] { Writer().setErrorCorrectionLevel(9).encode(L"ABC", 0, 0); },
						  "Error correction level must be between 0 and 8!");
	// More rows than the bounds allow.
	ExpectInvalidArgument([] { Writer().setDimensions(1, 1, 3, 10).encode(std::wstring(100, L'A'), 0, 0); },
						  "Unable to fit message in columns");
	ExpectInvalidArgument([] { Writer().encode(std::wstring(2000, L'A'), 0, 0); }, "Unable to fit message in columns");
	// Default character set has no ECI: Unknown is refused.
	ExpectInvalidArgument([] { Writer().setEncoding(CharacterSet::Unknown).encode(L"ABC", 0, 0); },
						  "ECI number not in valid range from 0..811799");
	ExpectInvalidArgument([] { Writer().encode(std::string("AB\xff"), 0, 0); }, "Unexpected charcode");
	// Nothing to write (the symbol would hold no data, even with an ECI designator); found by fuzzing.
	ExpectInvalidArgument([] { Writer().encode(L"", 0, 0); }, "Found empty contents");
	ExpectInvalidArgument([] { Writer().setEncoding(CharacterSet::UTF8).encode(std::string(), 0, 0); },
						  "Found empty contents");
	ExpectInvalidArgument([] { Writer().setMargin(INT_MAX / 2).encode(L"ABC", 0, 0); },
						  "Requested margin is too large");
	ExpectInvalidArgument([] { Writer().encode(std::wstring(1000001, L'1'), 0, 0); },
						  "Encoded message contains to many code words, message too big");

	// Bounds outside 1..30 columns and 1..90 rows, reversed bounds, and fewer than 3 rows in all.
	const std::string cols = "Column counts must satisfy 1 <= minCols <= maxCols <= 30";
	const std::string rows = "Row counts must satisfy 1 <= minRows <= maxRows <= 90 and maxRows >= 3";
	ExpectInvalidArgument([] { Writer().setDimensions(0, 30, 3, 90); }, cols);
	ExpectInvalidArgument([] { Writer().setDimensions(1, 31, 3, 90); }, cols);
	ExpectInvalidArgument([] { Writer().setDimensions(5, 4, 3, 90); }, cols);
	ExpectInvalidArgument([] { Writer().setDimensions(1, 30, 0, 90); }, rows);
	ExpectInvalidArgument([] { Writer().setDimensions(1, 30, 3, 91); }, rows);
	ExpectInvalidArgument([] { Writer().setDimensions(1, 30, 10, 9); }, rows);
	ExpectInvalidArgument([] { Writer().setDimensions(1, 30, 1, 2); }, rows);
	// The same checks when the encoder's fields are set directly.
	Encoder e;
	e.maxCols = 40;
	ExpectInvalidArgument([&] { e.generateBarcodeLogic(L"ABC", 2); }, cols);
	// A refused setting leaves the earlier ones.
	Writer w;
	w.setDimensions(3, 3, 3, 90);
	EXPECT_THROW(w.setDimensions(3, 40, 3, 90), std::invalid_argument);
	const BitMatrix bits = w.setMargin(0).encode(L"ABCDE", 0, 0);
	EXPECT_EQ(bits.width(), 17 * 3 + 69);
}

TEST(PDFWriterTest, BarcodeMatrix)
{
	BarcodeMatrix m;
	m.init(2, 1); // 17 + 69 modules a row
	EXPECT_EQ(m.width(), 17);
	EXPECT_EQ(m.rowWidth(), 86);
	BarcodeRow& first = m.startRow();
	first.addBar(true, 2);
	first.addBar(false, 1);
	first.addBar(true, 83);
	EXPECT_THROW(first.addBar(false, 1), std::out_of_range);
	m.startRow().addBar(true, 1);
	EXPECT_THROW(m.startRow(), std::out_of_range);

	// Bottom-up: symbol row 0 in the last output rows; each module repeated xScale times.
	const auto scaled = m.getScaledMatrix(2, 3);
	ASSERT_EQ(scaled.size(), 6u);
	ASSERT_EQ(scaled[5].size(), 172u);
	EXPECT_EQ(std::vector<bool>(scaled[5].begin(), scaled[5].begin() + 8),
			  (std::vector<bool>{true, true, true, true, false, false, true, true}));
	EXPECT_EQ(scaled[3], scaled[5]);
	EXPECT_EQ(std::count(scaled[0].begin(), scaled[0].end(), true), 2);
}

TEST(PDFWriterTest, WriterOutput)
{
	// Defaults: level 2, a 30-pixel margin, one pixel per module, rows 4 pixels tall.
	const std::wstring text = L"PDF417 WRITER DEFAULTS";
	const BarcodeMatrix m = Encoder().generateBarcodeLogic(text, 2);
	const int w = m.width() + 69, h = 4 * m.rowCount();
	ASSERT_EQ(m.rowWidth(), w);
	ASSERT_GT(w, h);
	const BitMatrix bits = Writer().encode(text, 0, 0);
	EXPECT_EQ(bits.width(), w + 60);
	EXPECT_EQ(bits.height(), h + 60);
	for (int y = 0; y < h; ++y)
		for (int x = 0; x < w; ++x) ASSERT_EQ(bits.get(30 + x, 30 + y), m.row(y / 4).bits()[x]) << x << "," << y;
	// The reader gives the share of error-correction codewords: 8 of them.
	EXPECT_EQ(ReadBack(bits).ecLevel, std::to_string(8 * 100 / (m.rowCount() * m.width() / 17)) + "%");

	// The largest whole scale that fits, from 2 up; the margin is not scaled.
	const BitMatrix scaled = Writer().setMargin(5).encode(text, 3 * w + 2, 3 * h + 100);
	EXPECT_EQ(scaled.width(), 3 * w + 10);
	EXPECT_EQ(scaled.height(), 3 * h + 10);
	EXPECT_EQ(scaled.get(5 + 3 * 17 - 1, 5), false);
	EXPECT_EQ(scaled.get(5 + 3 * 8 - 1, 5 + 12 * 1 - 1), true);

	// A tall request turns the symbol a quarter counter-clockwise: the start pattern along the bottom.
	const BitMatrix turned = Writer().setMargin(0).encode(text, 0, 1);
	ASSERT_EQ(turned.width(), h);
	ASSERT_EQ(turned.height(), w);
	for (int y = 0; y < h; ++y)
		for (int x = 0; x < w; ++x) ASSERT_EQ(turned.get(y, w - 1 - x), m.row(y / 4).bits()[x]) << x << "," << y;
	const Read r = ReadBack(Writer().encode(text, 2 * h, 2 * w));
	EXPECT_EQ(r.bytes, "PDF417 WRITER DEFAULTS");

	// Compact symbols: the right indicator and stop pattern replaced by a single bar that ends the row, with
	// no white modules after it beyond the margin.
	const BitMatrix compact = Writer().setCompact(true).setMargin(0).encode(text, 0, 0);
	EXPECT_EQ(compact.width(), m.width() + 35);
	EXPECT_EQ(compact.height(), h);
	for (int y = 0; y < h; ++y) EXPECT_TRUE(compact.get(m.width() + 34, y));
	Encoder compactEncoder;
	compactEncoder.compact = true;
	const BarcodeMatrix cm = compactEncoder.generateBarcodeLogic(text, 2);
	EXPECT_EQ(cm.rowWidth(), cm.width() + 35);
	EXPECT_EQ(cm.row(0).bits().size(), static_cast<size_t>(cm.width() + 35));
	const BitMatrix compactMargin = Writer().setCompact(true).setMargin(7).encode(text, 0, 0);
	EXPECT_EQ(compactMargin.width(), cm.width() + 35 + 14);
	EXPECT_EQ(ReadBack(compactMargin).bytes, "PDF417 WRITER DEFAULTS");

	// The UTF-8 overload is the wide one on the decoded text; moves keep the settings.
	Writer a;
	a.setEncoding(CharacterSet::UTF8).setErrorCorrectionLevel(4);
	Writer b = std::move(a);
	const BitMatrix viaUtf8 = b.encode(std::string("Gr\xc3\xbc\xc3\x9f"
												   "e"),
									   0, 0);
	const BitMatrix viaWide = b.encode(std::wstring(L"Gr\u00fc\u00dfe"), 0, 0);
	EXPECT_EQ(ToString(viaUtf8, 'X', ' '), ToString(viaWide, 'X', ' '));
	const Read u = ReadBack(viaUtf8);
	EXPECT_EQ(u.bytes, "Gr\xc3\xbc\xc3\x9f"
					   "e");
}

// Every compaction and their switches, at every level, with several column counts, normal and compact,
// reads back to the same bytes.
TEST(PDFWriterTest, RoundTrip)
{
	struct Sample {
		const char* name;
		std::wstring text;
		CharacterSet cs;
	};
	std::wstring binary;
	for (int i = 0; i < 64; ++i) binary += static_cast<wchar_t>((i * 89 + 7) % 256);
	const Sample samples[] = {
		{"digits", L"314159265358979323846264338327950288419716939937510582097494459230781640628620899",
		 CharacterSet::ISO8859_1},
		{"punctuated text", L"Hello, World! (a+b)*c = d; [x] {y} ~z_ @home #1 \"q\" 'r' |p| <t>?\t\r\n",
		 CharacterSet::ISO8859_1},
		{"text numeric text", L"Invoice 2024: 12345678901234567890 items at $3.50 each", CharacterSet::ISO8859_1},
		{"binary", binary, CharacterSet::BINARY},
		{"text byte numeric", L"ABCDEFGH\u00e4\u00f6 12345678901234 xyz\u00ff", CharacterSet::ISO8859_1},
		{"latin-1", L"Gr\u00fc\u00dfe aus K\u00f6ln, \u00a1ol\u00e9! \u00bd \u00d7 \u00ff", CharacterSet::ISO8859_1},
		{"utf-8 eci", L"\u65e5\u672c\u8a9e\u306e\u30c6\u30ad\u30b9\u30c8 and \u4e2d\u6587 \u2713 Gr\u00fc\u00dfe",
		 CharacterSet::UTF8},
		{"cp1252 eci", L"\u20ac 12,50 \u2013 \u201cquoted\u201d", CharacterSet::Cp1252},
		{"short bytes", L"ABC", CharacterSet::ISO8859_1},
		{"one char", L"x", CharacterSet::ISO8859_1},
		{"shift at end", L"lower case text\u00a7", CharacterSet::ISO8859_1},
	};
	int read = 0, tooLarge = 0;
	for (const auto& s : samples) {
		const std::string want = Bytes(s.text, s.cs);
		const int dataCodewords =
			static_cast<int>(HighLevelEncoder::EncodeHighLevel(s.text, Compaction::Auto, s.cs).size());
		for (int level = 0; level <= 8; ++level)
			for (int columns : {0, 2, 7, 19})
				for (bool compact : {false, true}) {
					Writer w;
					w.setEncoding(s.cs).setErrorCorrectionLevel(level).setCompact(compact).setMargin(10);
					if (columns) w.setDimensions(columns, columns, 3, 90);
					const std::string where = std::string(s.name) + " level " + std::to_string(level) + " columns " +
											  std::to_string(columns) + (compact ? " compact" : "");
					BitMatrix bits;
					try {
						bits = w.encode(s.text, 0, 0);
					} catch (const std::invalid_argument& e) {
						// Only when the rows needed exceed the bounds.
						const int total = dataCodewords + 1 + (2 << level);
						const int maxPlaces = columns ? columns * std::min(90, 928 / columns) : 30 * 30;
						EXPECT_GT(total, maxPlaces) << where << ": " << e.what();
						++tooLarge;
						continue;
					}
					// Two pixels per module.
					bits = w.encode(s.text, 2 * (bits.width() - 20), 2 * (bits.height() - 20));
					const Read r = ReadBack(bits);
					EXPECT_TRUE(r.found) << where;
					EXPECT_EQ(r.bytes, want) << where;
					++read;
				}
	}
	EXPECT_GT(read, 600);
	EXPECT_LT(tooLarge, 100);
}

// zbar reads PDF417 only when built with its (incomplete) PDF417 decoder; where it does, it must read ours.
TEST(PDFWriterTest, Zbar)
{
	if (!HaveTool("zbarimg")) GTEST_SKIP() << "zbarimg is not installed";
	namespace fs = std::filesystem;
	const fs::path file = fs::temp_directory_path() / ("symbra-pdfwriter-" + std::to_string(getpid()) + ".pbm");
	const std::wstring text = L"HELLO ZBAR 1234567890123456";
	SaveAsPBM(Writer().setMargin(20).encode(text, 1000, 300), file.string());
	const std::string out = RunCommand("zbarimg -q --raw -Sdisable -Spdf417.enable " + file.string());
	const bool supported = RunCommand("zbarimg -Sdisable -Spdf417.enable " + file.string() + " 2>&1; true")
							   .find("invalid configuration") == std::string::npos;
	fs::remove(file);
	if (!supported || out.empty()) GTEST_SKIP() << "this zbarimg does not read PDF417: only our own reader was checked";
	EXPECT_EQ(out, "HELLO ZBAR 1234567890123456\n");
}
