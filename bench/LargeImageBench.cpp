// Read cost against image size: blank (one grey level) and noise (uniform random grey) images of 1, 4, 16 and
// 64 megapixels (3:2 aspect ratio), read with default options. The counter "ms_per_MP" is the CPU time of one
// read divided by the megapixels: for a cost linear in pixels it stays about the same from 1 to 64 megapixels.
// The "floor" cases sum the pixels once, the least any read has to do.
//
// Run: build/release/bench/LargeImageBench --benchmark_filter='Read'   (CPU time: the machine is shared)

#include "ReadBarcode.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <ctime>
#include <map>
#include <random>
#include <utility>
#include <vector>

using namespace Symbra;

namespace {

double CpuMs()
{
	timespec ts{};
	clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
	return ts.tv_sec * 1e3 + ts.tv_nsec * 1e-6;
}

struct Image {
	std::vector<uint8_t> pixels;
	int width = 0, height = 0;
};

// One image per kind and size, made on first use and kept for the repetitions.
const Image& MakeImage(bool noise, int megapixels)
{
	static std::map<std::pair<bool, int>, Image> cache;
	auto& img = cache[{noise, megapixels}];
	if (img.pixels.empty()) {
		img.height = static_cast<int>(std::lround(std::sqrt(megapixels * 1e6 / 1.5)));
		img.width = static_cast<int>(std::lround(megapixels * 1e6 / img.height));
		img.pixels.assign(size_t(img.width) * img.height, 180);
		if (noise) {
			std::mt19937 rng(megapixels);
			for (auto& p : img.pixels) p = static_cast<uint8_t>(rng() >> 24);
		}
	}
	return img;
}

void Read(benchmark::State& state, bool noise)
{
	const int mp = static_cast<int>(state.range(0));
	const Image& img = MakeImage(noise, mp);
	const ImageView view(img.pixels.data(), img.width, img.height, ImageFormat::Lum);
	size_t found = 0;
	const double start = CpuMs();
	for (auto _ : state) found += ReadBarcodes(view).size();
	state.counters["symbols"] = double(found) / state.iterations();
	state.counters["ms_per_MP"] = (CpuMs() - start) / state.iterations() / mp;
}

void Floor(benchmark::State& state, bool noise)
{
	const int mp = static_cast<int>(state.range(0));
	const Image& img = MakeImage(noise, mp);
	const double start = CpuMs();
	for (auto _ : state) {
		uint64_t sum = 0;
		for (uint8_t v : img.pixels) sum += v;
		benchmark::DoNotOptimize(sum);
	}
	state.counters["ms_per_MP"] = (CpuMs() - start) / state.iterations() / mp;
}

void ReadBlank(benchmark::State& state) { Read(state, false); }
void ReadNoise(benchmark::State& state) { Read(state, true); }
void FloorBlank(benchmark::State& state) { Floor(state, false); }
void FloorNoise(benchmark::State& state) { Floor(state, true); }

} // namespace

BENCHMARK(ReadBlank)->Arg(1)->Arg(4)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(ReadNoise)->Arg(1)->Arg(4)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(FloorBlank)->Arg(1)->Arg(4)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond);
BENCHMARK(FloorNoise)->Arg(1)->Arg(4)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond);
