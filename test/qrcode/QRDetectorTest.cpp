// End-to-end reading of QR Code, Micro QR Code and rMQR Code symbols through ReadBarcodes (rotated,
// mirrored, tilted in perspective, several in one image, inverted, pure), the candidate grouping of
// finder patterns, and hostile input that must find nothing without failing.

#include "qrcode/QRDetector.h"
#include "BitMatrix.h"
#include "Canvas.h"
#include "ImageLoader.h"
#include "ReadBarcode.h"
#include "TestPaths.h"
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

// In pure mode the driver hands back the reader's one result also when it found nothing.
bool NoneValid(const std::vector<Result>& results)
{
	return std::none_of(results.begin(), results.end(), [](const Result& r) { return r.isValid(); });
}

const std::string SAMPLES = Symbra::Test::SamplesDir();

// The module grid of a QR Code symbol (one pixel per module, no quiet zone).
BitMatrix QRModules(const std::string& text, ErrorCorrectionLevel level = ErrorCorrectionLevel::Medium, int version = 0)
{
	return Writer().setQuietZone(0).setLevel(level).setVersionNumber(version).encode(text, 0, 0);
}

Canvas LoadSample(const std::string& file)
{
	Support::LoadedImage loaded;
	std::string error;
	EXPECT_TRUE(Support::LoadImage(SAMPLES + "/" + file, loaded, error)) << file << ": " << error;
	Canvas img(loaded.width, loaded.height);
	for (size_t i = 0; i < img.pixels.size(); ++i)
		img.pixels[i] = loaded.pixels[i * static_cast<size_t>(loaded.channels)];
	return img;
}

const std::string TEXT = "Symbra QR detector test 0123456789";

} // namespace

TEST(QRDetectorTest, ReadsTurnedTiltedAndMirroredSymbols)
{
	const auto modules = QRModules(TEXT, ErrorCorrectionLevel::Quartile);
	struct Case {
		const char* name;
		QuadrilateralF corners;
		bool mirrored;
		int orientation;
	};
	const Case CASES[] = {
		{"upright", Turned(modules, 200, 200, 5, 0), false, 0},
		{"quarter turn", Turned(modules, 200, 200, 5, 90), false, 90},
		{"half turn", Turned(modules, 200, 200, 5, 180), false, 180},
		{"three quarters", Turned(modules, 200, 200, 5, 270), false, -90},
		{"23 degrees", Turned(modules, 200, 200, 5, 23), false, 23},
		{"-38 degrees, 3 px", Turned(modules, 200, 200, 3, -38), false, -38},
		{"perspective", {{60, 80}, {330, 40}, {350, 370}, {40, 320}}, false, 0},
		{"mirrored", Turned(modules, 200, 200, 5, 0), true, 0},
		{"mirrored and turned", Turned(modules, 200, 200, 4, 130), true, 130},
	};
	for (const auto& c : CASES) {
		SCOPED_TRACE(c.name);
		Canvas img(400, 400);
		img.draw(c.mirrored ? Mirrored(modules) : modules.copy(), c.corners);
		auto results = ReadBarcodes(img.view());
		ASSERT_EQ(results.size(), 1u);
		const auto& r = results[0];
		EXPECT_EQ(r.format(), BarcodeFormat::QRCode);
		EXPECT_EQ(r.text(), TEXT);
		EXPECT_EQ(r.ecLevel(), "Q");
		EXPECT_EQ(r.version(), std::to_string((modules.width() - 17) / 4));
		EXPECT_EQ(r.symbologyIdentifier(), "]Q1");
		EXPECT_EQ(r.isMirrored(), c.mirrored);
		EXPECT_FALSE(r.isInverted());
		if (!c.mirrored) {
			EXPECT_NEAR(r.orientation(), c.orientation, 3); // the corners follow the symbol as read
			for (int i = 0; i < 4; ++i) EXPECT_LE(distance(PointF(r.position()[i]), c.corners[i]), 4) << "corner " << i;
		}
	}
}

