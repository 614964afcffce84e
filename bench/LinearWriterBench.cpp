// Linear writers through MultiFormatWriter: a typical text per format rendered at 2 pixels per module and
// 100 rows, the size `symbra write` produces by default.

#include "MultiFormatWriter.h"

#include <benchmark/benchmark.h>

#include <string>

using namespace Symbra;

namespace {

struct Case {
	BarcodeFormat format;
	const char* text;
};

constexpr Case CASES[] = {
	{BarcodeFormat::Codabar, "A1234567890B"}, {BarcodeFormat::Code39, "CODE39 FULL ascii"},
	{BarcodeFormat::Code93, "Code 93 text"},  {BarcodeFormat::Code128, "Code 128 0123456789"},
	{BarcodeFormat::EAN13, "590123412345"},   {BarcodeFormat::ITF, "00123456789012"},
	{BarcodeFormat::UPCE, "0123456"},
};

void BM_LinearWrite(benchmark::State& state)
{
	const auto& c = CASES[state.range(0)];
	const MultiFormatWriter writer(c.format);
	const std::string text = c.text;
	const int width = writer.encode(text, 0, 1).width() * 2;
	for (auto _ : state) benchmark::DoNotOptimize(writer.encode(text, width, 100));
	state.SetLabel(ToString(c.format));
}
BENCHMARK(BM_LinearWrite)->DenseRange(0, std::size(CASES) - 1);

} // namespace
