#include "GlobalHistogramBinarizer.h"
#include "HybridBinarizer.h"
#include "ThresholdBinarizer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <random>
#include <utility>
#include <vector>

using namespace Symbra;

namespace {

// A photo-like luminance image: a diagonal lighting gradient, sensor noise, and dark rectangles of
// various sizes (printed marks, shadows).
const std::vector<uint8_t>& PhotoLike(int w, int h)
{
	static std::map<std::pair<int, int>, std::vector<uint8_t>> cache;
	auto& img = cache[{w, h}];
	if (!img.empty()) return img;
	img.resize(static_cast<size_t>(w) * h);
	std::mt19937 rng(1234);
	for (int y = 0; y < h; ++y)
		for (int x = 0; x < w; ++x)
			img[static_cast<size_t>(y) * w + x] =
				std::clamp<int>(50 + 140 * x / w + 50 * y / h + static_cast<int>(rng() % 25) - 12, 0, 255);
	for (int i = 0; i < 400; ++i) {
		int bw = 4 + rng() % (w / 20), bh = 4 + rng() % (h / 20);
		int x0 = rng() % (w - bw), y0 = rng() % (h - bh), v = 10 + rng() % 50;
		for (int y = y0; y < y0 + bh; ++y)
			std::fill_n(img.begin() + static_cast<size_t>(y) * w + x0, bw, static_cast<uint8_t>(v));
	}
	return img;
}

template<typename Binarizer, typename... Args>
void BM_Binarizer(benchmark::State& state, Args... args)
{
	const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
	const auto& img = PhotoLike(w, h);
	ImageView view(img.data(), w, h, ImageFormat::Lum);
	for (auto _ : state) {
		// A fresh bitmap each time: the matrix is computed once per bitmap.
		Binarizer bitmap(view, args...);
		benchmark::DoNotOptimize(bitmap.getBitMatrix());
	}
	state.SetBytesProcessed(state.iterations() * int64_t(w) * h);
}

void BM_Hybrid(benchmark::State& state) { BM_Binarizer<HybridBinarizer>(state); }

void BM_GlobalHistogram(benchmark::State& state) { BM_Binarizer<GlobalHistogramBinarizer>(state); }

void BM_Threshold(benchmark::State& state) { BM_Binarizer<ThresholdBinarizer>(state, uint8_t(127)); }

// The floor: one memcpy of the same input into a buffer of the output's size.
void BM_Memcpy(benchmark::State& state)
{
	const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
	const auto& img = PhotoLike(w, h);
	std::vector<uint8_t> out(img.size());
	for (auto _ : state) {
		std::memcpy(out.data(), img.data(), img.size());
		benchmark::DoNotOptimize(out.data());
		benchmark::ClobberMemory();
	}
	state.SetBytesProcessed(state.iterations() * int64_t(w) * h);
}

// Row access of the linear readers: every 8th row, each through the histogram row method.
void BM_HistogramRows(benchmark::State& state)
{
	const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
	const auto& img = PhotoLike(w, h);
	GlobalHistogramBinarizer bitmap(ImageView(img.data(), w, h, ImageFormat::Lum));
	RunRow row;
	for (auto _ : state)
		for (int y = 0; y < h; y += 8) benchmark::DoNotOptimize(bitmap.getPatternRow(y, 0, row));
	state.SetBytesProcessed(state.iterations() * int64_t(w) * (h / 8));
}

void Sizes(benchmark::internal::Benchmark* b)
{
	b->Args({1920, 1080})->Args({4000, 3000})->Unit(benchmark::kMicrosecond);
}

} // namespace

BENCHMARK(BM_Memcpy)->Apply(Sizes);
BENCHMARK(BM_Hybrid)->Apply(Sizes);
BENCHMARK(BM_GlobalHistogram)->Apply(Sizes);
BENCHMARK(BM_Threshold)->Apply(Sizes);
BENCHMARK(BM_HistogramRows)->Apply(Sizes);