TEST(QRDetectorTest, LargeVersionThroughAlignmentGrid)
{
	// Version 25 has a 4 x 4 alignment-pattern grid; the symbol is read cell by cell.
	const std::string text(400, 'x');
	const auto modules = QRModules(text, ErrorCorrectionLevel::Low, 25);
	ASSERT_EQ(modules.width(), 117);
	Canvas img(720, 700);
	img.draw(modules, {{40, 60}, {650, 20}, {690, 660}, {20, 630}});
	auto results = ReadBarcodes(img.view());
	ASSERT_EQ(results.size(), 1u);
	EXPECT_EQ(results[0].text(), text);
	EXPECT_EQ(results[0].version(), "25");
}

TEST(QRDetectorTest, SeveralSymbolsInOneImage)
{
	auto micro = LoadSample("microqr-m2-L.png");
	auto rmqr = LoadSample("rmqr-r11x43.png");
	Canvas img(900, 520);
	img.drawTurned(QRModules("first"), 120, 120, 4, 10);
	img.drawTurned(QRModules("second symbol"), 400, 130, 3, -15);
	img.paste(micro, 620, 20);
	img.paste(rmqr, 20, 300);

	auto results = ReadBarcodes(img.view());
	std::vector<std::pair<BarcodeFormat, std::string>> found;
	for (const auto& r : results) found.emplace_back(r.format(), r.text());
	std::sort(found.begin(), found.end());
	const std::vector<std::pair<BarcodeFormat, std::string>> expected = {{BarcodeFormat::QRCode, "first"},
																		 {BarcodeFormat::QRCode, "second symbol"},
																		 {BarcodeFormat::MicroQRCode, "AB-123"},
																		 {BarcodeFormat::rMQRCode, "RMQR 123"}};
	auto sortedExpected = expected;
	std::sort(sortedExpected.begin(), sortedExpected.end());
	EXPECT_EQ(found, sortedExpected);

	// With a limit of one, the QR pass comes first and nothing else is reported.
	auto one = ReadBarcodes(img.view(), ReaderOptions().setMaxSymbols(1));
	ASSERT_EQ(one.size(), 1u);
	EXPECT_EQ(one[0].format(), BarcodeFormat::QRCode);

	// Only Micro QR wanted: the QR Code finders are tried as Micro QR candidates and rejected.
	auto microOnly = ReadBarcodes(img.view(), ReaderOptions().setEnabledFormats(BarcodeFormat::MicroQRCode));
	ASSERT_EQ(microOnly.size(), 1u);
	EXPECT_EQ(microOnly[0].text(), "AB-123");
}

TEST(QRDetectorTest, MicroQRAndRMQRInEveryQuarterTurn)
{
	const std::pair<const char*, const char*> CASES[] = {{"microqr-m1.png", "12345"},
														 {"microqr-m4-bwip.png", "micro-qr bytes"},
														 {"rmqr-r11x43.png", "RMQR 123"},
														 {"rmqr-zint.png", "rectangular micro QR 2"}};
	for (auto [file, text] : CASES) {
		auto img = LoadSample(file);
		for (int turn = 0; turn < 4; ++turn, img = img.turned90()) {
			SCOPED_TRACE(std::string(file) + " turned " + std::to_string(turn * 90));
			auto results = ReadBarcodes(img.view());
			ASSERT_EQ(results.size(), 1u);
			EXPECT_EQ(results[0].text(), text);
			EXPECT_EQ(results[0].format(),
					  std::string(file).starts_with("rmqr") ? BarcodeFormat::rMQRCode : BarcodeFormat::MicroQRCode);
		}
	}
}

