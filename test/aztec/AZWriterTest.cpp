// Writing Aztec symbols and reading them back: texts that use every character mode, shift, latch, the
// two-character pairs and binary-shift runs, ECI and GS1 data, every compact size and full-range sizes up to
// 32 layers filled close to capacity, several error-correction shares, runes; each symbol read by the library
// upright, turned a quarter turn, mirrored and inverted. Also the writer's settings and refused input.

#include "aztec/AZWriter.h"

#include "Barcode.h"
#include "BitMatrix.h"
#include "CharacterSet.h"
#include "ImageView.h"
#include "ReadBarcode.h"
#include "ReaderOptions.h"
#include "aztec/AZEncoder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Symbra;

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

enum class View { Upright, QuarterTurn, Mirrored, Inverted };
constexpr View VIEWS[] = {View::Upright, View::QuarterTurn, View::Mirrored, View::Inverted};
const char* Name(View v)
{
	switch (v) {
	case View::Upright:
		return "upright";
	case View::QuarterTurn:
		return "quarter turn";
	case View::Mirrored:
		return "mirrored";
	default:
		return "inverted";
	}
}

// The symbol at 3 pixels per module with a 4-module quiet zone, seen as given.
std::vector<uint8_t> Render(const BitMatrix& m, View view, int& size)
{
	constexpr int scale = 3, quiet = 4;
	const int n = m.width();
	size = (n + 2 * quiet) * scale;
	const uint8_t dark = view == View::Inverted ? 255 : 0, light = 255 - dark;
	std::vector<uint8_t> pixels(static_cast<size_t>(size) * size, light);
	for (int y = 0; y < n; ++y)
		for (int x = 0; x < n; ++x) {
			int sx = x, sy = y;
			if (view == View::QuarterTurn) sx = n - 1 - y, sy = x;
			if (view == View::Mirrored) sx = n - 1 - x;
			if (!m.get(sx, sy)) continue;
			for (int dy = 0; dy < scale; ++dy)
				for (int dx = 0; dx < scale; ++dx)
					pixels[static_cast<size_t>((y + quiet) * scale + dy) * size + (x + quiet) * scale + dx] = dark;
		}
	return pixels;
}

std::vector<Result> ReadAll(const BitMatrix& m, View view)
{
	int size = 0;
	const auto pixels = Render(m, view, size);
	return ReadBarcodes({pixels.data(), size, size, ImageFormat::Lum},
						ReaderOptions().setEnabledFormats(BarcodeFormat::Aztec));
}

// Reads the symbol in every view and checks the bytes (and, when given, the text) read back.
void ExpectRoundTrip(const BitMatrix& m, const std::string& bytes, const std::string& text = {})
{
	for (View view : VIEWS) {
		SCOPED_TRACE(Name(view));
		const auto results = ReadAll(m, view);
		ASSERT_EQ(results.size(), 1u);
		const Result& r = results[0];
		EXPECT_EQ(std::string(r.bytes().begin(), r.bytes().end()), bytes);
		if (!text.empty()) {
			EXPECT_EQ(r.text(), text);
		}
		EXPECT_EQ(r.isMirrored(), view == View::Mirrored);
		EXPECT_EQ(r.isInverted(), view == View::Inverted);
	}
}

// Bytes as the code points 0-255, which the writer with encoding Unknown writes back as exactly these bytes.
std::wstring Latin1(const std::string& bytes)
{
	std::wstring w;
	for (char c : bytes) w += static_cast<wchar_t>(static_cast<uint8_t>(c));
	return w;
}

std::string Repeat(const std::string& s, int n)
{
	std::string r;
	for (int i = 0; i < n; ++i) r += s;
	return r;
}

std::string AllBytes()
{
	std::string s;
	for (int i = 0; i < 256; ++i) s += static_cast<char>(i);
	return s;
}

