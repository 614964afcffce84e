#include "datamatrix/DMResample.h"
#include "BitMatrix.h"
#include "Canvas.h"
#include "GridSampler.h"
#include "ImageView.h"
#include "ReadBarcode.h"
#include "datamatrix/DMDecoder.h"
#include "datamatrix/DMDetector.h"

#include "DMTestSymbol.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <string>
#include <vector>

using namespace Symbra;
using namespace Symbra::DataMatrix;
using namespace Symbra::DataMatrix::Testing;
using namespace Symbra::Testing;

namespace {


// The module grid upright at the given column widths (pixels) and `rowHeight`, its top-left corner at (x0, y0).
// Returns the transform of the plain grid: the symbol's corners joined by equal module steps.
PerspectiveTransform DrawColumns(Canvas& c, const BitMatrix& modules, const std::vector<int>& widths, int rowHeight,
								 int x0, int y0, uint8_t dark = 0)
{
	int x = x0;
	for (int col = 0; col < modules.width(); ++col) {
		for (int dx = 0; dx < widths[col]; ++dx)
			for (int row = 0; row < modules.height(); ++row)
				for (int dy = 0; dy < rowHeight; ++dy)
					if (modules.get(col, row)) c.at(x + dx, y0 + row * rowHeight + dy) = dark;
		x += widths[col];
	}
	const double w = modules.width(), h = modules.height();
	const double x1 = x, y1 = y0 + modules.height() * rowHeight;
	return PerspectiveTransform({PointF(0, 0), PointF(w, 0), PointF(w, h), PointF(0, h)},
								{PointF(x0, y0), PointF(x1, y0), PointF(x1, y1), PointF(x0, y1)});
}

// Column widths of a symbol wrapped round a cylinder and seen square on: widest in the middle, narrowing
// towards both sides as the surface turns away (the outer columns `edge` times as wide as the middle ones).
std::vector<int> CylinderWidths(int n, int middle, double edge)
{
	const double theta = std::acos(edge);
	std::vector<int> res(n);
	const double radius = middle * n / (2 * theta);
	auto pos = [&](int i) { return std::lround(radius * std::sin((2.0 * i / n - 1) * theta)); };
	for (int i = 0; i < n; ++i) res[i] = static_cast<int>(pos(i + 1) - pos(i));
	return res;
}

} // namespace

TEST(DMResampleTest, TimingBoundariesFollowTheModuleSizes)
{
	// A timing row alone (black first), in a canvas of some rows.
	struct Case {
		const char* name;
		std::vector<int> widths;
		std::vector<int> merged; // boundaries painted over (the module after each is drawn black)
		bool found;
	};
	const std::vector<Case> cases = {
		{"even", {5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5}, {}, true},
		{"growing", {3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8}, {}, true},
		{"curved", {3, 4, 5, 6, 7, 7, 7, 7, 6, 5, 4, 3}, {}, true},
		// Spots break two edges each: the boundaries there are interpolated between the ones found.
		{"gaps", CylinderWidths(16, 7, 0.4), {3, 8}, true},
		// Most edges lost: no boundaries.
		{"solid", {5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5}, {1, 2, 3, 4, 5, 6, 7}, false},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		const int n = static_cast<int>(c.widths.size());
		BitMatrix row(n, 1);
		for (int i = 0; i < n; i += 2) row.set(i, 0);
		for (int k : c.merged) row.set(k, 0);
		const int length = std::accumulate(c.widths.begin(), c.widths.end(), 0);
		Canvas canvas(length + 20, 30);
		const auto toPixel = DrawColumns(canvas, row, c.widths, 10, 10, 10);
		const auto bounds = TimingBoundaries(canvas.bits(), toPixel, PointF(0, 0.5), PointF(n, 0.5), n, true);
		if (!c.found) {
			EXPECT_TRUE(bounds.empty());
			continue;
		}
		ASSERT_EQ(bounds.size(), static_cast<size_t>(n + 1));
		// Where the plain grid has the boundaries, and where they are (both in modules).
		int x = 0;
		for (int k = 0; k <= n; ++k) {
			const double truth = n * static_cast<double>(x) / length;
			const bool lost = k > 0 && row.get(k - 1, 0) == row.get(std::min(k, n - 1), 0) && k < n;
			EXPECT_NEAR(bounds[k], truth, lost ? 0.25 : 0.1) << "boundary " << k;
			if (k < n) x += c.widths[k];
		}
	}
}