TEST(QRDetectorTest, SingleFinderSymbolsAtSmallModulesAnyAngleAndInPerspective)
{
	// Micro QR and wide rMQR symbols (zint 2.11 --dump: one row per line, hexadecimal, left module in the
	// high bit) at fractional module sizes, turned by arbitrary angles and tilted. They have one finder
	// pattern only: the far end of the symbol, 10 to 100 modules from it, must still land on the grid.
	struct Symbol {
		BarcodeFormat format;
		const char* text;
		int width;
		std::vector<std::string> rows;
	};
	const Symbol SYMBOLS[] = {
		{BarcodeFormat::MicroQRCode,
		 "A1B2C3",
		 13,
		 {"FEA8", "82C8", "BA28", "BA68", "BA98", "82E0", "FE00", "0050", "D080", "3030", "F110", "4118", "D9F0"}},
		{BarcodeFormat::MicroQRCode,
		 "MICRO QR 3",
		 15,
		 {"FEAA", "824E", "BABA", "BAEE", "BAE6", "82AA", "FE2E", "00C0", "8694", "718E", "A060", "0894", "D444",
		  "25E2", "E5D2"}},
		{BarcodeFormat::MicroQRCode,
		 "micro qr m4",
		 17,
		 {"FEAA8", "82058", "BA698", "BA188", "BAFC8", "82150", "FE650", "000E8", "A5688", "3AA10", "8B3C0", "5AE88",
		  "AD3E8", "19ED8", "82790", "40980", "8F0A8"}},
		{BarcodeFormat::rMQRCode,
		 "R7 AB",
		 43,
		 {"FEAAAEAAAAE", "8259FB6618A", "BABFCE575FE", "BA6CFA34A22", "BA383FD2B2A", "82E30B8C5A2", "FEAAAEAAABE"}},
		{BarcodeFormat::rMQRCode,
		 "rMQR 11x43",
		 43,
		 {"FEAAAEAAAAE", "8209EBE2A42", "BA553E5A1EE", "BA8A4835F14", "BA59F6DBA7E", "822A218A928", "FEDDD78B43E",
		  "0062E3DFFE2", "FC144F23BEA", "B65B1AFB022", "EAAAAEAAABE"}},
		{BarcodeFormat::rMQRCode,
		 "rMQR 13x77 small modules",
		 77,
		 {"FEAAAAEAAAAABAAAAAB8", "82B16FABB3A8AA4A51C8", "BA4E14E2764D3ADA1338", "BA932BA596BB879DC630",
		  "BA18B0F6097B74141638", "82F26796B2F9CF645380", "FE4FACCB190EFF68E2A8", "00A24F9F45AD8E9F4950",
		  "E4320ACDE18F97B8A8F8", "581F84384D6403C67788", "9A5414E8156C387A05A8", "BD335AB92668A8C58E88",
		  "EAAAAAEAAAAABAAAAAF8"}},
		{BarcodeFormat::rMQRCode,
		 "9x99 rMQR",
		 99,
		 {"FEAAABAAAAAAEAAAAABAAAAAE", "82A8E69A6827BA7F71AEBD8EA", "BAD6FBA9C895E0AE877C740BE",
		  "BA7D60E83CD73BD58C8D43E60", "BABD59B3C54DC05CB9F5DD73E", "82EF02EA9664B7E7C348A8222",
		  "FE5CC3EB43B3EECAD338CCE2A", "00736681B798ABD4F26B11BA2", "EAAAABAAAAAAEAAAAABAAAABE"}},
	};
	struct Pose {
		double scale, degrees, tilt; // tilt: the far side shortened by this fraction
	};
	const Pose POSES[] = {{1.5, 0, 0}, {2.5, 33, 0}, {3, 144, 0}, {4, 219, 0}, {3, 0, 0.14}, {2.5, 251, 0.1}};
	for (const auto& [format, text, width, rows] : SYMBOLS) {
		BitMatrix modules(width, static_cast<int>(rows.size()));
		for (int y = 0; y < modules.height(); ++y)
			for (int x = 0; x < width; ++x)
				modules.set(x, y, (std::stoi(rows[y].substr(x / 4, 1), nullptr, 16) >> (3 - x % 4)) & 1);
		for (auto [scale, degrees, tilt] : POSES) {
			SCOPED_TRACE(std::string(text) + " at " + std::to_string(scale) + " px, " + std::to_string(degrees) +
						 " degrees, tilt " + std::to_string(tilt));
			Canvas img;
			if (tilt > 0) {
				const double w = modules.width() * scale, h = modules.height() * scale, d = h * tilt / 2;
				img = Canvas(static_cast<int>(w) + 40, static_cast<int>(h) + 40);
				img.draw(modules, QuadrilateralF({20, 20}, {20 + w, 20 + d}, {20 + w, 20 + h - d}, {20, 20 + h}));
			} else {
				img = Picture(modules, scale, degrees, 12);
			}
			auto results = ReadBarcodes(img.view(), ReaderOptions().setEnabledFormats(format));
			EXPECT_EQ(results.size(), 1u);
			if (!results.empty()) {
				EXPECT_EQ(results[0].text(), text);
			}
		}
	}
}

