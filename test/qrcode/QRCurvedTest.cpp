// QR Code, Micro QR Code and rMQR Code symbols on a curved surface (a label on a bottle): the modules narrow
// toward the side that turns away from the camera, which no perspective transform follows; the grid is fitted
// to the timing patterns instead.

#include "BitMatrix.h"
#include "Canvas.h"
#include "ImageLoader.h"
#include "PerspectiveTransform.h"
#include "QRSampleModules.h"
#include "ReadBarcode.h"
#include "TestPaths.h"
#include "qrcode/QRDetector.h"
#include "qrcode/QRWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

using namespace Symbra;
using namespace Symbra::QRCode;
using namespace Symbra::Testing;
using Symbra::QRCode::Testing::SampleModules;

namespace {

constexpr double PI = 3.14159265358979323846;

// `modules` wrapped around a cylinder seen from far away, its axis vertical (or horizontal with
// `horizontalAxis`): a module column at arc length s from where the surface faces the camera lands at
// R sin(s / R). The symbol spans the angles from `fromDegrees` to `toDegrees` around the axis, `scale` pixels
// per module where it faces the camera; the quiet zone is 4 modules wide.
struct Cylinder {
	const BitMatrix& modules;
	double scale;
	bool horizontalAxis;
	int across, along;
	double a0, radius, quiet, x0;
	int w, h;

	Cylinder(const BitMatrix& modules, double scale, double fromDegrees, double toDegrees, bool horizontalAxis)
		: modules(modules)
		, scale(scale)
		, horizontalAxis(horizontalAxis)
		, across(horizontalAxis ? modules.height() : modules.width())
		, along(horizontalAxis ? modules.width() : modules.height())
		, a0(fromDegrees * PI / 180)
		, radius(across * scale / ((toDegrees - fromDegrees) * PI / 180))
		, quiet(4 * scale)
		, x0(radius * std::sin(a0) - quiet)
	{
		w = static_cast<int>(radius * std::sin(toDegrees * PI / 180) + quiet - x0) + 1;
		h = static_cast<int>(along * scale + 2 * quiet);
	}

	// The pixel where the point of the symbol at module coordinates m lands.
	PointF toPixel(PointF m) const
	{
		const double u = horizontalAxis ? m.y : m.x, v = horizontalAxis ? m.x : m.y;
		const double px = radius * std::sin(a0 + u * scale / radius) - x0, py = v * scale + quiet;
		return horizontalAxis ? PointF(py, px) : PointF(px, py);
	}

	Canvas draw() const
	{
		Canvas img(horizontalAxis ? h : w, horizontalAxis ? w : h);
		for (int py = 0; py < h; ++py)
			for (int px = 0; px < w; ++px) {
				const double x = std::clamp((px + 0.5 + x0) / radius, -1.0, 1.0);
				const double u = (std::asin(x) - a0) * radius / scale; // modules across the axis
				const double v = (py + 0.5 - quiet) / scale;            // modules along it
				const int mu = static_cast<int>(std::floor(u)), mv = static_cast<int>(std::floor(v));
				const bool dark = mu >= 0 && mv >= 0 && mu < across && mv < along &&
								  (horizontalAxis ? modules.get(mv, mu) : modules.get(mu, mv));
				(horizontalAxis ? img.at(py, px) : img.at(px, py)) = dark ? 30 : 220;
			}
		return img;
	}
};

std::vector<std::string> Texts(const std::vector<Result>& results, BarcodeFormat format)
{
	std::vector<std::string> res;
	for (const auto& r : results)
		if (r.isValid() && r.format() == format) res.push_back(r.text());
	return res;
}

} // namespace

