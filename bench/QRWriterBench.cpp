#include "qrcode/QRWriter.h"

#include <benchmark/benchmark.h>

#include <string>

using namespace Symbra;

namespace {

// Mixed-case text with punctuation, so that it is written in byte mode.
std::string MakeText(int length)
{
	const std::string words = "The quick brown fox jumps over the lazy dog, 0123456789! ";
	std::string text;
	while (static_cast<int>(text.size()) < length) text += words;
	text.resize(length);
	return text;
}

// Whole write: mode and version choice, Reed-Solomon blocks, all eight masks tried, one pixel per module.
void BM_WriteQRCode(benchmark::State& state)
{
	const std::string text = MakeText(static_cast<int>(state.range(0)));
	const QRCode::Writer writer;
	for (auto _ : state) {
		BitMatrix m = writer.encode(text, 0, 0);
		benchmark::DoNotOptimize(m.data());
	}
	state.SetItemsProcessed(state.iterations());
	state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_WriteQRCode)->Arg(100)->Arg(2000)->Unit(benchmark::kMicrosecond);

// The same with a fixed mask: the cost of everything but the mask choice.
void BM_WriteQRCodeFixedMask(benchmark::State& state)
{
	const std::string text = MakeText(static_cast<int>(state.range(0)));
	QRCode::Writer writer;
	writer.setMask(0);
	for (auto _ : state) {
		BitMatrix m = writer.encode(text, 0, 0);
		benchmark::DoNotOptimize(m.data());
	}
}
BENCHMARK(BM_WriteQRCodeFixedMask)->Arg(100)->Arg(2000)->Unit(benchmark::kMicrosecond);

} // namespace