TEST(QRDetectorTest, SeveralLongRMQRSymbolsTurnedSlightly)
{
	// Long rMQR symbols stacked in one picture, turned by a few degrees. The 7-module-high one has its finder
	// and sub-finder centres one module apart vertically, so telling the sub-finder's corners apart must not
	// depend on which of them lies nearer to the finder (zint 2.11 --dump, as above).
	struct Symbol {
		const char* text;
		int width;
		std::vector<std::string> rows;
	};
	const Symbol SYMBOLS[] = {
		{"R7 AB",
		 43,
		 {"FEAAAEAAAAE", "8259FB6618A", "BABFCE575FE", "BA6CFA34A22", "BA383FD2B2A", "82E30B8C5A2", "FEAAAEAAABE"}},
		{"9x99 rMQR",
		 99,
		 {"FEAAABAAAAAAEAAAAABAAAAAE", "82A8E69A6827BA7F71AEBD8EA", "BAD6FBA9C895E0AE877C740BE",
		  "BA7D60E83CD73BD58C8D43E60", "BABD59B3C54DC05CB9F5DD73E", "82EF02EA9664B7E7C348A8222",
		  "FE5CC3EB43B3EECAD338CCE2A", "00736681B798ABD4F26B11BA2", "EAAAABAAAAAAEAAAAABAAAABE"}},
		{"rMQR 11x43",
		 43,
		 {"FEAAAEAAAAE", "8209EBE2A42", "BA553E5A1EE", "BA8A4835F14", "BA59F6DBA7E", "822A218A928", "FEDDD78B43E",
		  "0062E3DFFE2", "FC144F23BEA", "B65B1AFB022", "EAAAAEAAABE"}},
	};
	for (double degrees : {-6.0, -3.0, 3.0, 5.7, 8.0}) {
		SCOPED_TRACE(std::to_string(degrees) + " degrees");
		const double scale = 4;
		Canvas img(560, 120 * 3);
		for (int i = 0; i < 3; ++i) {
			const auto& [text, width, rows] = SYMBOLS[i];
			BitMatrix modules(width, static_cast<int>(rows.size()));
			for (int y = 0; y < modules.height(); ++y)
				for (int x = 0; x < width; ++x)
					modules.set(x, y, (std::stoi(rows[y].substr(x / 4, 1), nullptr, 16) >> (3 - x % 4)) & 1);
			img.drawTurned(modules, img.width / 2.0, 60 + 120 * i, scale, degrees);
		}
		auto results = ReadBarcodes(img.view(), ReaderOptions().setEnabledFormats(BarcodeFormat::rMQRCode));
		std::vector<std::string> texts;
		for (const auto& r : results) texts.push_back(r.text());
		std::sort(texts.begin(), texts.end());
		EXPECT_EQ(texts, (std::vector<std::string>{"9x99 rMQR", "R7 AB", "rMQR 11x43"}));
	}
}

TEST(QRDetectorTest, PureSymbols)
{
	const auto modules = QRModules(TEXT);
	Canvas img(modules.width() * 4 + 40, modules.width() * 4 + 40);
	img.drawTurned(modules, img.width / 2.0, img.height / 2.0, 4, 0);
	auto results = ReadBarcodes(img.view(), ReaderOptions().setPureSymbol(true));
	ASSERT_EQ(results.size(), 1u);
	EXPECT_EQ(results[0].text(), TEXT);
	EXPECT_EQ(results[0].position().topLeft(), PointI(20, 20));

	for (auto [file, text] : {std::pair{"microqr-m2-L.png", "AB-123"}, std::pair{"rmqr-r11x43.png", "RMQR 123"}}) {
		auto sample = LoadSample(file);
		auto pure = ReadBarcodes(sample.view(), ReaderOptions().setPureSymbol(true));
		ASSERT_EQ(pure.size(), 1u) << file;
		EXPECT_EQ(pure[0].text(), text) << file;
	}

	// A square whose sides differ by two pixels is not a pure QR Code.
	BitMatrix bits(60, 60);
	bits.setRegion(5, 5, 30, 32);
	EXPECT_FALSE(DetectPureQR(bits).isValid());
}

