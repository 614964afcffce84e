// Reading a camera frame given as an image file: the native side of the WebAssembly comparison. The frame is
// drawn by wasm/bench/frame.mjs (a 1280 x 720 greymap with one QR Code); both read it with the same options.
//
//   SYMBRA_FRAME=build/wasm/camera-frame-1280x720.pgm build/release/bench/FrameReadBench
//       --benchmark_repetitions=31 --benchmark_report_aggregates_only=true   (one command line)
// Without SYMBRA_FRAME the benchmarks report an error and do nothing.

#include "ImageLoader.h"
#include "ReadBarcode.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

using namespace Symbra;

namespace {

void ReadFrame(benchmark::State& state, const ReaderOptions& opts)
{
	const char* path = std::getenv("SYMBRA_FRAME");
	Support::LoadedImage img;
	std::string error;
	if (!path || !Support::LoadImage(path, img, error)) {
		state.SkipWithError(path ? error.c_str() : "SYMBRA_FRAME is not set");
		return;
	}
	const ImageView view(img.pixels.data(), img.width, img.height,
						 img.channels == 1 ? ImageFormat::Lum : ImageFormat::RGB);
	if (ReadBarcodes(view, opts).size() != 1) state.SkipWithError("expected one symbol in the frame");
	for (auto _ : state) {
		auto results = ReadBarcodes(view, opts);
		benchmark::DoNotOptimize(results.data());
	}
}

void BM_FrameQRCodeOnly(benchmark::State& state)
{
	ReadFrame(state, ReaderOptions().setEnabledFormats(BarcodeFormat::QRCode));
}
void BM_FrameAllFormats(benchmark::State& state) { ReadFrame(state, ReaderOptions()); }

BENCHMARK(BM_FrameQRCodeOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameAllFormats)->Unit(benchmark::kMillisecond);

} // namespace
