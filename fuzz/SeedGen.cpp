// Writes the seed inputs of the fuzz targets: reduced copies of the sample images for the read target,
// module matrices of encoded symbols for the decoder target, and a few texts and byte strings for the
// writer and transcoding targets. Usage: symbra_fuzz_seedgen SAMPLES_DIR SEEDS_DIR

#include "FuzzDecoders.h"
#include "FuzzHarness.h"
#include "FuzzWriters.h"
#include "ImageLoader.h"
#include "PatternRow.h"
#include "pdf417/PDFDetector.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <jpeglib.h>
#include <string>
#include <vector>

using namespace Symbra;
namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

// Creates missing parent directories first, so a caller can name a seed directory that does not
// exist yet. A file of the same name is replaced, which means that of two seeds with one name the
// later one stays.
void Write(const fs::path& file, const Bytes& bytes)
{
	fs::create_directories(file.parent_path());
	std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// Low byte first, and just the lowest 16 bits are kept: 300 becomes 0x2C, 0x01. The seed headers
// below use this order for sizes, codewords and coordinates.
void Put16(Bytes& b, int v)
{
	b.push_back(v & 0xFF);
	b.push_back((v >> 8) & 0xFF);
}

// The read target's header for a luminance image with default options (all formats).
Bytes ReadHeader(int width, int height, uint8_t formatByte = 0)
{
	Bytes b;
	// Sizes are stored minus one, so a side of 128 is written as 127, 0. The header comes to 17
	// bytes, and the callers append the pixels right behind it, row by row.
	Put16(b, width - 1);
	Put16(b, height - 1);
	b.push_back(formatByte);                                 // format
	b.push_back(0);                                          // no rotation
	// The flags add up to 0x12F, stored as 0x2F, 0x01.
	Put16(b, 0x001 | 0x002 | 0x004 | 0x008 | 0x020 | 0x100); // the default flags
	b.push_back(0 | (2 << 2));                               // hybrid binarizer, human-readable text
	b.push_back(1);                                          // factor 3
	b.push_back(125);                                        // limit 500
	b.push_back(0);                                          // no symbol limit
	b.push_back(2);                                          // two lines
	b.push_back(0), b.push_back(0), b.push_back(0);          // all formats
	b.push_back(0);                                          // no fallback character set
	return b;
}

// Gray version of the image reduced by box averaging over factor x factor pixels.
std::vector<uint8_t> Reduce(const Support::LoadedImage& img, int factor, int& w, int& h)
{
	// Integer division drops the columns and rows at the right and bottom that do not fill a whole
	// box: a width of 301 with factor 3 gives 100, and the last column is ignored. The caller
	// needs w and h to index the result.
	w = img.width / factor, h = img.height / factor;
	std::vector<uint8_t> out(static_cast<size_t>(w) * h);
	for (int y = 0; y < h; ++y)
		for (int x = 0; x < w; ++x) {
			int sum = 0;
			for (int dy = 0; dy < factor; ++dy)
				for (int dx = 0; dx < factor; ++dx) {
					const uint8_t* p =
						&img.pixels[(static_cast<size_t>(y * factor + dy) * img.width + x * factor + dx) *
									img.channels];
					// Three-channel pixels count with the plain mean of their channels, others
					// with their first channel. Each term is at most 255, so the box mean below
					// fits in a byte again.
					sum += img.channels == 3 ? (p[0] + p[1] + p[2]) / 3 : p[0];
				}
			out[static_cast<size_t>(y) * w + x] = static_cast<uint8_t>(sum / (factor * factor));
		}
	return out;
}

// Turns each loadable sample into a small gray seed named after the file without its extension,
// then adds two seeds from a symbol encoded here. An image that fails to load is skipped, and the
// others are still written.
void ReadSeeds(const fs::path& samples, const fs::path& dir)
{
	std::vector<fs::path> files;
	for (auto& e : fs::directory_iterator(samples))
		if (e.path().extension() == ".png" || e.path().extension() == ".jpg") files.push_back(e.path());
	// Sorting fixes which file wins when two samples share a stem: a.jpg comes before a.png, both
	// write the seed "a", and the one from a.png stays. Directory order alone is unspecified.
	std::sort(files.begin(), files.end());
	for (auto& file : files) {
		Support::LoadedImage img;
		std::string error;
		if (!Support::LoadImage(file.string(), img, error)) continue;
		int w = 0, h = 0, x0 = 0, y0 = 0;
		std::vector<uint8_t> gray;
		if (img.width >= 2 * img.height || img.height >= 2 * img.width) {
			// linear symbol: keep the bars, take a band of 8 lines across them
			const int side = std::max(img.width, img.height);
			// The factor is rounded up so that the longer side ends at or below READ_MAX_SIDE. The
			// branch below does the same with 128: a side of 300 gives (300 + 127) / 128 = 3 and
			// shrinks to 100.
			gray = Reduce(img, (side + Fuzz::READ_MAX_SIDE - 1) / Fuzz::READ_MAX_SIDE, w, h);
		} else {
			gray = Reduce(img, (std::max(img.width, img.height) + 127) / 128, w, h);
		}
		// The crop works on the reduced size, so the aspect ratio is tested again. With w = 200
		// and h = 50 the band gets ch = 8 and y0 = 21, centred on the height; a side already below
		// 8 is kept whole.
		int cw = w, ch = h;
		if (w >= 2 * h) ch = std::min(h, 8), y0 = (h - ch) / 2;
		if (h >= 2 * w) cw = std::min(w, 8), x0 = (w - cw) / 2;
		// The header has to carry the cropped size, not w and h, because exactly cw * ch pixels
		// follow it.
		Bytes seed = ReadHeader(cw, ch);
		for (int y = y0; y < y0 + ch; ++y)
			for (int x = x0; x < x0 + cw; ++x) seed.push_back(gray[static_cast<size_t>(y) * w + x]);
		Write(dir / file.stem(), seed);
	}

	// An encoded QR symbol at 2 pixels per module, once as luminance and once as RGB, turned by 90 degrees.
	auto sym =
		QRCode::Encode(L"Symbra fuzz seed", QRCode::ErrorCorrectionLevel::Medium, CharacterSet::Unknown, 0, false);
	BitMatrix m = Inflate(std::move(sym.modules), 0, 0, 2);
	// The doubling happens in the loop below and not in the matrix: pixel x reads module x / 2, so
	// pixels 0 and 1 both show module 0. One side length is enough because a QR symbol is square.
	const int s = m.width() * 2;
	Bytes lum = ReadHeader(s, s), rgb = ReadHeader(s, s, 1);
	// Byte 5 is the rotation byte, after two bytes of width, two of height and the format. The
	// pixels themselves are written upright in both seeds; the turn is requested through this byte
	// alone.
	rgb[5] = 1;
	for (int y = 0; y < s; ++y)
		for (int x = 0; x < s; ++x) {
			const uint8_t v = m.get(x / 2, y / 2) ? 0 : 255;
			lum.push_back(v);
			for (int c = 0; c < 3; ++c) rgb.push_back(v);
		}
	Write(dir / "encoded-qr-lum", lum);
	Write(dir / "encoded-qr-rgb-rot90", rgb);
}

// Lays out a decoder seed as two header bytes followed by the modules row by row, one bit each.
// Bits run on across row ends without padding, and just the last byte is filled up with zeros: 21
// x 21 modules are 441 bits, so 56 bytes after the header.
Bytes PackModules(uint8_t type, uint8_t versionByte, const BitMatrix& m)
{
	Bytes b = {type, versionByte};
	size_t bit = 0;
	for (int y = 0; y < m.height(); ++y)
		for (int x = 0; x < m.width(); ++x, ++bit) {
			// A fresh zero byte is added before its first bit is set, so back() never touches the
			// header. Bit 10, for example, lands in the second data byte with mask 0x80 >> 2 =
			// 0x20.
			if (bit % 8 == 0) b.push_back(0);
			if (m.get(x, y)) b.back() |= 0x80 >> (bit % 8);
		}
	return b;
}

// Encodes symbols with known settings and stores their modules without an image. The modules carry
// no size of their own in the seed, so the version byte has to match the version that was encoded.
void DecodeSeeds(const fs::path& dir)
{
	struct Item {
		const wchar_t* text;
		QRCode::ErrorCorrectionLevel level;
		CharacterSet cs;
		int version;
		const char* name;
	};
	using QRCode::ErrorCorrectionLevel;
	const Item items[] = {
		{L"01234567890123456789", ErrorCorrectionLevel::Low, CharacterSet::Unknown, 1, "v1-numeric"},
		{L"HELLO WORLD $%*+-./:", ErrorCorrectionLevel::Medium, CharacterSet::Unknown, 2, "v2-alnum"},
		{L"Gr\u00fc\u00dfe aus K\u00f6ln", ErrorCorrectionLevel::Quartile, CharacterSet::ISO8859_1, 5, "v5-eci-latin1"},
		{L"\u65e5\u672c\u8a9e UTF-8 \u2713", ErrorCorrectionLevel::High, CharacterSet::UTF8, 7, "v7-eci-utf8"},
		{L"\u6f22\u5b57\u70b9\u8317", ErrorCorrectionLevel::Low, CharacterSet::Shift_JIS, 3, "v3-kanji"},
		{L"https://example.com/some/longer/path?with=query&and=more", ErrorCorrectionLevel::Medium,
		 CharacterSet::Unknown, 10, "v10-byte"},
	};
	for (auto& it : items) {
		auto sym = QRCode::Encode(it.text, it.level, it.cs, it.version, false);
		// The byte holds the version minus one, so version 1 is 0 and version 10 is 9. The
		// literals 24 and 39 below follow the same rule for versions 25 and 40 and must change
		// together with them.
		Write(dir / it.name, PackModules(0, static_cast<uint8_t>(it.version - 1), sym.modules));
	}
	// large versions, with version information and many blocks
	const std::wstring digits(1500, L'7');
	auto v25 = QRCode::Encode(digits, ErrorCorrectionLevel::Medium, CharacterSet::Unknown, 25, false);
	Write(dir / "v25-numeric", PackModules(0, 24, v25.modules));
	// A lower-case letter is outside the QR alphanumeric set, so this text needs byte mode. Its
	// length has to stay within what version 40 holds at the High level, since the version is
	// fixed.
	const std::wstring bytes(1200, L'x');
	auto v40 = QRCode::Encode(bytes, ErrorCorrectionLevel::High, CharacterSet::Unknown, 40, false);
	Write(dir / "v40-byte", PackModules(0, 39, v40.modules));
	// Unlike the symbols above, this one is encoded with version argument 0, while the header byte
	// states version 1. The text must therefore stay short enough for a version 1 symbol.
	auto gs1 = QRCode::Encode(L"0101234567890128", ErrorCorrectionLevel::Low, CharacterSet::Unknown, 0, true);
	Write(dir / "v1-gs1", PackModules(0, 0, gs1.modules));
}

// Builds seeds of eight setting bytes, in the order of the Item fields, followed by the text as
// raw UTF-8 without a terminator.
void WriteSeeds(const fs::path& dir)
{
	struct Item {
		uint8_t level, encoding, version, mask, qz, width, height, switches;
		const char* text;
		const char* name;
	};
	// Some literals are split because a hex escape takes in every hex digit that follows: in one
	// piece, \x9f and the letter e would be read as a single escape \x9fe. Keep the split when
	// editing such texts.
	const Item items[] = {
		{0, 0, 0, 0, 5, 16, 16, 0, "0123456789", "numeric"},
		{1, 0, 0, 3, 5, 16, 16, 0, "HELLO WORLD", "alnum"},
		{2, static_cast<uint8_t>(CharacterSet::UTF8), 0, 0, 1, 16, 16, 0,
		 "Gr\xc3\xbc\xc3\x9f"
		 "e \xe2\x9c\x93",
		 "utf8"},
		{3, static_cast<uint8_t>(CharacterSet::Shift_JIS), 0, 0, 5, 100, 100, 2, "\xe6\xbc\xa2\xe5\xad\x97", "kanji"},
		{0, 0, 8, 5, 5, 16, 16, 1, "0101234567890128", "gs1-v8"},
	};
	for (auto& it : items) {
		Bytes b = {it.level, it.encoding, it.version, it.mask, it.qz, it.width, it.height, it.switches};
		// strlen stops at the first zero byte, so texts in this table cannot contain one.
		b.insert(b.end(), it.text, it.text + strlen(it.text));
		Write(dir / it.name, b);
	}
	// long texts: large versions in every mode
	Bytes digits = {1, 0, 0, 0, 5, 16, 16, 0};
	digits.insert(digits.end(), 2000, '5');
	Write(dir / "numeric-long", digits);
	Bytes alnum = {0, 0, 0, 0, 5, 16, 16, 0};
	// The literal has exactly 45 characters, the QR alphanumeric set, so i % 45 walks through it
	// and wraps before the terminator.
	for (int i = 0; i < 1200; ++i) alnum.push_back("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 $%*+-./:"[i % 45]);
	Write(dir / "alnum-long", alnum);
	Bytes utf8 = {3, static_cast<uint8_t>(CharacterSet::UTF8), 0, 0, 5, 16, 16, 0};
	// Each round adds a three-byte UTF-8 character and an ASCII letter, which makes 1200 bytes for
	// 600 characters and mixes sequence lengths throughout.
	for (int i = 0; i < 300; ++i) utf8.insert(utf8.end(), {0xE2, 0x9C, 0x93, 'a'});
	Write(dir / "utf8-long", utf8);
}

void ZueciSeeds(const fs::path& dir)
{
	struct Item {
		uint8_t eci, flags, repl;
		// A byte vector and not a C string, because the data may hold zero bytes, as the utf16be
		// entry does.
		Bytes bytes;
		const char* name;
	};
	const Item items[] = {
		{26, 0, 0, {'G', 'r', 0xC3, 0xBC, 0xC3, 0x9F, 0xE2, 0x9C, 0x93, 0xF0, 0x9F, 0x98, 0x80}, "utf8"},
		{3, 1, 1, {'A', 0x80, 0xE9, 0xFF}, "latin1"},
		{20, 2, 1, {0x5C, 0x7E, 0x93, 0xFA, 0x96, 0x7B, 0xB1, 0xF0, 0x40}, "sjis"},
		{32, 0, 1, {0x81, 0x30, 0x81, 0x30, 0xB0, 0xA1, 0x90, 0x30, 0x81, 0x30, 0xFE, 0x51}, "gb18030"},
		{25, 0, 1, {0xD8, 0x3D, 0xDE, 0x00, 0x00, 0x41, 0xDC, 0x00}, "utf16be"},
		{28, 0, 1, {0xA4, 0x40, 0xC6, 0xA1, 0xF9, 0xD5}, "big5"},
		{30, 0, 1, {0xB0, 0xA1, 0xC8, 0xFE, 0x41}, "ksx1001"},
		{0, 0, 0, {0x80, 0x9B, 0xE0, 0xFE}, "cp437"},
	};
	for (auto& it : items) {
		// Three settings from the table and two zero bytes form a five-byte header; the bytes to
		// convert start at offset 5.
		Bytes b = {it.eci, it.flags, it.repl, 0, 0};
		b.insert(b.end(), it.bytes.begin(), it.bytes.end());
		Write(dir / it.name, b);
	}
}

// Modules of a symbol, 8 per byte, most significant bit first, after the given header.
Bytes WithModules(Bytes header, const BitMatrix& m)
{
	// Counts from the first module and not from the start of the header, so a header of any length
	// leaves the packing unchanged. The header is a copy, and the caller's stays as it was.
	size_t bit = 0;
	for (int y = 0; y < m.height(); ++y)
		for (int x = 0; x < m.width(); ++x, ++bit) {
			if (bit % 8 == 0) header.push_back(0);
			if (m.get(x, y)) header.back() |= 0x80 >> (bit % 8);
		}
	return header;
}

// Appends by the string's own size, so zero bytes inside the text are kept, which the binary seed
// in ContentSeeds relies on.
Bytes Text(Bytes header, const std::string& text)
{
	header.insert(header.end(), text.begin(), text.end());
	return header;
}

uint8_t Cs(CharacterSet cs) { return static_cast<uint8_t>(cs); }

// Lets the writer choose the symbol size for each text and looks the size up afterwards, so the
// one header byte follows from the finished matrix and stays right when a text is changed.
void DMDecodeSeeds(const fs::path& dir)
{
	struct Item {
		const char* text;
		DataMatrix::SymbolShape shape;
		CharacterSet cs;
		bool gs1;
		const char* name;
	};
	using DataMatrix::SymbolShape;
	const Item items[] = {
		{"Hello", SymbolShape::Square, CharacterSet::Unknown, false, "ascii-square"},
		{"HI C40 TEXT 12345678", SymbolShape::Rectangle, CharacterSet::Unknown, false, "c40-rect"},
		{"text mode lower case", SymbolShape::Square, CharacterSet::Unknown, false, "text"},
		{"X12*DATA>123 X12*DATA>123", SymbolShape::Square, CharacterSet::Unknown, false, "x12"},
		{"EDIFACT: ABC123 EDIFACT", SymbolShape::Square, CharacterSet::Unknown, false, "edifact"},
		{"Gr\xc3\xbc\xc3\x9f\x65 \xe2\x9c\x93", SymbolShape::Any, CharacterSet::UTF8, false, "eci-utf8"},
		{"\xc3\xa9\xc3\xbf\x01\x02\x03\xc2\x80\xc2\x81\xc2\x82\xc2\x83\xc2\x84", SymbolShape::Any,
		 CharacterSet::Unknown, false, "base256"},
		{"0112345678901231\x1d"
		 "10ABC123",
		 SymbolShape::Square, CharacterSet::Unknown, true, "gs1"},
	};
	for (auto& it : items) {
		// The quiet zone has to be 0: the lookup below needs the bare symbol size, and a margin
		// would also be packed as modules.
		auto m = DataMatrix::Writer().setShape(it.shape).setEncoding(it.cs).setGs1(it.gs1).setQuietZone(0).encode(
			std::string(it.text), 0, 0);
		// The height goes first here, which matters for rectangular symbols. The number is stored
		// minus one.
		auto* v = DataMatrix::VersionForDimensions(m.height(), m.width());
		Write(dir / it.name, WithModules({static_cast<uint8_t>(v->number - 1)}, m));
	}
	// a large symbol with several blocks
	auto big = DataMatrix::Writer().setQuietZone(0).encode(std::string(600, '7') + std::string(200, 'q'), 0, 0);
	Write(dir / "large",
		  WithModules({static_cast<uint8_t>(DataMatrix::VersionForDimensions(big.height(), big.width())->number - 1)},
					  big));
}

// Stores each symbol behind six bytes: form flags, layers minus one, data words minus one in two
// bytes, the rune value and a zero. Except for the rune, the layer argument is 0, and the header
// takes what the encoder reports back.
void AztecDecodeSeeds(const fs::path& dir)
{
	struct Item {
		std::string data;
		int layers;
		int eci;
		bool gs1;
		const char* name;
	};
	const Item items[] = {
		{"Aztec", 0, -1, false, "compact-1"},
		{"Aztec code with MIXED, punct. & digits 0123456789", 0, -1, false, "compact-modes"},
		{std::string(120, 'z') + "0123456789", 0, -1, false, "full"},
		{"\xe2\x9c\x93 utf-8", 0, 26, false, "eci-utf8"},
		{"0112345678901231\x1d"
		 "10ABC",
		 0, -1, true, "gs1"},
		{std::string(300, '\x80') + "binary", 0, -1, false, "binary-full"},
		{"R", Aztec::Encoder::RUNE_LAYERS, -1, false, "rune"},
	};
	for (auto& it : items) {
		auto enc = Aztec::Encoder::Encode(it.data, Aztec::Encoder::DEFAULT_EC_PERCENT, it.layers, it.eci, it.gs1);
		// A rune reports zero layers. Without this case, layers minus one would wrap to 255 in its
		// byte; the header stores 0 for layers and words instead and sets flag 8.
		const bool rune = enc.layerCount == 0;
		Bytes header = {static_cast<uint8_t>((enc.compactForm ? 1 : 0) | (rune ? 8 : 0)),
						static_cast<uint8_t>(rune ? 0 : enc.layerCount - 1)};
		Put16(header, rune ? 0 : enc.dataWordCount - 1);
		// The rune's value is its single data byte, so "R" is stored as 82.
		header.push_back(rune ? static_cast<uint8_t>(it.data[0]) : 0);
		header.push_back(0);
		Write(dir / it.name, WithModules(header, enc.modules));
	}
}

// Builds a full codeword sequence: length, data, error correction. The length counts itself and
// the data but not the error correction, so 10 data codewords give 11. It must be inserted before
// the error correction is computed, because that covers it too.
std::vector<int> PdfCodewords(const std::wstring& text, Pdf417::Compaction compaction, CharacterSet cs, int ecCount)
{
	auto cw = Pdf417::HighLevelEncoder::EncodeHighLevel(text, compaction, cs);
	cw.insert(cw.begin(), static_cast<int>(cw.size()) + 1);
	auto ec = Pdf417::Testing::ErrorCorrection(cw, ecCount);
	cw.insert(cw.end(), ec.begin(), ec.end());
	return cw;
}

void PDFCodewordSeeds(const fs::path& dir)
{
	struct Item {
		const wchar_t* text;
		Pdf417::Compaction compaction;
		CharacterSet cs;
		uint8_t selector;
		const char* name;
	};
	using Pdf417::Compaction;
	const Item items[] = {
		{L"PDF417 Text Compaction, mixed 123 & punct!", Compaction::Auto, CharacterSet::ISO8859_1, 4, "text"},
		{L"12345678901234567890123456789012345678901234", Compaction::Numeric, CharacterSet::ISO8859_1, 4, "numeric"},
		{L"bytes \u00e9\u00ff\u00c0 and more bytes", Compaction::Byte, CharacterSet::ISO8859_1, 4, "byte"},
		{L"\u65e5\u672c\u8a9e utf-8", Compaction::Auto, CharacterSet::UTF8, 4, "eci-utf8"},
		{L"Erasures 0123", Compaction::Auto, CharacterSet::ISO8859_1, 1 | 4, "erasures"},
		{L"Bit stream only 98765432109876543210", Compaction::Auto, CharacterSet::ISO8859_1, 2 | 4, "bitstream"},
	};
	for (auto& it : items) {
		// Three header bytes come before the codewords. The third is 3 for a selector with bit 1
		// set, here just the erasures entry, and 0 otherwise.
		Bytes b = {it.selector, 2, static_cast<uint8_t>(it.selector & 1 ? 3 : 0)};
		// PDF417 codewords go up to 928 and do not fit in a byte, so each takes two: 900 becomes
		// 0x84, 0x03.
		for (int c : PdfCodewords(it.text, it.compaction, it.cs, 8)) Put16(b, c);
		Write(dir / it.name, b);
	}
	// Macro PDF417: segment index 0, file id 017053, last segment, file name
	Bytes macro = {4, 2, 0};
	// The sequence is written out by hand, so the length and error correction are added below in
	// the same order as in PdfCodewords. 111, 100 is the segment index in base 900: 111 * 900 +
	// 100 = 100000, a leading 1 followed by the digits 00000.
	std::vector<int> cw = {900, 453, 178, 121, 239, 928, 111, 100, 17, 53, 922};
	// Eleven codewords give a length of 12; with 8 for error correction, 20 codewords or 40 bytes
	// follow the header.
	cw.insert(cw.begin(), static_cast<int>(cw.size()) + 1);
	auto ec = Pdf417::Testing::ErrorCorrection(cw, 8);
	cw.insert(cw.end(), ec.begin(), ec.end());
	for (int c : cw) Put16(macro, c);
	Write(dir / "macro", macro);
}

// Renders a symbol, lets the detector find it and stores the corners it reports together with the
// modules, so the seed starts from positions that belong to a real symbol.
void PDFScanSeeds(const fs::path& dir)
{
	struct Item {
		const char* text;
		bool compact;
		int cols;
		const char* name;
	};
	const Item items[] = {{"PDF417 scanning seed", false, 2, "normal"},
						  {"Compact PDF417", true, 2, "compact"},
						  {"0123456789012345678901234567890123456789", false, 4, "numeric-4cols"}};
	for (auto& it : items) {
		Pdf417::Writer writer;
		// Passing the same column count twice pins the width of the symbol, while the number of
		// rows can still follow the text.
		writer.setMargin(4).setCompact(it.compact).setDimensions(it.cols, it.cols, 3, 30);
		BitMatrix m = writer.encode(std::string(it.text), 0, 0);
		auto found = Pdf417::Detector::Detect(m, false, false);
		// The corners are stored beside the modules of m as it was rendered, so a result found at
		// another rotation is not used. The entry is reported and skipped, and the loop goes on.
		if (found.cornerSets.empty() || found.rotationDegrees != 0) {
			std::cerr << "PDF417 seed " << it.name << " not detected\n";
			continue;
		}
		const auto& c = found.cornerSets[0];
		Bytes b;
		Put16(b, m.width() - 1);
		Put16(b, m.height() - 1);
		uint8_t present = 0;
		// Bit i tells whether corner 4 + i was found; with all four the byte is 15.
		for (int i = 0; i < 4; ++i)
			if (c[4 + i]) present |= 1 << i;
		b.push_back(present);
		for (int i = 0; i < 4; ++i) {
			// A missing corner is written as (0, 0) to keep the header at a fixed length. Its bit
			// in present tells it from a real corner at that place.
			const auto p = c[4 + i] ? ResultPoint(*c[4 + i]) : ResultPoint(0, 0);
			// Coordinates are kept in quarter pixels with an offset of 8, so values down to -8
			// stay non-negative: x = 10.25 becomes 18.25 * 4 = 73, and a missing corner becomes
			// 32.
			Put16(b, static_cast<int>((p.x + 8) * 4));
			Put16(b, static_cast<int>((p.y + 8) * 4));
		}
		// The horizontal distance between corners 0 and 4, rounded to whole pixels, or 34 if
		// either is missing. The two bytes below allow a quarter less and a quarter more: 34 gives
		// 25 and 42.
		const int guard = c[0] && c[4] ? static_cast<int>(c[4]->x - c[0]->x + 0.5) : 34;
		b.push_back(static_cast<uint8_t>(guard * 3 / 4));
		b.push_back(static_cast<uint8_t>(guard * 5 / 4));
		Write(dir / it.name, WithModules(b, m));
	}
}

// The run lengths of up to 8 rows across a linear symbol of a sample image (thresholded at the mean).
void RowReaderSeeds(const fs::path& samples, const fs::path& dir)
{
	// Needs no sorting, unlike ReadSeeds: just .png files pass the filter below, so no two of them
	// share a stem and the order cannot change the result.
	for (auto& e : fs::directory_iterator(samples)) {
		const std::string stem = e.path().stem().string();
		// The rows below are read straight across the image, so samples whose names mark them as
		// rotated or tilted are left out.
		if (e.path().extension() != ".png" || stem.find("rot") != std::string::npos ||
			stem.find("tilt") != std::string::npos)
			continue;
		static const char* const LINEAR[] = {"codabar", "code128", "code39", "code93", "databar", "ean", "itf", "upc"};
		// rfind with position 0 can match just at the start, which makes this a prefix test: "ean"
		// accepts a stem such as "ean13-1" but not one with "ean" further on.
		if (std::none_of(std::begin(LINEAR), std::end(LINEAR), [&](const char* p) { return stem.rfind(p, 0) == 0; }))
			continue;
		Support::LoadedImage img;
		std::string error;
		if (!Support::LoadImage(e.path().string(), img, error)) continue;
		auto lum = [&](int x, int y) {
			const uint8_t* p = &img.pixels[(static_cast<size_t>(y) * img.width + x) * img.channels];
			return img.channels == 3 ? (p[0] + p[1] + p[2]) / 3 : p[0];
		};
		long sum = 0;
		for (int y = 0; y < img.height; ++y)
			for (int x = 0; x < img.width; ++x) sum += lum(x, y);
		const int mean = static_cast<int>(sum / (static_cast<long>(img.width) * img.height));
		const int rows = std::min(8, img.height);
		// The last header byte holds the row count minus one, so 8 rows are written as 7. An image
		// lower than 8 pixels gives one row per line.
		Bytes b = {255, 0x01 | 0x02 | 0x10 | (1 << 6), static_cast<uint8_t>(rows - 1)};
		for (int r = 0; r < rows; ++r) {
			// Takes the middle of each of the equal strips the height is divided into: with height
			// 80 and 8 rows, y runs 5, 15, up to 75, which keeps clear of the top and bottom
			// edges.
			const int y = (2 * r + 1) * img.height / (2 * rows);
			std::vector<uint8_t> bin(img.width);
			// Dark pixels become 1. The comparison is strict, so an image of a single gray value
			// yields no bars.
			for (int x = 0; x < img.width; ++x) bin[x] = lum(x, y) < mean;
			RunRow runs;
			GetPatternRow(Range(bin.data(), bin.data() + bin.size()), runs);
			while (runs.size() > 3 && runs.back() == 0 && runs[runs.size() - 2] == 0) runs.resize(runs.size() - 2);
			// The count below is one byte, so longer rows are cut at 255 runs. The loop above
			// removes empty runs at the end in pairs, which keeps the alternation of light and
			// dark intact.
			runs.resize(std::min<size_t>(runs.size(), 255));
			b.push_back(static_cast<uint8_t>(runs.size()));
			for (size_t i = 0; i < runs.size(); ++i) {
				// A run of 1 to 255 takes one byte. Other values are marked by a zero byte and
				// follow in two bytes, so 300 becomes 0, 0x2C, 0x01 and an empty run becomes three
				// zeros.
				if (runs[i] > 0 && runs[i] < 256) {
					b.push_back(static_cast<uint8_t>(runs[i]));
				} else {
					b.push_back(0);
					Put16(b, runs[i]);
				}
			}
		}
		Write(dir / stem, b);
	}
}

void ContentSeeds(const fs::path& dir)
{
	struct Item {
		Bytes header;
		// A std::string with its own length, because the last entry begins with a zero byte and is
		// built with an explicit size of 4; as a plain literal it would be empty.
		std::string bytes;
		const char* name;
	};
	// mark selectors: 26 is the explicit ECI 26 (UTF-8), sjis a switch to Shift_JIS, 249 the ECI 899, 252 ECI 1000
	uint8_t sjis = 128;
	while (sjis % static_cast<int>(CharacterSet::CharsetCount) != Cs(CharacterSet::Shift_JIS)) ++sjis;
	// The fourth header byte is the number of marks, and each mark adds a selector and a byte
	// count. In eci-switches the first 3 covers "abc" and the second the three bytes e2 9c 93, so
	// the switch falls right before the Shift_JIS bytes.
	const Item items[] = {
		// ]d2 GS1 (AI kind GS1)
		{{static_cast<uint8_t>(2 | (2 << 4)), 1, 0, 0},
		 "0112345678901231\x1d"
		 "10ABC123\x1d"
		 "3103000123",
		 "gs1"},
		// ]Q1 with ISO 15434 envelope
		{{static_cast<uint8_t>(8 | (1 << 4)), 0, 0, 0},
		 "[)>\x1e"
		 "06\x1d"
		 "P12345\x1d"
		 "Q100\x1e\x04",
		 "iso15434"},
		// ]z0: explicit UTF-8 after 3 bytes, then Shift_JIS as a character-set switch
		{{11, 0, 0, 2, 26, 3, sjis, 3}, "abc\xe2\x9c\x93\x93\xfa\x96\x7b", "eci-switches"},
		// fallback set Shift_JIS, no marks
		{{1, 4, Cs(CharacterSet::Shift_JIS), 0}, "\x93\xfa\x96\x7b\\", "fallback-sjis"},
		// binary ECI 899 and an ECI beyond 900
		{{11, 0, 0, 2, 249, 2, 252, 2}, std::string("\x00\xff\x80\x7f", 4), "eci-binary-unknown"},
	};
	for (auto& it : items) Write(dir / it.name, Text(it.header, it.bytes));
}

// Fills the directories of five writer targets. Each has a header of fixed length before the text:
// 15 bytes for dmwrite, 12 for azwrite, 17 for pdfwrite, 5 for linwrite and 7 for mfwrite. A
// missing or extra value would shift the start of the text.
void WriterSeeds(const fs::path& seeds)
{
	const uint8_t U8 = Cs(CharacterSet::UTF8), L1 = Cs(CharacterSet::ISO8859_1), SJ = Cs(CharacterSet::Shift_JIS);
	// Data Matrix: shape, min w/h, max w/h, quiet zone, encoding, width, height, switches, errors, positions
	Write(seeds / "dmwrite" / "ascii", Text({0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 1, 2, 3, 4}, "Hello Data Matrix 123"));
	Write(seeds / "dmwrite" / "rect-utf8",
		  Text({2, 0, 0, 0, 0, 2, U8, 188, 188, 2, 3, 9, 9, 40, 40}, "Gr\xc3\xbc\xc3\x9f\x65 \xe2\x9c\x93"));
	Write(seeds / "dmwrite" / "c40-min",
		  Text({1, 40, 40, 0, 0, 3, 0, 0, 0, 0, 5, 7, 1, 200, 3}, "ABCDEFGHIJKLMNOP 0123456789"));
	Write(seeds / "dmwrite" / "gs1", Text({0, 0, 0, 0, 0, 2, 0, 0, 0, 1, 1, 0, 0, 0, 0}, "0112345678901231\x1d"
																						 "10ABC"));
	Write(seeds / "dmwrite" / "latin1-base256",
		  Text({0, 0, 0, 0, 0, 1, L1, 0, 0, 0, 2, 5, 6, 7, 8}, "\xc3\xa9\xc3\xbf\xc3\x80 bytes"));
	// Aztec: encoding, ECC percent, layers, quiet zone, width, height, switches, errors, positions
	Write(seeds / "azwrite" / "default", Text({0, 33, 4, 1, 0, 0, 0, 3, 1, 2, 3, 4}, "Aztec writer seed"));
	Write(seeds / "azwrite" / "utf8-full", Text({U8, 50, 12, 2, 188, 188, 0, 10, 9, 8, 7, 6},
												"\xe2\x9c\x93 full range with layers 8 \xe6\x97\xa5\xe6\x9c\xac"));
	Write(seeds / "azwrite" / "compact-forced", Text({0, 23, 2, 0, 0, 0, 0, 1, 0, 0, 0, 0}, "COMPACT 2"));
	Write(seeds / "azwrite" / "gs1", Text({0, 33, 4, 0, 0, 0, 1, 2, 0, 1, 0, 1}, "0112345678901231\x1d"
																				 "10ABC"));
	Write(seeds / "azwrite" / "rune", Text({0, 33, 240, 1, 0, 0, 0, 0, 0, 0, 0, 0}, "\x2a"));
	// PDF417: encoding, level, compaction, compact, dims, margin, width, height, wide, errors, positions
	Write(seeds / "pdfwrite" / "text",
		  Text({0, 4, 0, 0, 3, 32, 5, 32, 3, 0, 0, 0, 4, 1, 2, 3, 4}, "PDF417 writer seed"));
	Write(seeds / "pdfwrite" / "numeric-l5",
		  Text({0, 7, 3, 0, 3, 32, 5, 32, 3, 0, 0, 0, 20, 9, 9, 1, 1}, "123456789012345678901234567890"));
	Write(seeds / "pdfwrite" / "utf8-compact",
		  Text({U8, 3, 0, 1, 4, 6, 5, 32, 3, 208, 160, 1, 3, 5, 6, 7, 8}, "\xe2\x9c\x93 PDF \xc3\xa9"));
	Write(seeds / "pdfwrite" / "byte",
		  Text({L1, 2, 2, 0, 3, 32, 5, 32, 3, 0, 0, 0, 1, 0, 0, 0, 0}, "\xc3\xa9t\xc3\xa9 bytes"));
	// linear: writer, quiet zone, width, height, wide
	const std::pair<uint8_t, const char*> linear[] = {{0, "A0123456789B"},
													  {1, "CODE39 -.$/+%"},
													  {1, "Full ascii: a*b"},
													  {2, "Hello, world! {~}"},
													  {3, "Symbra-128 {mixed} 0042"},
													  {3, "\xc3\xb1"
														  "0112345678901231"},
													  {4, "9638507"},
													  {5, "590123412345"},
													  {6, "00123456789012"},
													  {7, "03600029145"},
													  {8, "0123456"}};
	// Numbers the files, since several entries share a writer, and varies the settings: w0 gets
	// width 0, w1 gets 228, and w2 is the first with the wide byte set. The increment stands in
	// its own statement because argument evaluation order is unspecified.
	int i = 0;
	for (auto [w, text] : linear) {
		const int n = i++; // the file takes the number, the settings the next one
		Write(seeds / "linwrite" / ("w" + std::to_string(n) + "-" + ToString(Fuzz::LINEAR_WRITER_FORMATS[w])),
			  Text({w, 0, static_cast<uint8_t>(i % 2 ? 0 : 228), 24, static_cast<uint8_t>(i % 3 == 0)}, text));
	}
	// MultiFormatWriter: format, ECC level, margin, encoding, width, height, wide
	const std::pair<uint8_t, const char*> multi[] = {{0, "QR via MultiFormatWriter"},
													 {1, "Aztec via MFW"},
													 {2, "PDF417 via MFW"},
													 {3, "DataMatrix via MFW"},
													 {4, "A123B"},
													 {7, "Code 128"},
													 {9, "590123412345"},
													 {13, "MICRO"}};
	// The format number alone names the file, so it must be unique in the table. The level byte is
	// 2 + f % 9, which gives 2 for format 0, 9 for format 7 and 6 for format 13.
	for (auto [f, text] : multi)
		Write(seeds / "mfwrite" / ("f" + std::to_string(f)), Text({f, static_cast<uint8_t>(2 + f % 9), 3,
																   static_cast<uint8_t>(f == 0   ? U8
																						: f == 1 ? SJ
																								 : 0),
																   0, 0, 0},
																  text));
}

// Small JPEG files (gray baseline and RGB progressive) of an encoded QR symbol for the image loader target.
Bytes EncodeJpeg(int width, int height, int components, bool progressive, const std::vector<uint8_t>& pixels)
{
	jpeg_compress_struct cinfo;
	jpeg_error_mgr jerr;
	// The error manager has to be in place before jpeg_create_compress, which may already report
	// errors. The standard one prints a message and ends the program on a fatal error, so no
	// return codes are tested below.
	cinfo.err = jpeg_std_error(&jerr);
	jpeg_create_compress(&cinfo);
	unsigned char* mem = nullptr;
	unsigned long size = 0;
	// libjpeg allocates this buffer and may replace it as it grows, so mem and size are final
	// after jpeg_finish_compress.
	jpeg_mem_dest(&cinfo, &mem, &size);
	cinfo.image_width = width;
	cinfo.image_height = height;
	cinfo.input_components = components;
	cinfo.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
	// Needs in_color_space to be set already, and resets the other parameters; quality and
	// progression must therefore come after it.
	jpeg_set_defaults(&cinfo);
	jpeg_set_quality(&cinfo, 60, TRUE);
	if (progressive) jpeg_simple_progression(&cinfo);
	jpeg_start_compress(&cinfo, TRUE);
	while (cinfo.next_scanline < cinfo.image_height) {
		// next_scanline is advanced by the library, so it serves as both loop counter and row
		// index. The cast is needed because JSAMPROW points to non-const samples, though
		// compression just reads them.
		JSAMPROW row = const_cast<uint8_t*>(pixels.data()) + cinfo.next_scanline * width * components;
		jpeg_write_scanlines(&cinfo, &row, 1);
	}
	jpeg_finish_compress(&cinfo);
	// The bytes are copied before the buffer is released. jpeg_destroy_compress does not free it,
	// so std::free is needed as well.
	Bytes out(mem, mem + size);
	jpeg_destroy_compress(&cinfo);
	std::free(mem);
	return out;
}

void JpegSeeds(const fs::path& dir)
{
	auto sym = QRCode::Encode(L"JPEG", QRCode::ErrorCorrectionLevel::Low, CharacterSet::Unknown, 1, false);
	// Leaves a light border of one pixel on each side at one pixel per module: version 1 has 21
	// modules, so the image is 23 x 23.
	const int n = sym.modules.width() + 2;
	std::vector<uint8_t> gray(static_cast<size_t>(n) * n, 255), rgb;
	for (int y = 0; y < n - 2; ++y)
		for (int x = 0; x < n - 2; ++x)
			if (sym.modules.get(x, y)) gray[static_cast<size_t>(y + 1) * n + x + 1] = 0;
	// Green gets a narrower range than red and blue, 64 for dark and 191 for light, so the
	// channels differ and the file holds real colour.
	for (auto v : gray) rgb.insert(rgb.end(), {v, static_cast<uint8_t>(v / 2 + 64), v});
	Write(dir / "gray.jpg", EncodeJpeg(n, n, 1, false, gray));
	Write(dir / "rgb-progressive.jpg", EncodeJpeg(n, n, 3, true, rgb));
}
} // namespace

int main(int argc, char** argv)
{
	if (argc != 3) {
		std::cerr << "usage: " << argv[0] << " SAMPLES_DIR SEEDS_DIR\n";
		return 2;
	}
	const fs::path samples = argv[1], seeds = argv[2];
	// The target functions do not depend on each other's output, so their order is free. A samples
	// directory that cannot be opened throws here, before any seed is written.
	ReadSeeds(samples, seeds / "read");
	DecodeSeeds(seeds / "qrdecode");
	WriteSeeds(seeds / "qrwrite");
	ZueciSeeds(seeds / "zueci");
	DMDecodeSeeds(seeds / "dmdecode");
	AztecDecodeSeeds(seeds / "azdecode");
	PDFCodewordSeeds(seeds / "pdfcodewords");
	PDFScanSeeds(seeds / "pdfscan");
	RowReaderSeeds(samples, seeds / "rowreaders");
	ContentSeeds(seeds / "content");
	// Takes the root directory, unlike the other calls, because it adds the subdirectory of each
	// writer target itself.
	WriterSeeds(seeds);
	JpegSeeds(seeds / "imageload");
	return 0;
}