TEST(QRDetectorTest, InvertedSymbolReadInTheInvertedPass)
{
	const auto modules = QRModules(TEXT);
	Canvas img(300, 300);
	img.drawTurned(modules, 150, 150, 5, 8);
	img.invert();
	auto results = ReadBarcodes(img.view());
	ASSERT_EQ(results.size(), 1u);
	EXPECT_EQ(results[0].text(), TEXT);
	EXPECT_TRUE(results[0].isInverted());
	EXPECT_TRUE(ReadBarcodes(img.view(), ReaderOptions().setScanInverted(false)).empty());
}

TEST(QRDetectorTest, CandidateSetsFromFinderGeometry)
{
	auto fp = [](double x, double y, int extent) { return ConcentricPattern(PointF(x, y), extent); };

	// A right isosceles triangle: score 0, corners named as on an upright symbol.
	FinderPatterns patterns = {fp(100, 100, 35), fp(300, 100, 35), fp(100, 300, 35)};
	auto sets = GenerateFinderPatternSets(patterns);
	ASSERT_EQ(sets.size(), 1u);
	EXPECT_EQ(PointF(sets[0].topLeft), PointF(100, 100));
	EXPECT_EQ(PointF(sets[0].topRight), PointF(300, 100));
	EXPECT_EQ(PointF(sets[0].bottomLeft), PointF(100, 300));

	// Mirrored: topRight and bottomLeft swap places.
	patterns = {fp(300, 100, 35), fp(100, 100, 35), fp(300, 300, 35)};
	sets = GenerateFinderPatternSets(patterns);
	ASSERT_EQ(sets.size(), 1u);
	EXPECT_EQ(PointF(sets[0].topLeft), PointF(300, 100));
	EXPECT_EQ(PointF(sets[0].topRight), PointF(300, 300));

	// Sizes more than a factor of 2 apart, a corner angle of 140 degrees, too few modules between them.
	const FinderPatterns REJECTED[] = {
		{fp(100, 100, 20), fp(300, 100, 35), fp(100, 300, 45)},
		{fp(100, 100, 35), fp(300, 100, 35), fp(-53.2, 228.6, 35)},
		{fp(100, 100, 35), fp(120, 100, 35), fp(100, 120, 35)},
	};
	for (auto p : REJECTED) EXPECT_TRUE(GenerateFinderPatternSets(p).empty());
}

