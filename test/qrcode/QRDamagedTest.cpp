// QR Code symbols in hard pictures: one finder pattern lost (painted over, washed out, scribbled on), a bright
// spot or a patch of one colour over part of the symbol, and damaged symbols that must give nothing rather than a
// wrong text.

#include "BitMatrix.h"
#include "Canvas.h"
#include "ImageLoader.h"
#include "PerspectiveTransform.h"
#include "QRSampleModules.h"
#include "ReadBarcode.h"
#include "TestPaths.h"
#include "qrcode/QRReader.h"
#include "qrcode/QRWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

using namespace Symbra;
using namespace Symbra::QRCode;
using namespace Symbra::Testing;

namespace {

BitMatrix QRModules(const std::string& text, ErrorCorrectionLevel level, int version)
{
	return Writer().setQuietZone(0).setLevel(level).setVersionNumber(version).encode(text, 0, 0);
}

enum class Finder { TopLeft, TopRight, BottomLeft, BottomRight };
enum class Cover { White, Grey, Scribble };

// The centre of a finder pattern in module coordinates.
PointF FinderCentre(int dim, Finder f)
{
	switch (f) {
	case Finder::TopLeft:
		return {3.5, 3.5};
	case Finder::TopRight:
		return {dim - 3.5, 3.5};
	case Finder::BottomLeft:
		return {3.5, dim - 3.5};
	default:
		return {dim - 3.5, dim - 3.5};
	}
}

// Paints over the finder pattern f of the symbol drawn with `modules` onto `corners`: a disc a little wider than
// the finder, white or grey, or black strokes across it.
void CoverFinder(Canvas& img, const BitMatrix& modules, const QuadrilateralF& corners, Finder f, Cover cover,
				 std::mt19937& rng)
{
	const int dim = modules.width();
	const PerspectiveTransform toPixel(RectangleQuad(dim, dim), corners);
	const PointF c = FinderCentre(dim, f);
	if (cover == Cover::Scribble) {
		// Strokes a module wide between random points of the finder's square.
		std::uniform_real_distribution<double> u(-4, 4);
		for (int stroke = 0; stroke < 12; ++stroke) {
			const PointF a = c + PointF(u(rng), u(rng)), b = c + PointF(u(rng), u(rng));
			for (int i = 0; i <= 100; ++i) {
				const PointF m = a + (b - a) * (i / 100.0);
				for (double dx = -0.5; dx <= 0.5; dx += 0.25)
					for (double dy = -0.5; dy <= 0.5; dy += 0.25) {
						const PointF p = toPixel(m + PointF(dx, dy));
						if (p.x >= 0 && p.y >= 0 && p.x < img.width && p.y < img.height)
							img.at(static_cast<int>(p.x), static_cast<int>(p.y)) = 0;
					}
			}
		}
		return;
	}
	const uint8_t value = cover == Cover::White ? 255 : 140;
	const PerspectiveTransform toModule(corners, RectangleQuad(dim, dim));
	for (int y = 0; y < img.height; ++y)
		for (int x = 0; x < img.width; ++x)
			if (distance(toModule(PointF(x + 0.5, y + 0.5)), c) < 4.6) img.at(x, y) = value;
}

// Turns a black-on-white drawing into a photograph-like picture of low contrast, dark modules at 75 and light
// ones at 150, with light falling off toward one side and a bright spot at (sx, sy): a glare of the given radius
// (pixels) that saturates everything inside two thirds of it and fades out to 1.5 times of it.
void LightAsPhoto(Canvas& img, double sx, double sy, double radius)
{
	for (int y = 0; y < img.height; ++y)
		for (int x = 0; x < img.width; ++x) {
			const double shade = 1.0 - 0.25 * x / img.width;
			const double r = std::hypot(x + 0.5 - sx, y + 0.5 - sy) / radius;
			const double glare = std::pow(std::clamp((1.5 - r) / 0.8, 0.0, 1.0), 1.5);
			const double v = (img.at(x, y) < 128 ? 75 : 150) * shade + 200 * glare;
			img.at(x, y) = static_cast<uint8_t>(std::clamp(v, 0.0, 255.0));
		}
}

std::vector<std::string> Texts(const std::vector<Result>& results)
{
	std::vector<std::string> res;
	for (const auto& r : results)
		if (r.isValid() && r.format() == BarcodeFormat::QRCode) res.push_back(r.text());
	return res;
}

} // namespace

