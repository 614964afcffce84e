#include "Image.h"
#include "LumImagePyramid.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

using namespace Symbra;

// Luminance conversion against a plain copy of the same input buffer. Input buffers are filled with noise;
// each conversion reads the same number of bytes as the memcpy with the same arguments (width, height, bytes per
// pixel), so the ratio of their times shows how close the conversion gets to memory speed.

namespace {

std::vector<uint8_t> Noise(size_t n)
{
	std::mt19937 rng(1);
	std::vector<uint8_t> res(n);
	for (auto& b : res) b = static_cast<uint8_t>(rng());
	return res;
}

// bytes_per_second counts input bytes, items_per_second pixels.
void SetCounters(benchmark::State& state, size_t inputBytes, int pixels)
{
	state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * inputBytes));
	state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * pixels);
}

// Copy of the RGB or RGBX input buffer, the reference for the conversions below.
void BM_Memcpy(benchmark::State& state)
{
	const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1)),
			  bpp = static_cast<int>(state.range(2));
	const size_t n = static_cast<size_t>(w) * h * bpp;
	auto src = Noise(n);
	std::vector<uint8_t> dst(n);
	for (auto _ : state) {
		std::memcpy(dst.data(), src.data(), n);
		benchmark::DoNotOptimize(dst.data());
		benchmark::ClobberMemory();
	}
	SetCounters(state, n, w * h);
}

// The conversion as the read driver runs it: a fresh LumImage per call.
void BM_ToLum(benchmark::State& state, ImageFormat format)
{
	const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
	const size_t n = static_cast<size_t>(w) * h * PixStride(format);
	auto src = Noise(n);
	ImageView iv(src.data(), w, h, format);
	ReaderOptions options;
	for (auto _ : state) {
		LumImage lum;
		auto res = SetupLumImageView(iv, lum, options);
		benchmark::DoNotOptimize(res.data());
		benchmark::ClobberMemory();
	}
	SetCounters(state, n, w * h);
}

void Sizes(benchmark::internal::Benchmark* b, int bpp)
{
	b->Args({1920, 1080, bpp})->Args({4000, 3000, bpp})->Unit(benchmark::kMicrosecond);
}

} // namespace

BENCHMARK(BM_Memcpy)->Apply([](auto* b) { Sizes(b, 3); }) -> Apply([](auto* b) { Sizes(b, 4); });
BENCHMARK_CAPTURE(BM_ToLum, RGB, ImageFormat::RGB)->Apply([](auto* b) { Sizes(b, 3); });
BENCHMARK_CAPTURE(BM_ToLum, RGBX, ImageFormat::RGBX)->Apply([](auto* b) { Sizes(b, 4); });
