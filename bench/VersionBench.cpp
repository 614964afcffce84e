/*
 * Times fetching the library's version and taking its size.
 */
#include "Version.h"

#include <benchmark/benchmark.h>

static void BM_Version(benchmark::State& state)
{
	for (auto _ : state)
		benchmark::DoNotOptimize(Symbra::Version().size());
}
BENCHMARK(BM_Version);