TEST(QRDamagedTest, ReadsSymbolWithOneFinderPatternLost)
{
	struct Case {
		int version;
		Finder finder;
		Cover cover;
	};
	std::vector<Case> cases;
	for (int version : {1, 2, 7})
		for (Finder f : {Finder::TopLeft, Finder::TopRight, Finder::BottomLeft})
			for (Cover c : {Cover::White, Cover::Grey, Cover::Scribble}) cases.push_back({version, f, c});

	std::mt19937 rng(7);
	int index = 0;
	for (const auto& c : cases) {
		SCOPED_TRACE("version " + std::to_string(c.version) + ", finder " + std::to_string(int(c.finder)) + ", cover " +
					 std::to_string(int(c.cover)));
		const std::string text = "Lost finder " + std::to_string(index);
		// Every other symbol mirrored: its bottom-left finder pattern is drawn at the bottom-right corner.
		const bool mirrored = index % 2;
		const auto modules = mirrored ? Mirrored(QRModules(text, ErrorCorrectionLevel::Medium, c.version))
									  : QRModules(text, ErrorCorrectionLevel::Medium, c.version);
		const Finder covered = mirrored && c.finder == Finder::BottomLeft ? Finder::BottomRight : c.finder;
		const double scale = 3 + index % 4;
		const double degrees = -20 + 37 * index % 360;
		++index;
		const int size = static_cast<int>(modules.width() * scale * 1.6) + 40;
		Canvas img(size, size);
		const auto corners = Turned(modules, size / 2.0, size / 2.0, scale, degrees);
		img.draw(modules, corners);
		CoverFinder(img, modules, corners, covered, c.cover, rng);

		EXPECT_EQ(Texts(ReadBarcodes(img.view(), ReaderOptions().setEnabledFormats(BarcodeFormat::QRCode))),
				  std::vector<std::string>{text});
	}
}

TEST(QRDamagedTest, ReadsSymbolUnderBrightSpot)
{
	struct Case {
		int version;
		double spotX, spotY; // in modules from the symbol's top-left corner
		double spotRadius;   // in modules
		double degrees;
	};
	const Case CASES[] = {
		{2, 12, 12, 5, 0},  {2, 16, 8, 5, 20},  {3, 16, 10, 6, 12}, {3, 10, 18, 6, -3}, {4, 20, 18, 6, -8},
		{4, 14, 22, 7, 40}, {5, 12, 24, 7, 30}, {5, 24, 14, 7, 3},  {7, 30, 28, 8, 5},  {7, 18, 30, 8, -15},
	};
	for (bool lightOnDark : {false, true})
		for (const auto& c : CASES) {
			SCOPED_TRACE("version " + std::to_string(c.version) + (lightOnDark ? ", light on dark" : ""));
			const std::string text = "Spot " + std::to_string(c.version);
			const auto modules = QRModules(text, ErrorCorrectionLevel::High, c.version);
			const double scale = 3;
			const int size = static_cast<int>(modules.width() * scale * 1.6) + 40;
			Canvas img(size, size);
			const auto corners = Turned(modules, size / 2.0, size / 2.0, scale, c.degrees);
			img.draw(modules, corners);
			if (lightOnDark) img.invert();
			const PerspectiveTransform toPixel(RectangleQuad(modules.width(), modules.height()), corners);
			const PointF spot = toPixel(PointF(c.spotX, c.spotY));
			// A light-on-dark symbol loses more to the same spot: its quiet zone and light modules glow with it.
			LightAsPhoto(img, spot.x, spot.y, c.spotRadius * scale * (lightOnDark ? 0.8 : 1.0));
			std::mt19937 rng(c.version);
			img.blur();
			img.addNoise(rng, 4);

			const auto results = ReadBarcodes(img.view(), ReaderOptions().setEnabledFormats(BarcodeFormat::QRCode));
			EXPECT_EQ(Texts(results), std::vector<std::string>{text});
			if (!results.empty()) {
				EXPECT_EQ(results[0].isInverted(), lightOnDark);
			}
			// The failed first reading of the symbol is not reported beside the symbol read in the second (light on
			// dark, the upright pass before the inverted one may leave readings of its own).
			if (!lightOnDark) {
				const auto all = ReadBarcodes(
					img.view(), ReaderOptions().setEnabledFormats(BarcodeFormat::QRCode).setKeepInvalid(true));
				EXPECT_EQ(std::count_if(all.begin(), all.end(), [](const Result& r) { return !r.isValid(); }), 0);
			}
		}
}

