// Reading QR Code symbols end to end with ReadBarcodes: a clean version-10 symbol in a 640 x 480 image, a
// 1920 x 1080 photo-like image (uneven light, texture, noise, blur) with one tilted symbol seen in
// perspective, and the same photo without a symbol.
//
// With SYMBRA_QR_BENCH_IMAGES=DIR in the environment the three images are also written to DIR as greymap
// files (qr-clean-v10.pgm, qr-photo.pgm, qr-photo-empty.pgm), so that other readers can be timed on them
// (bench/compare_zbar.py --bench does that).

#include "Canvas.h"
#include "ReadBarcode.h"
#include "qrcode/QRWriter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

using namespace Symbra;
using Symbra::Testing::Canvas;

namespace {

const std::string V10_TEXT = "Symbra QR benchmark, version 10 at level M: "
							 "0123456789 ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz 0123456789 ABCDEF";
const std::string PHOTO_TEXT = "https://example.com/symbra/photo?id=4711";

BitMatrix Modules(const std::string& text, int version)
{
	return QRCode::Writer()
		.setQuietZone(0)
		.setLevel(QRCode::ErrorCorrectionLevel::Medium)
		.setVersionNumber(version)
		.encode(text, 0, 0);
}

// Coverage (0..1) of the module grid at image pixel (x, y), 4 x 4 samples per pixel.
template<typename TO_MODULE>
double Coverage(const BitMatrix& m, TO_MODULE toModule, int x, int y)
{
	int hits = 0;
	for (int sy = 0; sy < 4; ++sy)
		for (int sx = 0; sx < 4; ++sx) {
			auto [mx, my] = toModule(x + (sx + 0.5) / 4, y + (sy + 0.5) / 4);
			if (mx >= 0 && my >= 0 && mx < m.width() && my < m.height() && m.get(int(mx), int(my))) ++hits;
		}
	return hits / 16.0;
}

Canvas CleanV10()
{
	const auto m = Modules(V10_TEXT, 10);
	Canvas img(640, 480);
	const int scale = 6;
	img.draw(m, (640 - m.width() * scale) / 2, (480 - m.height() * scale) / 2, scale);
	return img;
}

Canvas Photo(bool withSymbol)
{
	const int W = 1920, H = 1080;
	Canvas img(W, H);
	std::mt19937 rng(42);

	// Texture: a few dark strokes and blobs like print and edges in a scene.
	std::vector<double> texture(size_t(W) * H, 0);
	std::uniform_real_distribution<double> ux(0, W), uy(0, H), ur(3, 40);
	for (int i = 0; i < 120; ++i) {
		const double cx = ux(rng), cy = uy(rng), r = ur(rng);
		for (int y = std::max(0, int(cy - r)); y < std::min(H, int(cy + r)); ++y)
			for (int x = std::max(0, int(cx - r)); x < std::min(W, int(cx + r)); ++x)
				if ((x - cx) * (x - cx) + (y - cy) * (y - cy) < r * r) texture[size_t(y) * W + x] = 0.35;
	}
	for (int i = 0; i < 60; ++i) {
		const int y = int(uy(rng)), x = int(ux(rng)), len = int(ur(rng) * 10);
		for (int k = 0; k < len && x + k < W; ++k)
			for (int t = 0; t < 3 && y + t < H; ++t) texture[size_t(y + t) * W + x + k] = 0.5;
	}

	// The symbol: version 4, about 7 pixels per module, turned by 17 degrees and tilted away at the top.
	const auto m = Modules(PHOTO_TEXT, 4);
	const double a = 17 * 3.14159265358979 / 180, ca = std::cos(a), sa = std::sin(a);
	const double cx = 1150, cy = 560, size = m.width() * 7.0;
	auto toModule = [&](double x, double y) {
		// Undo a mild keystone (rows further up appear narrower), then the rotation.
		double dx = x - cx, dy = y - cy;
		double rx = dx * ca + dy * sa, ry = -dx * sa + dy * ca;
		const double k = 1 + 0.15 * (ry / size); // a projective map: 15 % width change over the height
		rx /= k;
		ry /= k;
		return std::pair<double, double>{(rx / size + 0.5) * m.width(), (ry / size + 0.5) * m.height()};
	};

	for (int y = 0; y < H; ++y)
		for (int x = 0; x < W; ++x) {
			// Light falling off from the upper left, between about 235 and 120.
			const double light = 235 - 115 * (0.6 * x / W + 0.4 * y / H);
			// The symbol is on a clean label: no texture within its quiet zone.
			const bool onLabel = std::hypot(x - cx, y - cy) < 0.85 * size;
			double dark = onLabel ? 0 : texture[size_t(y) * W + x];
			if (withSymbol && onLabel) dark += 0.8 * Coverage(m, toModule, x, y);
			const double v = light * (1 - std::min(dark, 0.85));
			img.at(x, y) = uint8_t(std::clamp(v, 0.0, 255.0));
		}

	// Sensor noise, then a light 3 x 3 box blur as from a slightly soft lens.
	img.addNoise(rng, 6);
	img.blur();
	return img;
}

struct Images {
	Canvas clean = CleanV10();
	Canvas photo = Photo(true);
	Canvas empty = Photo(false);
};

const Images& GetImages()
{
	static const Images images;
	return images;
}

void WritePgm(const Canvas& img, const std::string& path)
{
	if (FILE* f = std::fopen(path.c_str(), "wb")) {
		std::fprintf(f, "P5\n%d %d\n255\n", img.width, img.height);
		std::fwrite(img.pixels.data(), 1, img.pixels.size(), f);
		std::fclose(f);
	}
}

[[maybe_unused]] const bool IMAGES_WRITTEN = [] {
	const char* dir = std::getenv("SYMBRA_QR_BENCH_IMAGES");
	if (!dir || !*dir) return false;
	const auto& images = GetImages();
	WritePgm(images.clean, std::string(dir) + "/qr-clean-v10.pgm");
	WritePgm(images.photo, std::string(dir) + "/qr-photo.pgm");
	WritePgm(images.empty, std::string(dir) + "/qr-photo-empty.pgm");
	return true;
}();

void Read(benchmark::State& state, const Canvas& img, size_t expected)
{
	const auto opts = ReaderOptions().setEnabledFormats(BarcodeFormat::QRCode);
	if (ReadBarcodes(img.view(), opts).size() != expected) state.SkipWithError("unexpected number of symbols");
	for (auto _ : state) {
		auto results = ReadBarcodes(img.view(), opts);
		benchmark::DoNotOptimize(results.data());
	}
}

void BM_QRCleanV10_640x480(benchmark::State& state) { Read(state, GetImages().clean, 1); }
void BM_QRPhotoTilted_1920x1080(benchmark::State& state) { Read(state, GetImages().photo, 1); }
void BM_QRPhotoEmpty_1920x1080(benchmark::State& state) { Read(state, GetImages().empty, 0); }

BENCHMARK(BM_QRCleanV10_640x480)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QRPhotoTilted_1920x1080)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QRPhotoEmpty_1920x1080)->Unit(benchmark::kMillisecond);

} // namespace