TEST(QRCurvedTest, ReadsSymbolsOnACylinder)
{
	struct Case {
		const char* name;
		BarcodeFormat format;
		int version;       // QR Code: generated; otherwise a sample file
		const char* file;  // sample holding `text`
		const char* text;
		double scale;      // pixels per module where the surface faces the camera
		double from, to;   // the angles the symbol spans around the axis
		bool horizontalAxis;
	};
	// One side of each symbol turns away further than the other: 12 degrees on one side, 48 on the other.
	const Case CASES[] = {
		{"QR v2", BarcodeFormat::QRCode, 2, nullptr, "curved label 2", 5, -12, 48, false},
		{"QR v4", BarcodeFormat::QRCode, 4, nullptr, "curved label 4", 4, -12, 48, false},
		{"QR v6", BarcodeFormat::QRCode, 6, nullptr, "curved label 6", 4, -48, 12, false},
		{"QR v3, axis across", BarcodeFormat::QRCode, 3, nullptr, "curved label 3", 5, -12, 48, true},
		{"Micro QR M4", BarcodeFormat::MicroQRCode, 0, "microqr-m4-bwip.png", "micro-qr bytes", 6, -12, 48, false},
		{"Micro QR M4, axis across", BarcodeFormat::MicroQRCode, 0, "microqr-m4-bwip.png", "micro-qr bytes", 6, -12,
		 48, true},
		{"Micro QR M2", BarcodeFormat::MicroQRCode, 0, "microqr-m2-L.png", nullptr, 7, -48, 12, false},
		{"rMQR R11x43", BarcodeFormat::rMQRCode, 0, "rmqr-r11x43.png", "RMQR 123", 5, -12, 48, false},
		{"rMQR zint", BarcodeFormat::rMQRCode, 0, "rmqr-zint.png", "rectangular micro QR 2", 5, -10, 40, false},
		// The finder's side turned away: the format information beside it lies on modules wider than the finder's.
		{"rMQR zint, finder side turned away", BarcodeFormat::rMQRCode, 0, "rmqr-zint.png", "rectangular micro QR 2",
		 5, -40, 10, false},
	};
	for (const auto& c : CASES) {
		SCOPED_TRACE(c.name);
		BitMatrix modules;
		std::string text = c.text ? c.text : "";
		if (c.file) {
			modules = SampleModules(c.file, c.format == BarcodeFormat::rMQRCode);
			if (!c.text) { // the text of the flat sample
				Support::LoadedImage img;
				std::string error;
				ASSERT_TRUE(Support::LoadImage(std::string(Symbra::Test::SamplesDir()) + "/" + c.file, img, error));
				const auto flat = ReadBarcodes(
					ImageView(img.pixels.data(), img.width, img.height, img.channels == 1 ? ImageFormat::Lum : ImageFormat::RGB),
					ReaderOptions().setEnabledFormats(c.format));
				ASSERT_EQ(flat.size(), 1u);
				text = flat.front().text();
			}
		} else {
			modules = Writer().setQuietZone(0).setLevel(ErrorCorrectionLevel::Medium).setVersionNumber(c.version).encode(
				text, 0, 0);
		}
		ASSERT_FALSE(modules.empty());
		Canvas img = Cylinder(modules, c.scale, c.from, c.to, c.horizontalAxis).draw();
		img.blur();
		std::mt19937 rng(c.version + 1);
		img.addNoise(rng, 3);
		EXPECT_EQ(Texts(ReadBarcodes(img.view(), ReaderOptions().setEnabledFormats(c.format)), c.format),
				  std::vector<std::string>{text});
	}
}

// The refitted grid puts every module column where the timing row shows it, where one perspective transform
// through the finder centres misses the columns between them.
TEST(QRCurvedTest, GridFittedToTimingPatternsFollowsTheModules)
{
	const auto modules =
		Writer().setQuietZone(0).setLevel(ErrorCorrectionLevel::Medium).setVersionNumber(3).encode("timing grid", 0, 0);
	const int dim = modules.width();
	const Cylinder cylinder(modules, 5, -20, 70, false);
	const Canvas img = cylinder.draw();
	BitMatrix black(img.width, img.height);
	for (int y = 0; y < img.height; ++y)
		for (int x = 0; x < img.width; ++x)
			if (img.at(x, y) < 128) black.set(x, y);
	const double d = dim;
	auto at = [&cylinder](double x, double y) { return cylinder.toPixel(PointF(x, y)); };
	// The perspective transform through the finder centres and the fourth corner: right at those points only.
	const PerspectiveTransform flat(QuadrilateralF({3.5, 3.5}, {d - 3.5, 3.5}, {d - 3.5, d - 3.5}, {3.5, d - 3.5}),
									QuadrilateralF(at(3.5, 3.5), at(d - 3.5, 3.5), at(d - 3.5, d - 3.5), at(3.5, d - 3.5)));
	auto wrongModules = [&](const DetectorResult& r) {
		int wrong = 0;
		for (int y = 0; y < dim; ++y)
			for (int x = 0; x < dim; ++x) wrong += r.bits().get(x, y) != modules.get(x, y);
		return wrong;
	};
	const auto direct = SampleGrid(black, dim, dim, flat);
	ASSERT_TRUE(direct.isValid());
	EXPECT_GT(wrongModules(direct), dim); // the fault the refitting mends
	const auto rois = FitGridToTiming(black, flat, dim, dim, Type::Model2);
	ASSERT_EQ(rois.size(), static_cast<size_t>(dim * dim));
	const auto fitted = SampleGrid(black, dim, dim, rois);
	ASSERT_TRUE(fitted.isValid());
	EXPECT_EQ(wrongModules(fitted), 0);

	// No timing pattern, no grid: a blank square.
	BitMatrix blank(100, 100);
	const PerspectiveTransform square(RectangleQuad(29, 29), QuadrilateralF({10, 10}, {90, 10}, {90, 90}, {10, 90}));
	EXPECT_TRUE(FitGridToTiming(blank, square, 29, 29, Type::Model2).empty());
}

