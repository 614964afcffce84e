// Writes the seed inputs of the fuzz targets: reduced copies of the sample images for the read target,
// module matrices of encoded symbols for the decoder target, and a few texts and byte strings for the
// writer and transcoding targets. Usage: symbra_fuzz_seedgen SAMPLES_DIR SEEDS_DIR

#include "FuzzHarness.h"
#include "ImageLoader.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

using namespace Symbra;
namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

void Write(const fs::path& file, const Bytes& bytes)
{
	fs::create_directories(file.parent_path());
	std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

void Put16(Bytes& b, int v)
{
	b.push_back(v & 0xFF);
	b.push_back((v >> 8) & 0xFF);
}

// The read target's header for a luminance image with default options (all formats).
Bytes ReadHeader(int width, int height, uint8_t formatByte = 0)
{
	Bytes b;
	Put16(b, width - 1);
	Put16(b, height - 1);
	b.push_back(formatByte);                                 // format
	b.push_back(0);                                          // no rotation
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
					sum += img.channels == 3 ? (p[0] + p[1] + p[2]) / 3 : p[0];
				}
			out[static_cast<size_t>(y) * w + x] = static_cast<uint8_t>(sum / (factor * factor));
		}
	return out;
}

void ReadSeeds(const fs::path& samples, const fs::path& dir)
{
	std::vector<fs::path> files;
	for (auto& e : fs::directory_iterator(samples))
		if (e.path().extension() == ".png" || e.path().extension() == ".jpg") files.push_back(e.path());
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
			gray = Reduce(img, (side + Fuzz::READ_MAX_SIDE - 1) / Fuzz::READ_MAX_SIDE, w, h);
		} else {
			gray = Reduce(img, (std::max(img.width, img.height) + 127) / 128, w, h);
		}
		int cw = w, ch = h;
		if (w >= 2 * h) ch = std::min(h, 8), y0 = (h - ch) / 2;
		if (h >= 2 * w) cw = std::min(w, 8), x0 = (w - cw) / 2;
		Bytes seed = ReadHeader(cw, ch);
		for (int y = y0; y < y0 + ch; ++y)
			for (int x = x0; x < x0 + cw; ++x) seed.push_back(gray[static_cast<size_t>(y) * w + x]);
		Write(dir / file.stem(), seed);
	}

	// An encoded QR symbol at 2 pixels per module, once as luminance and once as RGB, turned by 90 degrees.
	auto sym =
		QRCode::Encode(L"Symbra fuzz seed", QRCode::ErrorCorrectionLevel::Medium, CharacterSet::Unknown, 0, false);
	BitMatrix m = Inflate(std::move(sym.modules), 0, 0, 2);
	const int s = m.width() * 2;
	Bytes lum = ReadHeader(s, s), rgb = ReadHeader(s, s, 1);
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

Bytes PackModules(uint8_t type, uint8_t versionByte, const BitMatrix& m)
{
	Bytes b = {type, versionByte};
	size_t bit = 0;
	for (int y = 0; y < m.height(); ++y)
		for (int x = 0; x < m.width(); ++x, ++bit) {
			if (bit % 8 == 0) b.push_back(0);
			if (m.get(x, y)) b.back() |= 0x80 >> (bit % 8);
		}
	return b;
}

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
		Write(dir / it.name, PackModules(0, static_cast<uint8_t>(it.version - 1), sym.modules));
	}
	// large versions, with version information and many blocks
	const std::wstring digits(1500, L'7');
	auto v25 = QRCode::Encode(digits, ErrorCorrectionLevel::Medium, CharacterSet::Unknown, 25, false);
	Write(dir / "v25-numeric", PackModules(0, 24, v25.modules));
	const std::wstring bytes(1200, L'x');
	auto v40 = QRCode::Encode(bytes, ErrorCorrectionLevel::High, CharacterSet::Unknown, 40, false);
	Write(dir / "v40-byte", PackModules(0, 39, v40.modules));
	auto gs1 = QRCode::Encode(L"0101234567890128", ErrorCorrectionLevel::Low, CharacterSet::Unknown, 0, true);
	Write(dir / "v1-gs1", PackModules(0, 0, gs1.modules));
}

void WriteSeeds(const fs::path& dir)
{
	struct Item {
		uint8_t level, encoding, version, mask, qz, width, height, switches;
		const char* text;
		const char* name;
	};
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
		b.insert(b.end(), it.text, it.text + strlen(it.text));
		Write(dir / it.name, b);
	}
	// long texts: large versions in every mode
	Bytes digits = {1, 0, 0, 0, 5, 16, 16, 0};
	digits.insert(digits.end(), 2000, '5');
	Write(dir / "numeric-long", digits);
	Bytes alnum = {0, 0, 0, 0, 5, 16, 16, 0};
	for (int i = 0; i < 1200; ++i) alnum.push_back("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 $%*+-./:"[i % 45]);
	Write(dir / "alnum-long", alnum);
	Bytes utf8 = {3, static_cast<uint8_t>(CharacterSet::UTF8), 0, 0, 5, 16, 16, 0};
	for (int i = 0; i < 300; ++i) utf8.insert(utf8.end(), {0xE2, 0x9C, 0x93, 'a'});
	Write(dir / "utf8-long", utf8);
}

void ZueciSeeds(const fs::path& dir)
{
	struct Item {
		uint8_t eci, flags, repl;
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
		Bytes b = {it.eci, it.flags, it.repl, 0, 0};
		b.insert(b.end(), it.bytes.begin(), it.bytes.end());
		Write(dir / it.name, b);
	}
}

} // namespace

int main(int argc, char** argv)
{
	if (argc != 3) {
		std::cerr << "usage: " << argv[0] << " SAMPLES_DIR SEEDS_DIR\n";
		return 2;
	}
	const fs::path samples = argv[1], seeds = argv[2];
	ReadSeeds(samples, seeds / "read");
	DecodeSeeds(seeds / "qrdecode");
	WriteSeeds(seeds / "qrwrite");
	ZueciSeeds(seeds / "zueci");
	return 0;
}