// A text of the given length that changes mode often: capitals, lower case, digits, punctuation and its
// pairs, mixed-mode controls, CR LF and bytes outside every mode.
std::string MixedText(int length)
{
	static const std::string pieces[] = {
		"Aztec ", "CODE ",     "2026-12-16, ", "x@y.z ",   "12.50. ", "\r\n",       "\xE9t\xE9 ",
		"~|^_ ",  "(a+b)*c; ", "Q: ",          "\x01\x1b", "[{}] ",   "0123456789 "};
	std::string s;
	for (int i = 0; static_cast<int>(s.size()) < length; i = (i * 7 + 3) % 13) s += pieces[i];
	s.resize(length);
	return s;
}

} // namespace

TEST(AZWriterTest, RoundTripOfEveryMode)
{
	const std::vector<std::pair<const char*, std::string>> texts = {
		{"UPPER", "ABC"},
		{"UPPER and LOWER with shifts and latches", "Hello World, hello WORLD aBc AbC"},
		{"DIGIT runs with period and comma", "0123456789 12.50 1,000.00 3.14. 2, 4"},
		{"MIXED controls", "a@b\\c^d_e`f|g~h\x01\x02\x0c\x0d\x1b\x1c\x1d\x1e\x1f\x7f"},
		{"PUNCT singles and runs", "!\"#$%&'()*+,-./:;<=>?[]{} !?!?!? (x) [y] {z}"},
		{"pairs", "A. B, C: D\r\nE. f, g: h\r\n. , : "},
		{"CR without LF and colon without space", "A\rB:C.D,E"},
		{"binary: every byte", AllBytes()},
		{"binary runs of 31, 40, 62, 63 and 70 bytes", Repeat("\xC0", 31) + "A" + Repeat("\xC1", 40) + "b" +
														   Repeat("\xC2", 62) + "C" + Repeat("\xC3", 63) + "d" +
														   Repeat("\xC4", 70)},
		{"mode changes", MixedText(600)},
	};
	for (int ecc : {0, 23, 50, 100})
		for (const auto& [what, bytes] : texts) {
			SCOPED_TRACE(std::string(what) + ", " + std::to_string(ecc) + " %");
			Aztec::Writer writer;
			writer.setEccPercent(ecc).setEncoding(CharacterSet::Unknown);
			ExpectRoundTrip(writer.encode(Latin1(bytes), 0, 0), bytes);
		}
}

TEST(AZWriterTest, RoundTripOfEverySize)
{
	// Compact 1-4 layers and a spread of full-range sizes (every codeword size, the 12- and 27-layer symbols
	// whose outermost reference line lies next to the border, the largest), each filled close to capacity.
	for (int layers : {-1, -2, -3, -4, 1, 2, 3, 4, 5, 8, 9, 12, 16, 22, 23, 27, 32}) {
		SCOPED_TRACE("layers " + std::to_string(layers));
		int lo = 1, hi = 3000; // longest MixedText that fits
		while (lo < hi) {
			const int mid = (lo + hi + 1) / 2;
			try {
				Aztec::Encoder::Encode(MixedText(mid), 23, layers);
				lo = mid;
			} catch (const std::invalid_argument&) {
				hi = mid - 1;
			}
		}
		const std::string bytes = MixedText(lo);
		Aztec::Writer writer;
		writer.setEccPercent(23).setLayers(layers).setEncoding(CharacterSet::Unknown);
		const BitMatrix m = writer.encode(Latin1(bytes), 0, 0);
		const int base = (layers < 0 ? 11 : 14) + 4 * std::abs(layers);
		EXPECT_EQ(m.width(), layers < 0 ? base : base + 1 + 2 * ((base / 2 - 1) / 15));
		ExpectRoundTrip(m, bytes);
	}
}

