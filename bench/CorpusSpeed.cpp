// Read speed per format on an image corpus, Symbra against zbar's library, in one process.
//
// Every image is loaded once and turned into one grey buffer that both readers get. Per image the time is
// the median of `--repeat` reads, measured as CPU time of the reading thread (the machine is shared, so wall
// time would mostly measure the neighbours). Per format the tool prints the read rate of each reader (all
// symbols of the manifest found with the expected text), the median and 90th percentile of the per-image
// times, the ratio Symbra / zbar of the medians and the "floor": one pass that sums the image's pixels,
// with every median also given as a multiple of it.
//
// usage: symbra_corpus_speed [--corpus DIR] [--repeat N] [--formats A,B,...] [--fast] [--no-zbar]
//        (DIR defaults to ../shared/corpus-hard beside the source tree, or the samples when it is absent)

// zbar's C++ wrappers (pulled in by zbar.h) name a class like one of Symbra's error macros: include first.
#ifdef SYMBRA_WITH_ZBAR
#include <zbar.h>
using namespace zbar;
#endif

#include "ImageLoader.h"
#include "Manifest.h"
#include "ReadBarcode.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

using namespace Symbra;

namespace {

double CpuMs()
{
	timespec ts{};
	clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
	return ts.tv_sec * 1e3 + ts.tv_nsec * 1e-6;
}

template<typename F>
double MedianMs(int repeat, F&& f)
{
	std::vector<double> t;
	for (int i = 0; i < repeat; ++i) {
		double start = CpuMs();
		f();
		t.push_back(CpuMs() - start);
	}
	std::sort(t.begin(), t.end());
	return t[t.size() / 2];
}

double Percentile(std::vector<double> v, double p)
{
	if (v.empty()) return 0;
	std::sort(v.begin(), v.end());
	size_t i = std::min(v.size() - 1, size_t(p * (v.size() - 1) + 0.5));
	return v[i];
}

struct Grey {
	std::vector<uint8_t> pixels;
	int width = 0, height = 0;
};

Grey ToGrey(const Support::LoadedImage& img)
{
	Grey g{{}, img.width, img.height};
	size_t n = size_t(img.width) * img.height;
	if (img.channels == 1) {
		g.pixels = img.pixels;
		return g;
	}
	g.pixels.resize(n);
	for (size_t i = 0; i < n; ++i) {
		const uint8_t* p = &img.pixels[i * 3];
		g.pixels[i] = uint8_t((306 * p[0] + 601 * p[1] + 117 * p[2] + 512) >> 10);
	}
	return g;
}

// The reference cost: one pass over the pixels.
uint64_t SumPixels(const Grey& g)
{
	uint64_t sum = 0;
	for (uint8_t v : g.pixels) sum += v;
	return sum;
}

// The floor of one image: the time of one SumPixels, measured over enough passes in a row to take a millisecond
// (a small image is summed in microseconds, about the cost of reading the clock), the median of `repeat` such.
double FloorMs(const Grey& g, int repeat)
{
	volatile uint64_t sink = 0;
	int passes = 1;
	for (;;) {
		const double start = CpuMs();
		for (int i = 0; i < passes; ++i) sink = sink + SumPixels(g);
		if (CpuMs() - start >= 1 || passes >= (1 << 20)) break;
		passes *= 2;
	}
	return MedianMs(repeat,
					[&] {
						for (int i = 0; i < passes; ++i) sink = sink + SumPixels(g);
					}) /
		   passes;
}

bool AllFound(const std::vector<Testing::ManifestSymbol>& want, std::vector<std::pair<std::string, std::string>> got,
			  bool (*same)(const Testing::ManifestSymbol&, const std::pair<std::string, std::string>&))
{
	for (auto& s : want) {
		auto it = std::find_if(got.begin(), got.end(), [&](auto& g) { return same(s, g); });
		if (it == got.end()) return false;
		got.erase(it);
	}
	return true;
}

bool SymbraSame(const Testing::ManifestSymbol& s, const std::pair<std::string, std::string>& g)
{
	return g.first == s.format && g.second == s.text;
}

#ifdef SYMBRA_WITH_ZBAR
// zbar's conventions mapped onto the manifest's: UPC-A as EAN-13 with a leading 0, DataBar as "01" + GTIN,
// DataBar Expanded without parentheses, add-on digits after a space ignored.
bool ZbarSame(const Testing::ManifestSymbol& s, const std::pair<std::string, std::string>& g)
{
	std::string text = g.second;
	const std::string& f = s.format;
	if (f == "EAN-13" || f == "UPC-A" || f == "UPC-E" || f == "EAN-8") text = text.substr(0, text.find(' '));
	if (f == "UPC-A") return (g.first == "UPC-A" || g.first == "EAN-13") && (text == s.text || text == "0" + s.text);
	if (f == "DataBar") return g.first == f && (text == s.text || text == "01" + s.text);
	if (f == "DataBarExpanded") {
		std::string want;
		for (char c : s.text)
			if (c != '(' && c != ')') want += c;
		return g.first == f && text == want;
	}
	return g.first == f && text == s.text;
}

std::string ZbarFormat(zbar_symbol_type_t type)
{
	switch (type) {
	case ZBAR_EAN13:
	case ZBAR_ISBN13:
	case ZBAR_ISBN10:
		return "EAN-13";
	case ZBAR_EAN8:
		return "EAN-8";
	case ZBAR_UPCA:
		return "UPC-A";
	case ZBAR_UPCE:
		return "UPC-E";
	case ZBAR_CODE128:
		return "Code128";
	case ZBAR_CODE39:
		return "Code39";
	case ZBAR_CODE93:
		return "Code93";
	case ZBAR_CODABAR:
		return "Codabar";
	case ZBAR_I25:
		return "ITF";
	case ZBAR_DATABAR:
		return "DataBar";
	case ZBAR_DATABAR_EXP:
		return "DataBarExpanded";
	case ZBAR_QRCODE:
		return "QRCode";
	default:
		return zbar_get_symbol_name(type);
	}
}

// Reads with zbar's default configuration, as zbarimg does, plus Code 39 full ASCII (as Symbra reads it).
struct ZbarReader {
	zbar_image_scanner_t* scanner = zbar_image_scanner_create();
	ZbarReader() { zbar_image_scanner_set_config(scanner, ZBAR_CODE39, ZBAR_CFG_ASCII, 1); }
	~ZbarReader() { zbar_image_scanner_destroy(scanner); }
	ZbarReader(const ZbarReader&) = delete;
	ZbarReader& operator=(const ZbarReader&) = delete;

