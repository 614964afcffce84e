#include "pdf417/PDFHighLevelEncoder.h"
#include "pdf417/PDFWriter.h"

#include <benchmark/benchmark.h>

#include <string>

using namespace Symbra;

namespace {

// Mixed-case text with punctuation and short digit runs: text compaction with sub-mode changes.
std::wstring MakeText(int length)
{
	const std::wstring words = L"The quick brown fox jumps over the lazy dog, 0123456789! ";
	std::wstring text;
	while (static_cast<int>(text.size()) < length) text += words;
	text.resize(length);
	return text;
}

std::wstring MakeDigits(int length)
{
	std::wstring text;
	for (int i = 0; i < length; ++i) text += static_cast<wchar_t>(L'0' + (i * 7 + 3) % 10);
	return text;
}

// Whole write: compaction, dimensions, error correction, row patterns, one pixel per module.
void WriteBench(benchmark::State& state, const std::wstring& text)
{
	Pdf417::Writer writer;
	writer.setDimensions(1, 30, 3, 90);
	for (auto _ : state) {
		BitMatrix m = writer.encode(text, 0, 0);
		benchmark::DoNotOptimize(m.data());
	}
	state.SetItemsProcessed(state.iterations());
	state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

void BM_WritePDF417Text(benchmark::State& state) { WriteBench(state, MakeText(static_cast<int>(state.range(0)))); }
BENCHMARK(BM_WritePDF417Text)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_WritePDF417Digits(benchmark::State& state) { WriteBench(state, MakeDigits(static_cast<int>(state.range(0)))); }
BENCHMARK(BM_WritePDF417Digits)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// Numeric compaction alone, beyond what one symbol holds: the cost grows with the number of 44-digit
// groups, linearly in the run length.
void BM_NumericCompaction(benchmark::State& state)
{
	const std::wstring text = MakeDigits(static_cast<int>(state.range(0)));
	for (auto _ : state) {
		auto codewords =
			Pdf417::HighLevelEncoder::EncodeHighLevel(text, Pdf417::Compaction::Auto, CharacterSet::ISO8859_1);
		benchmark::DoNotOptimize(codewords.data());
	}
	state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_NumericCompaction)->RangeMultiplier(4)->Range(44, 44 << 8)->Unit(benchmark::kMicrosecond)->Complexity(benchmark::oN);

} // namespace