TEST(AZWriterTest, EciAndGs1)
{
	const std::string utf8 = "Gr\xC3\xBC\xC3\x9F"
							 "e \xE6\x97\xA5\xE6\x9C\xAC \xE2\x9C\x93";
	ExpectRoundTrip(Aztec::Writer().setEncoding(CharacterSet::UTF8).encode(utf8, 0, 0), utf8, utf8);

	const std::string greek = "\xCE\x91\xCE\xBB\xCF\x86\xCE\xB1"; // Alpha lambda phi alpha in UTF-8
	const std::string greekBytes = "\xC1\xEB\xF6\xE1";            // the same in ISO-8859-7
	ExpectRoundTrip(Aztec::Writer().setEncoding(CharacterSet::ISO8859_7).encode(greek, 0, 0), greekBytes, greek);

	// The default ISO-8859-1 needs no ECI.
	const std::string latin1 = "caf\xC3\xA9";
	ExpectRoundTrip(Aztec::Writer().encode(latin1, 0, 0), "caf\xE9", latin1);

	const std::string gs1 = "0112345678901231\x1d"
							"10ABC123\x1d"
							"21xyz";
	const BitMatrix m = Aztec::Writer().setGs1(true).encode(gs1, 0, 0);
	ExpectRoundTrip(m, gs1);
	const auto r = ReadAll(m, View::Upright);
	ASSERT_EQ(r.size(), 1u);
	EXPECT_EQ(r[0].symbologyIdentifier(), "]z1");
	EXPECT_EQ(r[0].text(TextMode::HumanReadable), "(01)12345678901231(10)ABC123(21)xyz");
}

// A GS in a text that is not GS1 is data, also where an FNC1 could stand (first, after a letter, after two
// digits): it reads back in place, with the plain identifier. GS1 data keeps its FNC1 and separators.
TEST(AZWriterTest, GroupSeparatorWhereFnc1MayStand)
{
	const std::string GS = "\x1D";
	struct Case {
		const char* what;
		std::string text;
		CharacterSet encoding;
		bool gs1;
		const char* identifier;
	};
	const Case cases[] = {
		{"first", GS + "ABC", CharacterSet::ISO8859_1, false, "]z0"},
		{"alone", GS, CharacterSet::ISO8859_1, false, "]z0"},
		{"after a letter", "A" + GS + "B", CharacterSet::ISO8859_1, false, "]z0"},
		{"after two digits", "12" + GS + "34", CharacterSet::ISO8859_1, false, "]z0"},
		{"mid-text", "AB" + GS + "CD" + GS + GS + "12", CharacterSet::ISO8859_1, false, "]z0"},
		{"first, after an ECI", GS + "ABC", CharacterSet::UTF8, false, "]z0"},
		{"after two digits, after an ECI", "12" + GS + "34", CharacterSet::UTF8, false, "]z0"},
		{"GS1", "0109521234543213", CharacterSet::ISO8859_1, true, "]z1"},
		{"GS1 with a separator", "10AB12" + GS + "0109521234543213", CharacterSet::ISO8859_1, true, "]z1"},
		{"GS1 with a separator after two digits", "10" + GS + "0109521234543213", CharacterSet::ISO8859_1, true, "]z1"},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.what);
		const BitMatrix m = Aztec::Writer().setEncoding(c.encoding).setGs1(c.gs1).encode(c.text, 0, 0);
		ExpectRoundTrip(m, c.text);
		const auto r = ReadAll(m, View::Upright);
		ASSERT_EQ(r.size(), 1u);
		EXPECT_EQ(r[0].symbologyIdentifier(), c.identifier);
		if (!c.gs1) {
			EXPECT_EQ(r[0].text(TextMode::Decoded), c.text);
		}
	}
}

