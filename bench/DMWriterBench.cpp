#include "datamatrix/DMHighLevelEncoder.h"
#include "datamatrix/DMWriter.h"

#include <benchmark/benchmark.h>

#include <string>

using namespace Symbra;

namespace {

// Mixed text that switches between ASCII digit pairs, C40, Text and ASCII.
std::wstring MakeText(int length)
{
	const std::wstring words = L"Lot 4711-B: ABCDEFGHIJKL qty 00012345, note: the quick brown fox; ";
	std::wstring text;
	while (static_cast<int>(text.size()) < length) text += words;
	text.resize(length);
	return text;
}

// Whole write: mode choice with its look-ahead, Reed-Solomon blocks, placement and patterns, one pixel per
// module.
void BM_WriteDataMatrix(benchmark::State& state)
{
	const std::wstring text = MakeText(static_cast<int>(state.range(0)));
	const DataMatrix::Writer writer;
	for (auto _ : state) {
		BitMatrix m = writer.encode(text, 0, 0);
		benchmark::DoNotOptimize(m.data());
	}
	state.SetItemsProcessed(state.iterations());
	state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_WriteDataMatrix)->Arg(100)->Arg(1500)->Unit(benchmark::kMicrosecond);

// The high-level encoder alone (text to padded data codewords).
void BM_EncodeDataMatrixCodewords(benchmark::State& state)
{
	const std::wstring text = MakeText(static_cast<int>(state.range(0)));
	for (auto _ : state) {
		ByteArray cw = DataMatrix::Encode(text);
		benchmark::DoNotOptimize(cw.data());
	}
}
BENCHMARK(BM_EncodeDataMatrixCodewords)->Arg(100)->Arg(1500)->Unit(benchmark::kMicrosecond);

} // namespace
