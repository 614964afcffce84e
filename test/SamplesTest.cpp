// Reads every image of the sample set (test/samples, made by tools/make_samples.py with independent
// encoders; the DX film edge images by the test generator in test/support/DXFilmEdgeImage) and compares the
// symbols found with the manifest.

#include "ImageLoader.h"
#include "Manifest.h"
#include "ReadBarcode.h"
#include "ReadFormats.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using namespace Symbra;
using namespace Symbra::Support;
using namespace Symbra::Testing;

namespace {

const std::string SAMPLES = Symbra::Test::SamplesDir();

std::vector<Result> ReadFile(const std::string& file, const ReaderOptions& opts = {})
{
	LoadedImage img;
	std::string error;
	if (!LoadImage(SAMPLES + "/" + file, img, error)) {
		ADD_FAILURE() << file << ": " << error;
		return {};
	}
	ImageView view(img.pixels.data(), img.width, img.height, img.channels == 1 ? ImageFormat::Lum : ImageFormat::RGB);
	return ReadBarcodes(view, opts);
}

} // namespace

TEST(SamplesTest, EverySampleReadsAsListed)
{
	const auto manifest = ReadManifest(SAMPLES + "/manifest.jsonl");
	ASSERT_FALSE(manifest.empty());

	std::set<std::string> skipped;
	int checked = 0;
	for (const auto& entry : manifest) {
		const bool readable = std::all_of(entry.symbols.begin(), entry.symbols.end(),
										  [](const ManifestSymbol& s) { return IsReadFormat(s.format); });
		if (!readable) {
			for (const auto& s : entry.symbols)
				if (!IsReadFormat(s.format)) skipped.insert(s.format);
			continue;
		}
		++checked;
		auto results = ReadFile(entry.file);
		std::vector<std::pair<std::string, std::string>> found, expected;
		for (const auto& r : results) found.emplace_back(ToString(r.format()), r.text());
		for (const auto& s : entry.symbols) expected.emplace_back(s.format, s.text);
		std::sort(found.begin(), found.end());
		std::sort(expected.begin(), expected.end());
		EXPECT_EQ(found, expected) << entry.file;
	}
	EXPECT_GT(checked, 0);
	for (const auto& f : skipped) std::printf("note: samples of %s skipped, format not read yet\n", f.c_str());
}

// The same Code 128 symbol turned by quarter turns: the position follows the symbol.
TEST(SamplesTest, OrientationOfRotatedCode128)
{
	const std::pair<const char*, int> CASES[] = {
		{"code128-setc.png", 0}, {"code128-rot90.png", 90}, {"code128-rot180.png", 180}, {"code128-rot270.png", -90}};
	for (auto [file, orientation] : CASES) {
		auto results = ReadFile(file, ReaderOptions().setEnabledFormats(BarcodeFormat::Code128));
		ASSERT_EQ(results.size(), 1u) << file;
		EXPECT_EQ(results[0].orientation(), orientation) << file;
		EXPECT_GE(results[0].lineCount(), 2) << file;
	}
}

TEST(SamplesTest, FastModeReadsCleanCode128)
{
	auto results = ReadFile("code128-setb-bwip.png", ReaderOptions().setSearchHard(false));
	ASSERT_EQ(results.size(), 1u);
	EXPECT_EQ(results[0].text(), "Symbra-128 test");
	EXPECT_EQ(results[0].symbologyIdentifier(), "]C0");

	results = ReadFile("code128-gs1.png", ReaderOptions().setSearchHard(false));
	ASSERT_EQ(results.size(), 1u);
	EXPECT_EQ(results[0].symbologyIdentifier(), "]C1");
	EXPECT_EQ(results[0].text(TextMode::Decoded), "010952123454321310ABC123");
}

// With a limit of one symbol the first reader to run decides: the linear reader runs first in the fast mode
// and last in the thorough one.
TEST(SamplesTest, ReaderOrderWithSymbolLimit)
{
	auto all = ReadFile("multi-code128-qr.png");
	EXPECT_EQ(all.size(), 3u);

	auto thorough = ReadFile("multi-code128-qr.png", ReaderOptions().setMaxSymbols(1));
	ASSERT_EQ(thorough.size(), 1u);
	EXPECT_EQ(thorough[0].format(), BarcodeFormat::QRCode);

	auto fast = ReadFile("multi-code128-qr.png", ReaderOptions().setMaxSymbols(1).setSearchHard(false));
	ASSERT_EQ(fast.size(), 1u);
	EXPECT_EQ(fast[0].format(), BarcodeFormat::Code128);
}