TEST(AZWriterTest, RuneAndOutputSize)
{
	const BitMatrix rune = Aztec::Writer().setLayers(255).encode("A", 0, 0);
	EXPECT_EQ(rune.width(), 11);
	for (View view : VIEWS) {
		const auto r = ReadAll(rune, view);
		ASSERT_EQ(r.size(), 1u) << Name(view);
		EXPECT_EQ(r[0].text(), "065") << Name(view);
	}

	// A rune holds one byte value, read back as its number, in the character sets that need no ECI.
	struct Rune {
		std::wstring text;
		CharacterSet encoding;
		const char* number;
	};
	for (const auto& [text, encoding, number] :
		 {Rune{std::wstring(1, L'\0'), CharacterSet::ISO8859_1, "000"}, Rune{L"\u00FF", CharacterSet::ISO8859_1, "255"},
		  Rune{L"*", CharacterSet::Unknown, "042"}, Rune{L"~", CharacterSet::ASCII, "126"}}) {
		SCOPED_TRACE(number);
		const auto r = ReadAll(Aztec::Writer().setLayers(255).setEncoding(encoding).encode(text, 0, 0), View::Upright);
		ASSERT_EQ(r.size(), 1u);
		EXPECT_EQ(r[0].text(), number);
		EXPECT_EQ(r[0].symbologyIdentifier(), "]zC");
	}

	// No quiet zone by default; scaled by whole modules to the requested size.
	EXPECT_EQ(Aztec::Writer().encode("ABC", 0, 0).width(), 15);
	EXPECT_EQ(Aztec::Writer().setQuietZone(2).encode("ABC", 0, 0).width(), 19);
	const BitMatrix big = Aztec::Writer().setQuietZone(1).encode("ABC", 100, 100);
	EXPECT_GE(big.width(), 100);
	EXPECT_EQ(big.width(), big.height());

	// UTF-8 and wide input of the same text give the same symbol.
	EXPECT_EQ(Aztec::Writer().encode(std::string("Stra\xC3\x9F"
												 "e"),
									 0, 0),
			  Aztec::Writer().encode(L"Stra\u00DFe", 0, 0));
}

TEST(AZWriterTest, RefusedInput)
{
	ExpectInvalidArgument([] { Aztec::Writer().encode("", 0, 0); }, "Found empty contents");
	ExpectInvalidArgument([] { Aztec::Writer().encode("A", -1, 0); }, "Requested dimensions are invalid");
	ExpectInvalidArgument([] { Aztec::Writer().setQuietZone(-1).encode("A", 0, 0); },
						  "Requested quiet zone is invalid");
	ExpectInvalidArgument([] { Aztec::Writer().encode(std::string("A\xFF"), 0, 0); }, "Unexpected charcode");
	ExpectInvalidArgument([] { Aztec::Writer().encode(L"\u65E5", 0, 0); }, "Unexpected charcode");
	ExpectInvalidArgument([] { Aztec::Writer().setLayers(-5).encode("A", 0, 0); }, "Illegal value for layers: -5");
	ExpectInvalidArgument([] { Aztec::Writer().setLayers(33).encode("A", 0, 0); }, "Illegal value for layers: 33");
	ExpectInvalidArgument([] { Aztec::Writer().setLayers(-1).encode(std::string(20, 'A'), 0, 0); },
						  "Data to large for user specified layer");
	ExpectInvalidArgument([] { Aztec::Writer().encode(std::string(1600, 'A') + std::string(1500, 'a'), 0, 0); },
						  "Data too large for an Aztec code");
	ExpectInvalidArgument([] { Aztec::Writer().setEccPercent(-10).encode("A", 0, 0); },
						  "Illegal value for error correction percentage: -10");
	ExpectInvalidArgument([] { Aztec::Writer().setEccPercent(150).encode("A", 0, 0); },
						  "Illegal value for error correction percentage: 150");
	ExpectInvalidArgument([] { Aztec::Writer().setLayers(255).encode("AB", 0, 0); }, "A rune holds exactly one byte");
	// A rune has no room for an ECI or FLG(0): a character set that needs an ECI, or GS1, is refused rather
	// than dropped, also where the text would be a single byte.
	for (auto [text, encoding] : {std::pair{"A", CharacterSet::UTF8},
								  {"\xC3\xA9", CharacterSet::UTF8},
								  {"\xE2\x82\xAC", CharacterSet::Cp1252},
								  {"A", CharacterSet::Shift_JIS},
								  {"A", CharacterSet::UTF16BE},
								  {"A", CharacterSet::BINARY}}) {
		SCOPED_TRACE(ToString(encoding));
		ExpectInvalidArgument(
			[&, text = text, encoding = encoding] {
				Aztec::Writer().setLayers(255).setEncoding(encoding).encode(text, 0, 0);
			},
			"A rune holds no ECI: use the character set ISO-8859-1");
	}
	ExpectInvalidArgument([] { Aztec::Writer().setLayers(255).setGs1(true).encode("1", 0, 0); },
						  "A rune holds no GS1 data");
}