TEST(QRDamagedTest, ReadsMicroAndRectangularSymbolsUnderBrightSpot)
{
	// As above for the symbols of one finder pattern: the grid is located from the black matrix, the modules in the
	// spot's glow are read from the grey image. (The Micro QR symbol has few check codewords, and errors and
	// erasures together leave three of them spare: a spot much larger than this one is beyond it.)
	struct Case {
		const char* file;
		const char* text;
		bool rectangular;
		double spotX, spotY, spotRadius; // in modules from the symbol's top-left corner
		double degrees;
	};
	const Case CASES[] = {
		{"microqr-m4-bwip.png", "micro-qr bytes", false, 11.9, 11.9, 2.0, 7},
		{"rmqr-zint.png", "rectangular micro QR 2", true, 21.5, 6.5, 3.5, 7},
		{"rmqr-zint.png", "rectangular micro QR 2", true, 30.1, 6.5, 4.5, 7},
	};
	for (const auto& c : CASES) {
		SCOPED_TRACE(c.file);
		const auto modules = Symbra::QRCode::Testing::SampleModules(c.file, c.rectangular);
		ASSERT_FALSE(modules.empty());
		const double scale = 4;
		const int size = static_cast<int>(std::max(modules.width(), modules.height()) * scale * 1.5) + 40;
		Canvas img(size, size);
		const auto corners = Turned(modules, size / 2.0, size / 2.0, scale, c.degrees);
		img.draw(modules, corners);
		const PerspectiveTransform toPixel(RectangleQuad(modules.width(), modules.height()), corners);
		const PointF spot = toPixel(PointF(c.spotX, c.spotY));
		LightAsPhoto(img, spot.x, spot.y, c.spotRadius * scale);
		std::mt19937 rng(3);
		img.blur();
		img.addNoise(rng, 4);
		const auto format = c.rectangular ? BarcodeFormat::rMQRCode : BarcodeFormat::MicroQRCode;
		const auto results = ReadBarcodes(img.view(), ReaderOptions().setEnabledFormats(format));
		std::vector<std::string> texts;
		for (const auto& r : results)
			if (r.isValid() && r.format() == format) texts.push_back(r.text());
		EXPECT_EQ(texts, std::vector<std::string>{c.text});
	}
}

TEST(QRDamagedTest, ReadsMicroAndRectangularSymbolsWithScratchedFinder)
{
	// A light scratch across the finder pattern's ring (not through its core) breaks the edges its corners are
	// fitted to, or the runs along a diagonal; the finder is placed where its modules match best instead.
	struct Case {
		const char* file;
		const char* text;
		bool rectangular;
		double degrees;         // the scratch's direction
		double offset, width;   // its distance from the finder's centre and its half width, in modules
	};
	const Case CASES[] = {
		{"microqr-m4-bwip.png", "micro-qr bytes", false, 20, 1.5, 0.4},
		{"microqr-m4-bwip.png", "micro-qr bytes", false, 75, -1.5, 0.25},
		{"microqr-m4-bwip.png", "micro-qr bytes", false, 140, 2.6, 0.25},
		{"rmqr-zint.png", "rectangular micro QR 2", true, 50, 1.5, 0.25},
		{"rmqr-zint.png", "rectangular micro QR 2", true, 140, -1.5, 0.4},
		// Across a diagonal: the finder is not confirmed as concentric, only across and along its centre.
		{"microqr-m4-bwip.png", "micro-qr bytes", false, 110, 1.5, 0.4},
	};
	for (const auto& c : CASES) {
		SCOPED_TRACE(std::string(c.file) + ", scratch at " + std::to_string(c.degrees) + " degrees");
		const auto modules = Symbra::QRCode::Testing::SampleModules(c.file, c.rectangular);
		ASSERT_FALSE(modules.empty());
		const double scale = 6;
		const int size = static_cast<int>(std::max(modules.width(), modules.height()) * scale * 1.5) + 40;
		Canvas img(size, size);
		const auto corners = Turned(modules, size / 2.0, size / 2.0, scale, 5);
		img.draw(modules, corners);
		const PerspectiveTransform toModule(corners, RectangleQuad(modules.width(), modules.height()));
		const double a = c.degrees * 3.14159265358979323846 / 180;
		for (int y = 0; y < img.height; ++y)
			for (int x = 0; x < img.width; ++x) {
				const PointF m = toModule(PointF(x + 0.5, y + 0.5)) - PointF(3.5, 3.5);
				const double d = m.x * std::sin(a) - m.y * std::cos(a) - c.offset;
				if (std::abs(d) < c.width && std::max(std::abs(m.x), std::abs(m.y)) < 5.5) img.at(x, y) = 255;
			}
		std::mt19937 rng(3);
		img.blur();
		img.addNoise(rng, 3);
		const auto format = c.rectangular ? BarcodeFormat::rMQRCode : BarcodeFormat::MicroQRCode;
		std::vector<std::string> texts;
		for (const auto& r : ReadBarcodes(img.view(), ReaderOptions().setEnabledFormats(format)))
			if (r.isValid() && r.format() == format) texts.push_back(r.text());
		EXPECT_EQ(texts, std::vector<std::string>{c.text});
	}
}