	std::vector<std::pair<std::string, std::string>> read(const Grey& g, bool collect)
	{
		zbar_image_t* image = zbar_image_create();
		zbar_image_set_format(image, zbar_fourcc('Y', '8', '0', '0'));
		zbar_image_set_size(image, unsigned(g.width), unsigned(g.height));
		zbar_image_set_data(image, g.pixels.data(), g.pixels.size(), nullptr);
		zbar_scan_image(scanner, image);
		std::vector<std::pair<std::string, std::string>> out;
		if (collect)
			for (auto* sym = zbar_image_first_symbol(image); sym; sym = zbar_symbol_next(sym))
				out.emplace_back(ZbarFormat(zbar_symbol_get_type(sym)),
								 std::string(zbar_symbol_get_data(sym), zbar_symbol_get_data_length(sym)));
		zbar_image_destroy(image);
		return out;
	}
};
#endif

struct Row {
	int images = 0, symbraOk = 0, zbarOk = 0;
	std::vector<double> symbraMs, zbarMs, floorMs;
};

} // namespace

int main(int argc, char** argv)
{
	namespace fs = std::filesystem;
	std::string corpus = std::string(SYMBRA_SOURCE_DIR) + "/../shared/corpus-hard";
	if (!fs::exists(corpus + "/manifest.jsonl")) corpus = SYMBRA_SAMPLES_DIR;
	int repeat = 3;
	bool fast = false, useZbar = true;
	std::vector<std::string> formats;
	for (int i = 1; i < argc; ++i) {
		std::string a = argv[i];
		if (a == "--corpus" && i + 1 < argc)
			corpus = argv[++i];
		else if (a == "--repeat" && i + 1 < argc)
			repeat = std::max(1, std::atoi(argv[++i]));
		else if (a == "--formats" && i + 1 < argc) {
			std::string list = argv[++i];
			for (size_t p = 0; p <= list.size();) {
				size_t q = std::min(list.find(',', p), list.size());
				formats.push_back(list.substr(p, q - p));
				p = q + 1;
			}
		} else if (a == "--fast")
			fast = true;
		else if (a == "--no-zbar")
			useZbar = false;
		else {
			std::fprintf(stderr, "usage: %s [--corpus DIR] [--repeat N] [--formats A,B] [--fast] [--no-zbar]\n",
						 argv[0]);
			return 2;
		}
	}
#ifndef SYMBRA_WITH_ZBAR
	useZbar = false;
#else
	ZbarReader zbar;
#endif

	std::vector<Testing::ManifestEntry> entries;
	try {
		entries = Testing::ReadManifest(corpus + "/manifest.jsonl");
	} catch (const std::exception& e) {
		std::fprintf(stderr, "%s\n", e.what());
		return 1;
	}
	if (fs::is_directory(corpus + "/negative")) {
		bool listed = std::any_of(entries.begin(), entries.end(), [](auto& e) { return e.symbols.empty(); });
		if (!listed)
			for (auto& f : fs::directory_iterator(corpus + "/negative"))
				entries.push_back({"negative/" + f.path().filename().string(), {}});
	}

	auto options = ReaderOptions().setSearchHard(!fast);
	std::map<std::string, Row> rows;
	std::vector<std::string> order;
	for (auto& e : entries) {
		std::string group = e.symbols.empty() ? "no symbol" : e.symbols.front().format;
		if (!formats.empty() && std::find(formats.begin(), formats.end(), group) == formats.end()) continue;
		Support::LoadedImage loaded;
		std::string error;
		if (!Support::LoadImage(corpus + "/" + e.file, loaded, error)) {
			std::fprintf(stderr, "%s: %s\n", e.file.c_str(), error.c_str());
			continue;
		}
		Grey g = ToGrey(loaded);
		ImageView view(g.pixels.data(), g.width, g.height, ImageFormat::Lum);

		if (!rows.count(group)) order.push_back(group);
		Row& row = rows[group];
		++row.images;

		std::vector<std::pair<std::string, std::string>> got;
		for (auto& r : ReadBarcodes(view, options)) got.emplace_back(ToString(r.format()), r.text());
		row.symbraOk += e.symbols.empty() ? got.empty() : AllFound(e.symbols, got, SymbraSame);
		row.symbraMs.push_back(MedianMs(repeat, [&] { ReadBarcodes(view, options); }));

		row.floorMs.push_back(FloorMs(g, std::max(repeat, 5)));
#ifdef SYMBRA_WITH_ZBAR
		if (useZbar) {
			auto zgot = zbar.read(g, true);
			row.zbarOk += e.symbols.empty() ? zgot.empty() : AllFound(e.symbols, zgot, ZbarSame);
			row.zbarMs.push_back(MedianMs(repeat, [&] { zbar.read(g, false); }));
		}
#endif
	}

	std::printf("corpus %s, %s options, CPU ms per image (median of %d reads)\n", corpus.c_str(),
				fast ? "fast" : "default", repeat);
	std::printf("%-16s %6s | %7s %7s %7s | %7s %7s %7s | %6s | %8s %9s %9s\n", "format", "images", "symbra", "median",
				"p90", "zbar", "median", "p90", "ratio", "floor ms", "symbra/fl", "zbar/fl");
	for (auto& name : order) {
		Row& r = rows[name];
		double sMed = Percentile(r.symbraMs, 0.5), sP90 = Percentile(r.symbraMs, 0.9);
		double fl = Percentile(r.floorMs, 0.5);
		std::printf("%-16s %6d | %6.1f%% %7.2f %7.2f |", name.c_str(), r.images, 100.0 * r.symbraOk / r.images, sMed,
					sP90);
		if (useZbar) {
			double zMed = Percentile(r.zbarMs, 0.5), zP90 = Percentile(r.zbarMs, 0.9);
			std::printf(" %6.1f%% %7.2f %7.2f | %6.2f |", 100.0 * r.zbarOk / r.images, zMed, zP90,
						zMed > 0 ? sMed / zMed : 0.0);
			std::printf(" %8.3f %9.0f %9.0f\n", fl, fl > 0 ? sMed / fl : 0.0, fl > 0 ? zMed / fl : 0.0);
		} else {
			std::printf(" %7s %7s %7s | %6s | %8.3f %9.0f %9s\n", "-", "-", "-", "-", fl, fl > 0 ? sMed / fl : 0.0,
						"-");
		}
	}
	std::printf("(\"no symbol\": rate = images without any result; floor = one pass summing the pixels)\n");
	return 0;
}
