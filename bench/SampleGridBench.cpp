/*
 * Times sampling a module grid through a perspective transform; image and transform are built
 * once, outside the timed loop.
 */
#include "GridSampler.h"

#include <benchmark/benchmark.h>

#include <random>

using namespace Symbra;

namespace {

// A version 40 QR-sized grid (177 x 177 modules) seen in perspective in a 4000 x 3000 image.
void BM_SampleGrid177(benchmark::State& state)
{
	BitMatrix image(4000, 3000);
	std::mt19937 rng(1);
	// One random bit decides 8 pixels at a time; 4000 is a multiple of 8, so x + i ends at 3999,
	// inside the row.
	for (int y = 0; y < image.height(); ++y)
		for (int x = 0; x < image.width(); x += 8)
			if (rng() & 1)
				for (int i = 0; i < 8; ++i) image.set(x + i, y);

	const QuadrilateralF corners = {PointF{600.5, 410.25}, PointF{3350, 520}, PointF{3210, 2800}, PointF{480, 2650}};
	PerspectiveTransform toPixel(RectangleQuad(177, 177), corners);

	for (auto _ : state) {
		auto res = SampleGrid(image, 177, 177, toPixel);
		benchmark::DoNotOptimize(res.bits().data());
	}
	state.SetItemsProcessed(state.iterations() * 177 * 177);
}
BENCHMARK(BM_SampleGrid177);

} // namespace
