// Read speed on the Code 128 images of the sample set and on a 1920x1080 image without any symbol, with
// the default options and in the fast mode (searchHard off). Each case runs 5 times; the median is the
// figure to quote. The counter "binarize" is the share of a read spent in the binarizer (black matrices and
// run-length rows), measured on an instrumented read before the timed loop.

#include "ImageLoader.h"
#include "LumImagePyramid.h"
#include "Manifest.h"
#include "MultiFormatReader.h"
#include "ReadBarcode.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

using namespace Symbra;

namespace {

struct Sample {
	std::string name;
	Support::LoadedImage image;

	ImageView view() const
	{
		return {image.pixels.data(), image.width, image.height,
				image.channels == 1 ? ImageFormat::Lum : ImageFormat::RGB};
	}
};

// A photo-like 1920x1080 scene without symbols: smooth shading, soft blobs and sensor noise.
Sample EmptyScene()
{
	Sample s{"empty-1920x1080", {}};
	auto& img = s.image;
	img.width = 1920;
	img.height = 1080;
	img.channels = 1;
	img.pixels.resize(size_t(img.width) * img.height);
	std::mt19937 rng(7);
	std::normal_distribution<double> noise(0, 6);
	for (int y = 0; y < img.height; ++y)
		for (int x = 0; x < img.width; ++x) {
			double v = 90 + 100.0 * x / img.width + 40.0 * y / img.height;
			double dx = x - 700, dy = y - 500;
			if (dx * dx + dy * dy < 250 * 250) v -= 60;
			img.pixels[size_t(y) * img.width + x] = static_cast<uint8_t>(std::clamp(v + noise(rng), 0.0, 255.0));
		}
	return s;
}

// A bitmap that forwards to a real binarizer and adds up the time spent in it: the black matrix (matrix
// readers) and the run-length rows (linear reader).
class TimedBitmap : public BinaryBitmap {
	std::unique_ptr<BinaryBitmap> _inner;
	double& _seconds;

	template<typename F>
	auto timed(F f) const
	{
		auto start = std::chrono::steady_clock::now();
		auto res = f();
		_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
		return res;
	}

protected:
	std::shared_ptr<const BitMatrix> getBlackMatrix() const override
	{
		const BitMatrix* m = timed([this] { return _inner->getBitMatrix(); });
		return {m, [](const BitMatrix*) {}}; // owned by _inner
	}

public:
	TimedBitmap(const ImageView& view, std::unique_ptr<BinaryBitmap> inner, double& seconds)
		: BinaryBitmap(view)
		, _inner(std::move(inner))
		, _seconds(seconds)
	{
	}

	bool getPatternRow(int row, int rotation, RunRow& res) const override
	{
		return timed([&] { return _inner->getPatternRow(row, rotation, res); });
	}
};

// The time a read spends binarizing, from a read that follows the steps of ReadBarcodes with timed bitmaps
// (median of 5).
double BinarizeSeconds(const ImageView& view, const ReaderOptions& opts)
{
	auto once = [&] {
		double seconds = 0;
		LumImage lum;
		const auto lumView = SetupLumImageView(view, lum, opts);
		MultiFormatReader reader(opts);
		LumImagePyramid pyramid(lumView, opts.useDownscale() ? opts.downscaleLimit() : 0, opts.downscaleFactor());
		int left = opts.maxSymbols() ? opts.maxSymbols() : 1 << 30;
		for (const auto& layer : pyramid.layers) {
			TimedBitmap bitmap(layer, CreateBitmap(opts.binarizerKind(), layer), seconds);
			for (bool invert : {false, true}) {
				if (invert) {
					if (!opts.scanInverted()) break;
					bitmap.invert();
				}
				left -= static_cast<int>(reader.readMultiple(bitmap, left).size());
				if (left <= 0) return seconds;
			}
		}
		return seconds;
	};
	std::vector<double> runs;
	for (int i = 0; i < 5; ++i) runs.push_back(once());
	std::sort(runs.begin(), runs.end());
	return runs[runs.size() / 2];
}

void BM_Read(benchmark::State& state, const Sample& sample, bool fast)
{
	const auto view = sample.view();
	const auto opts = ReaderOptions().setSearchHard(!fast);
	const double binarize = BinarizeSeconds(view, opts);

	size_t found = 0;
	auto start = std::chrono::steady_clock::now();
	for (auto _ : state) {
		auto results = ReadBarcodes(view, opts);
		found = results.size();
		benchmark::DoNotOptimize(results);
	}
	const double perRead = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
						   std::max<benchmark::IterationCount>(1, state.iterations());
	state.counters["binarize"] = perRead > 0 ? binarize / perRead : 0;
	state.counters["found"] = static_cast<double>(found);
}

std::vector<Sample>& Samples()
{
	static std::vector<Sample> samples;
	return samples;
}

// Registers one benchmark per image and mode when the program starts.
const bool REGISTERED = [] {
	const std::string dir = SYMBRA_SAMPLES_DIR;
	for (const auto& entry : Testing::ReadManifest(dir + "/manifest.jsonl")) {
		if (entry.symbols.empty() || entry.symbols[0].format != "Code128") continue;
		Sample s{entry.file, {}};
		std::string error;
		if (!Support::LoadImage(dir + "/" + entry.file, s.image, error)) {
			std::fprintf(stderr, "%s: %s\n", entry.file.c_str(), error.c_str());
			continue;
		}
		Samples().push_back(std::move(s));
	}
	Samples().push_back(EmptyScene());

	for (const auto& s : Samples())
		for (bool fast : {false, true})
			benchmark::RegisterBenchmark(("Read/" + s.name + (fast ? "/fast" : "/default")).c_str(),
										 [&s, fast](benchmark::State& st) { BM_Read(st, s, fast); })
				->Unit(benchmark::kMillisecond)
				->Repetitions(5)
				->ReportAggregatesOnly(true);
	return true;
}();

} // namespace