TEST(QRDamagedTest, ReadsSymbolUnderSticker)
{
	// A patch of one colour over the data (a label, a stain, paint), beyond what the error correction mends when
	// every module under it counts as an error: the patch's modules are told apart as unreliable and erased.
	struct Case {
		int version;
		ErrorCorrectionLevel level;
		double x, y, size; // the patch's centre and side, in modules
		uint8_t fill;
	};
	const Case CASES[] = {
		{2, ErrorCorrectionLevel::Medium, 14, 14, 7.5, 255},  {3, ErrorCorrectionLevel::Quartile, 17, 13, 11, 140},
		{3, ErrorCorrectionLevel::Medium, 15, 19, 10, 20},    {4, ErrorCorrectionLevel::High, 18, 18, 14, 255},
		{5, ErrorCorrectionLevel::Quartile, 22, 16, 13, 140}, {5, ErrorCorrectionLevel::Medium, 16, 24, 12, 20},
	};
	for (const auto& c : CASES) {
		SCOPED_TRACE("version " + std::to_string(c.version) + ", fill " + std::to_string(c.fill));
		const std::string text = "Sticker " + std::to_string(c.version);
		const auto modules = QRModules(text, c.level, c.version);
		const double scale = 4;
		const int size = static_cast<int>(modules.width() * scale * 1.6) + 40;
		Canvas img(size, size);
		const auto corners = Turned(modules, size / 2.0, size / 2.0, scale, 8);
		img.draw(modules, corners);
		LightAsPhoto(img, -size, -size, 1); // shading only
		const PerspectiveTransform toModule(corners, RectangleQuad(modules.width(), modules.height()));
		for (int y = 0; y < img.height; ++y)
			for (int x = 0; x < img.width; ++x) {
				const PointF m = toModule(PointF(x + 0.5, y + 0.5));
				if (std::abs(m.x - c.x) < c.size / 2 && std::abs(m.y - c.y) < c.size / 2) img.at(x, y) = c.fill;
			}
		std::mt19937 rng(c.version);
		img.addNoise(rng, 3);

		EXPECT_EQ(Texts(ReadBarcodes(img.view(), ReaderOptions().setEnabledFormats(BarcodeFormat::QRCode))),
				  std::vector<std::string>{text});
	}
}

TEST(QRDamagedTest, DamagedSymbolsGiveNoWrongText)
{
	// The finder patterns, timing patterns and format information of real symbols, with every other module
	// random: the geometry and the format information are right, the codewords are not. With one finder lost as
	// well, the inferred corners lead to the same grid; Reed-Solomon must refuse it.
	std::mt19937 rng(11);
	std::bernoulli_distribution coin(0.5);
	int index = 0;
	for (int version : {1, 2, 4})
		for (Finder lost : {Finder::TopLeft, Finder::TopRight, Finder::BottomLeft})
			for (bool keepFinder : {true, false}) {
				SCOPED_TRACE("version " + std::to_string(version) + ", lost " + std::to_string(int(lost)) +
							 (keepFinder ? ", all finders" : ""));
				auto modules =
					QRModules("not to be read " + std::to_string(index++), ErrorCorrectionLevel::Low, version);
				const int dim = modules.width();
				auto fixed = [dim](int x, int y) {
					const bool finder = (x < 9 && y < 9) || (x >= dim - 8 && y < 9) || (x < 9 && y >= dim - 8);
					const bool alignment = dim > 21 && x >= dim - 9 && x <= dim - 5 && y >= dim - 9 && y <= dim - 5;
					return finder || alignment || x == 6 || y == 6;
				};
				for (int y = 0; y < dim; ++y)
					for (int x = 0; x < dim; ++x)
						if (!fixed(x, y)) modules.set(x, y, coin(rng));

				const double scale = 4;
				const int size = static_cast<int>(dim * scale * 1.6) + 40;
				Canvas img(size, size);
				const auto corners = Turned(modules, size / 2.0, size / 2.0, scale, 9);
				img.draw(modules, corners);
				if (!keepFinder) CoverFinder(img, modules, corners, lost, Cover::White, rng);
				EXPECT_EQ(Texts(ReadBarcodes(img.view())), std::vector<std::string>{});
			}
}

