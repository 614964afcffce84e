#include "aztec/AZEncoder.h"
#include "aztec/AZHighLevelEncoder.h"
#include "aztec/AZWriter.h"

#include <benchmark/benchmark.h>

#include <string>

using namespace Symbra;

namespace {

// Text that changes character mode often (capitals, lower case, digits, punctuation pairs, mixed-mode
// controls, bytes outside every mode), so that the state search keeps many states alive.
std::string MakeText(int length)
{
	const std::string words = "The quick brown FOX jumps over 13 lazy dogs. x@y.z: 12,50 \x01~|\xE9t\xE9\r\n";
	std::string text;
	while (static_cast<int>(text.size()) < length) text += words;
	text.resize(length);
	return text;
}

// The state search alone: its time per character must not grow with the text length.
void BM_AztecHighLevelEncode(benchmark::State& state)
{
	const std::string text = MakeText(static_cast<int>(state.range(0)));
	for (auto _ : state) {
		BitArray bits = Aztec::HighLevelEncoder::Encode(text);
		benchmark::DoNotOptimize(bits.size());
	}
	state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_AztecHighLevelEncode)->Arg(100)->Arg(1500)->Unit(benchmark::kMicrosecond);

// Whole write: state search, size choice, stuffing, Reed-Solomon, drawing, one pixel per module.
void BM_WriteAztec(benchmark::State& state)
{
	const std::string text = MakeText(static_cast<int>(state.range(0)));
	std::wstring wide;
	for (char c : text) wide += static_cast<wchar_t>(static_cast<unsigned char>(c));
	Aztec::Writer writer;
	writer.setEncoding(CharacterSet::Unknown);
	for (auto _ : state) {
		BitMatrix m = writer.encode(wide, 0, 0);
		benchmark::DoNotOptimize(m.data());
	}
	state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_WriteAztec)->Arg(100)->Arg(1500)->Unit(benchmark::kMicrosecond);

} // namespace
