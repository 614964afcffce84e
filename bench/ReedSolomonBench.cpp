/*
 * Times Reed-Solomon decoding and encoding over GF(256), both on one block built from a fixed
 * seed, with the decoder run on an undamaged and a damaged copy.
 */
#include "GenericGF.h"
#include "ReedSolomonDecoder.h"
#include "ReedSolomonEncoder.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

using namespace Symbra;

namespace {

// A full-length GF(256) block: 255 codewords, 32 of them check codewords (t = 16).
constexpr int LENGTH = 255;
constexpr int CHECK = 32;

std::vector<int> MakeCodeword()
{
	std::mt19937 rng(1);
	std::uniform_int_distribution<int> elem(0, 255);
	std::vector<int> message(LENGTH);
	for (int& v : message) v = elem(rng);
	ReedSolomonEncoder(GenericGF::QRCodeField256()).encode(message, CHECK);
	return message;
}

void BM_DecodeGF256(benchmark::State& state)
{
	const int errors = static_cast<int>(state.range(0));
	const auto codeword = MakeCodeword();
	auto received = codeword;
	// 37 and 255 share no factor, so the positions are distinct (i = 7 gives 259 % 255 = 4), and
	// the nonzero XOR value makes each a real error.
	for (int i = 0; i < errors; ++i) received[(i * 37) % LENGTH] ^= 0x5A + i;
	std::vector<int> work;
	for (auto _ : state) {
		// Decoding corrects work in place, so each pass must start from the damaged block again;
		// this copy is part of the measured time.
		work = received;
		bool ok = ReedSolomonDecode(GenericGF::QRCodeField256(), work, CHECK);
		benchmark::DoNotOptimize(ok);
	}
	if (work != codeword) state.SkipWithError("block not corrected");
}
BENCHMARK(BM_DecodeGF256)->Arg(0)->Arg(CHECK / 2);

void BM_EncodeGF256(benchmark::State& state)
{
	auto message = MakeCodeword();
	ReedSolomonEncoder encoder(GenericGF::QRCodeField256());
	for (auto _ : state) {
		encoder.encode(message, CHECK);
		benchmark::DoNotOptimize(message.data());
	}
}
BENCHMARK(BM_EncodeGF256);

} // namespace