TEST(QRDetectorTest, HostileInputFindsNothing)
{
	std::mt19937 rng(7);
	ReaderOptions opts;
	opts.setEnabledFormats(BarcodeFormat::QRCode | BarcodeFormat::MicroQRCode | BarcodeFormat::rMQRCode);

	// Random noise at several grain sizes.
	for (int grain : {1, 2, 3, 5}) {
		Canvas img(320, 240);
		for (int y = 0; y < img.height; ++y)
			for (int x = 0; x < img.width; ++x)
				img.at(x, y) = ((x / grain * 7919 + y / grain * 104729 + static_cast<int>(rng() % 2)) % 2) ? 0 : 255;
		EXPECT_TRUE(ReadBarcodes(img.view(), opts).empty()) << grain;
		EXPECT_TRUE(NoneValid(ReadBarcodes(img.view(), ReaderOptions(opts).setPureSymbol(true)))) << grain;
	}

	// Finder structures cut by the image border and symbols cut in half: the finder centres are found close
	// to the edges, every sampler must stay inside the image.
	const auto modules = QRModules(TEXT);
	const int n = modules.width();
	for (auto [dx, dy] : {std::pair{-2, -2}, std::pair{-n * 3 / 2, 0}, std::pair{0, -n * 3 / 2}}) {
		Canvas img(n * 3 / 2 + 4, n * 3 / 2 + 4);
		img.draw(
			modules,
			{{dx + 0.0, dy + 0.0}, {dx + n * 3.0, dy + 0.0}, {dx + n * 3.0, dy + n * 3.0}, {dx + 0.0, dy + n * 3.0}});
		EXPECT_NO_THROW(ReadBarcodes(img.view(), opts));
		EXPECT_NO_THROW(ReadBarcodes(img.view(), ReaderOptions(opts).setPureSymbol(true)));
	}

	// Three lone finder patterns, one Micro QR-like finder at each corner of a tiny image.
	BitMatrix finder(7, 7);
	finder.setRegion(0, 0, 7, 7);
	for (int i = 1; i < 6; ++i) {
		finder.set(i, 1, false);
		finder.set(i, 5, false);
		finder.set(1, i, false);
		finder.set(5, i, false);
	}
	Canvas lone(60, 60);
	for (auto [x, y] : {std::pair{0, 0}, std::pair{39, 0}, std::pair{0, 39}, std::pair{39, 39}})
		lone.draw(finder, {{x + 0.0, y + 0.0}, {x + 21.0, y + 0.0}, {x + 21.0, y + 21.0}, {x + 0.0, y + 21.0}});
	EXPECT_TRUE(ReadBarcodes(lone.view(), opts).empty());

	// Finder squares of random sizes scattered over the image and across its borders, among random blocks:
	// many candidate sets and single-finder candidates, none of them a symbol.
	for (int round = 0; round < 20; ++round) {
		Canvas img(240, 180);
		std::uniform_int_distribution<int> px(-30, 260), size(7, 40);
		for (int i = 0; i < 12; ++i) {
			const double x = px(rng), y = px(rng) * 0.75, s = size(rng);
			img.draw(finder, {{x, y}, {x + s, y}, {x + s, y + s}, {x, y + s}});
		}
		for (int i = 0; i < 40; ++i) {
			const int x = px(rng), y = px(rng), w = size(rng) / 3;
			for (int yy = std::max(0, y); yy < std::min(img.height, y + w); ++yy)
				for (int xx = std::max(0, x); xx < std::min(img.width, x + w); ++xx) img.at(xx, yy) = 0;
		}
		EXPECT_TRUE(ReadBarcodes(img.view(), opts).empty()) << round;
		EXPECT_TRUE(NoneValid(ReadBarcodes(img.view(), ReaderOptions(opts).setPureSymbol(true)))) << round;
	}

	// An image tiled with thousands of small finder squares: the candidate grouping must stay bounded.
	Canvas tiled(600, 600);
	for (int y = 0; y + 7 < tiled.height; y += 12)
		for (int x = 0; x + 7 < tiled.width; x += 12)
			tiled.draw(finder, {{x + 0.0, y + 0.0}, {x + 7.0, y + 0.0}, {x + 7.0, y + 7.0}, {x + 0.0, y + 7.0}});
	EXPECT_TRUE(ReadBarcodes(tiled.view(), opts).empty());

	// The detectors directly on degenerate matrices.
	for (auto [w, h] : {std::pair{1, 1}, std::pair{7, 7}, std::pair{21, 21}, std::pair{200, 7}}) {
		BitMatrix black(w, h);
		black.setRegion(0, 0, w, h);
		for (const BitMatrix* m : {&black}) {
			EXPECT_FALSE(DetectPureQR(*m).isValid());
			EXPECT_FALSE(DetectPureMQR(*m).isValid());
			EXPECT_FALSE(DetectPureRMQR(*m).isValid());
			auto fps = FindFinderPatterns(*m, true);
			for (const auto& p : fps) {
				EXPECT_FALSE(SampleMQR(*m, p).isValid());
				EXPECT_FALSE(SampleRMQR(*m, p).isValid());
			}
		}
	}
	const ConcentricPattern corner(PointF(0.5, 0.5), 7);
	BitMatrix small(8, 8);
	EXPECT_FALSE(SampleMQR(small, corner).isValid());
	EXPECT_FALSE(SampleRMQR(small, corner).isValid());
	EXPECT_FALSE(SampleQR(small, {corner, corner, corner}).isValid());
}

TEST(QRDetectorTest, DamagedSymbolOnlyWithKeepInvalid)
{
	auto modules = QRModules(TEXT, ErrorCorrectionLevel::Low);
	// Flip a block of data modules, far more than the error correction can repair.
	for (int y = 10; y < modules.height() - 9; ++y)
		for (int x = 10; x < modules.width() - 9; ++x) modules.flip(x, y);
	Canvas img(300, 300);
	img.drawTurned(modules, 150, 150, 5, 0);

	EXPECT_TRUE(ReadBarcodes(img.view()).empty());
	auto kept = ReadBarcodes(img.view(), ReaderOptions().setKeepInvalid(true).setScanInverted(false));
	ASSERT_FALSE(kept.empty());
	EXPECT_EQ(kept[0].format(), BarcodeFormat::QRCode);
	EXPECT_FALSE(kept[0].isValid());
	EXPECT_NE(kept[0].error().kind(), Error::None);
}
