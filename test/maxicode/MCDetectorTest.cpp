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
