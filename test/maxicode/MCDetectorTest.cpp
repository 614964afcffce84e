#include "maxicode/MCDetector.h"

#include "BitMatrix.h"
#include "Canvas.h"
#include "MCTestSymbol.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

using namespace Symbra;
using namespace Symbra::MaxiCode;
using namespace Symbra::MaxiCode::Testing;

TEST(MCDetectorTest, LocatesRingsWashedOutOnOneSide)
{
	// A bright spot saturates the rings on one side of the centre, so that no line through the centre cuts all
	// of them on both sides: the rings are fitted from the half-lines that do. Only the location is checked (the
	// first sampled grid is accepted).
	const double degrees[] = {20, 80, 320};
	std::mt19937 rng(3);
	for (double deg : degrees) {
		SCOPED_TRACE(deg);
		HexView view{7, deg, 1};
		const int side = 52 * 7;
		view.cx = side / 2.0 + 0.3, view.cy = side / 2.0 - 0.4;
		auto img = RenderHexagonal(Symbol(Message(4, "WASHED OUT")), view, side, side);
		const double a = (deg + 90) * 3.14159265358979323846 / 180;
		AddGlare(img, view.cx + 3 * 7 * std::cos(a), view.cy + 3 * 7 * std::sin(a), 2.2 * 7, 3);
		GaussianBlur(img, 1);
		img.addNoise(rng, 3);
		const BitMatrix bits(side, side);
		const auto corners = DetectTurned(img.view(), bits, PointF(view.cx + 2, view.cy - 3), 9.14 * 7,
										  [](const BitMatrix&, std::span<const uint8_t>) { return true; });
		EXPECT_TRUE(corners.has_value());
		if (!corners) continue;
		const auto expected = view.corners();
		for (int i = 0; i < 4; ++i) EXPECT_LT(distance(PointF((*corners)[i]), expected[i]), 1.5 * 7) << i;
	}
}

TEST(MCDetectorTest, ModulesOfABlankPatchAreFullyDoubtful)
{
	// A torn-off corner of the label: the data modules under a white patch read light whatever they were, and
	// some sampling must mark all of them as fully doubtful (their neighbours show the same grey), so that the
	// decoder erases them first.
	HexView view{6, 30, 1};
	const int side = 52 * 6;
	view.cx = side / 2.0, view.cy = side / 2.0;
	auto img = RenderHexagonal(Symbol(Message(4, "TORN OFF")), view, side, side);
	// the patch: modules 20 ... 25 of rows 2 ... 7
	auto inPatch = [](int x, int y) { return x >= 20 && x <= 25 && y >= 2 && y <= 7; };
	for (int y = 0; y < side; ++y)
		for (int x = 0; x < side; ++x) {
			const PointF s = view.toSymbol(PointF(x + 0.5, y + 0.5));
			const int row = static_cast<int>(std::lround(s.y / HexView::ROW)) + 16;
			const int col = static_cast<int>(std::lround(s.x + 14 - 0.5 * (row & 1)));
			if (inPatch(col, row)) img.at(x, y) = 255;
		}
	GaussianBlur(img, 1);
	std::mt19937 rng(7);
	img.addNoise(rng, 2);
	bool allDoubtful = false;
	DetectTurned(img.view(), BitMatrix(side, side), PointF(view.cx, view.cy), 9.14 * 6,
				 [&](const BitMatrix&, std::span<const uint8_t> doubt) {
					 int patch = 0, sure = 0;
					 for (int y = 3; y <= 6; ++y) // the inner modules of the patch
						 for (int x = 21; x <= 24; ++x, ++patch) sure += doubt[y * MATRIX_WIDTH + x] < 255;
					 allDoubtful = allDoubtful || (patch > 0 && sure == 0);
					 return false;
				 });
	EXPECT_TRUE(allDoubtful);
}