TEST(DMResampleTest, CylinderWarpedSymbolReadsOnTheTimingColumns)
{
	const auto& s = Written("square_32x32");
	const auto symbol = ToBitMatrix(s);
	const auto widths = CylinderWidths(symbol.width(), 7, 0.4);
	const int length = std::accumulate(widths.begin(), widths.end(), 0);
	Canvas c(length + 40, symbol.height() * 5 + 40);
	const auto toPixel = DrawColumns(c, symbol, widths, 5, 20, 20);
	const auto image = c.bits();

	// The plain grid misses the middle columns; the one on the timing pattern's boundaries reads.
	const TracedGrid grid{symbol.width(), symbol.height(), toPixel};
	EXPECT_TRUE(Decode(SampleGrid(image, grid.width, grid.height, toPixel).bits()).error);
	const auto again = Resample(image, c.view(), false, grid);
	ASSERT_FALSE(again.empty());
	EXPECT_EQ(Decode(again.front().bits).content.bytes.asString(), s.text);

	// And the reader finds it so.
	const auto results = ReadBarcodes(c.view(), ReaderOptions().setEnabledFormats(BarcodeFormat::DataMatrix));
	ASSERT_EQ(results.size(), 1u);
	EXPECT_EQ(results.front().text(), s.text);
}

TEST(DMResampleTest, ModuleCountsRefittedToTheTimingPatterns)
{
	// A 16 x 16 symbol whose grid was traced with one module pair fewer or more on one axis or both: the timing
	// patterns fit the true counts better, and the reading on them decodes.
	const auto& s = Written("c40_16x16");
	const auto symbol = ToBitMatrix(s);
	const int module = 5, x0 = 15, y0 = 15;
	Canvas c(symbol.width() * module + 2 * x0, symbol.height() * module + 2 * y0);
	DrawColumns(c, symbol, std::vector<int>(symbol.width(), module), module, x0, y0);
	const auto image = c.bits();
	const double x1 = x0 + symbol.width() * module, y1 = y0 + symbol.height() * module;
	for (auto [width, height] : {std::pair(14, 14), std::pair(18, 18), std::pair(16, 14), std::pair(18, 16)}) {
		SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
		const PerspectiveTransform toPixel({PointF(0, 0), PointF(width, 0), PointF(width, height), PointF(0, height)},
										   {PointF(x0, y0), PointF(x1, y0), PointF(x1, y1), PointF(x0, y1)});
		const TracedGrid grid{width, height, toPixel};
		EXPECT_TRUE(Decode(SampleGrid(image, width, height, toPixel).bits()).error);
		const auto again = Resample(image, c.view(), false, grid);
		ASSERT_FALSE(again.empty());
		EXPECT_EQ(again.front().bits.width(), symbol.width());
		EXPECT_EQ(again.front().bits.height(), symbol.height());
		EXPECT_EQ(Decode(again.front().bits).content.bytes.asString(), s.text);
	}
}

TEST(DMResampleTest, GreyLevelsReadAcrossUnevenLight)
{
	const auto& s = Written("c40_16x16");
	const auto symbol = ToBitMatrix(s);
	const int module = 6, x0 = 12, y0 = 12;
	Canvas c(symbol.width() * module + 2 * x0, symbol.height() * module + 2 * y0);
	const auto toPixel = DrawColumns(c, symbol, std::vector<int>(symbol.width(), module), module, x0, y0);

	for (bool inverted : {false, true}) {
		SCOPED_TRACE(inverted);
		// Light rising from 90 on the left to 255 on the right, the dark modules (the paper of a light-on-dark
		// symbol) 60 grey levels darker than the light ones; a washed-out spot where both saturate.
		Canvas shown = c;
		for (int y = 0; y < c.height; ++y)
			for (int x = 0; x < c.width; ++x) {
				const int light = 90 + 165 * x / (c.width - 1);
				const bool dark = (c.at(x, y) == 0) != inverted;
				const bool spot = std::hypot(x - (x0 + 9.5 * module), y - (y0 + 6.5 * module)) < module;
				shown.at(x, y) = static_cast<uint8_t>(spot ? 255 : dark ? light - 60 : light);
			}
		BitMatrix image = shown.bits(); // one threshold for all: the dark half of the paper turns black
		if (inverted) image.flipAll();
		const TracedGrid grid{symbol.width(), symbol.height(), toPixel};
		EXPECT_TRUE(Decode(SampleGrid(image, grid.width, grid.height, toPixel).bits()).error);

		bool read = false, spotUnreliable = false;
		for (const auto& again : Resample(image, shown.view(), inverted, grid)) {
			if (again.unreliable.empty()) continue;
			spotUnreliable = again.unreliable.get(9, 6);
			const auto r = Decode(again.bits, &again.unreliable);
			if (!r.error && r.content.bytes.asString() == s.text) read = true;
		}
		EXPECT_TRUE(read);
		EXPECT_TRUE(spotUnreliable);
	}
}