TEST(QRDamagedTest, FinderPatternsWithoutSymbolGiveNothing)
{
	// Pairs of finder patterns at symbol-like distances, on their own and on noise, in a photograph-like light.
	BitMatrix finder(7, 7);
	for (int y = 0; y < 7; ++y)
		for (int x = 0; x < 7; ++x) finder.set(x, y, std::max(std::abs(x - 3), std::abs(y - 3)) != 2);
	std::mt19937 rng(5);
	BitMatrix dot(1, 1);
	dot.set(0, 0);
	for (int noise : {0, 1}) {
		Canvas img(400, 400);
		if (noise)
			for (int y = 60; y < 340; y += 4)
				for (int x = 60; x < 340; x += 4)
					if (rng() % 2) img.draw(dot, x, y, 4);
		img.draw(finder, 40, 40, 4);
		img.draw(finder, 250, 40, 4);
		img.draw(finder, 40, 250, 4);
		img.draw(finder, 330, 330, 4);
		LightAsPhoto(img, 300, 100, 60);
		EXPECT_EQ(Texts(ReadBarcodes(img.view())), std::vector<std::string>{}) << "noise " << noise;
	}
}

// The reader notes where it located a symbol that did not decode (the driver reads such places again, enlarged
// and sharpened), for each family, and nothing away from the symbols it read: the format information reads, the
// codewords of a patch away from the finder patterns are scrambled past correction.
TEST(QRDamagedTest, LocatedSymbolsThatDoNotDecodeAreNotedAsUnread)
{
	const ReaderOptions opts;
	const QRCode::Reader reader(opts);
	for (const char* file : {"qr-eci-utf8.png", "microqr-m4-bwip.png", "rmqr-zint.png"}) {
		Symbra::Support::LoadedImage img;
		std::string error;
		ASSERT_TRUE(Symbra::Support::LoadImage(std::string(Symbra::Test::SamplesDir()) + "/" + file, img, error))
			<< error;
		ASSERT_EQ(img.channels, 1);
		for (bool damage : {false, true}) {
			std::vector<uint8_t> px = img.pixels;
			if (damage)
				for (int y = img.height * 2 / 5; y < img.height * 3 / 4; ++y)
					for (int x = img.width * 2 / 5; x < img.width * 3 / 4; ++x)
						if ((x / 3 + y / 3) % 2)
							px[y * img.width + x] = static_cast<uint8_t>(255 - px[y * img.width + x]);
			const auto bitmap =
				CreateBitmap(Binarizer::Hybrid, ImageView(px.data(), img.width, img.height, ImageFormat::Lum));
			std::vector<CornerQuad> unread;
			const auto found = reader.decode(*bitmap, 0, unread, {});
			EXPECT_EQ(found.empty(), damage) << file;
			EXPECT_TRUE(!damage || !unread.empty()) << file;
			// A read symbol may also have been located as one of another family (a Micro QR grid on an rMQR
			// Code's finder): such places lie on the symbol read, which the driver does not read again.
			for (const auto& q : unread)
				for (const auto& r : found) EXPECT_TRUE(HaveIntersectingBoundingBoxes(q, r.position())) << file;
		}
	}
}

TEST(QRDamagedTest, BarsOfALinearSymbolAreNoSymbolNotRead)
{
	// The bars and spaces of a turned linear symbol hold finder-like squares, and grids sampled from them have
	// timing patterns that fit now and then: none is taken for a symbol not read (which would send an image whose
	// symbols were read through the costly last attempts).
	Symbra::Support::LoadedImage img;
	std::string error;
	ASSERT_TRUE(
		Symbra::Support::LoadImage(std::string(Symbra::Test::SamplesDir()) + "/code93-turned74.png", img, error))
		<< error;
	ASSERT_EQ(img.channels, 1);
	const auto bitmap =
		CreateBitmap(Binarizer::Hybrid, ImageView(img.pixels.data(), img.width, img.height, ImageFormat::Lum));
	const ReaderOptions opts;
	const QRCode::Reader reader(opts);
	std::vector<CornerQuad> unread;
	EXPECT_TRUE(reader.decode(*bitmap, 0, unread, {}).empty());
	EXPECT_TRUE(unread.empty()) << unread.size();
}
