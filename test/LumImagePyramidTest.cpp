/*
 * Checks the conversion of views to 8-bit luminance and the pyramid of reduced layers built on it.
 * SetupLumImageView either returns the caller's view untouched or fills the LumImage passed in and
 * returns a view on that, so both the source buffer and the LumImage have to outlive the result.
 * The tests recompute each expected pixel with their own plain formulas, Lum for the conversion
 * and a rounded block mean for the layers. Layer 0 of a pyramid refers to the input, and each
 * further layer is computed from the one before it.
 */
#include "LumImagePyramid.h"

#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <vector>

using namespace Symbra;

namespace {

// Reference formula in integers. The weights add up to 1024, so the shift by 10 scales back, and
// 512 rounds to nearest: pure red gives (306 * 255 + 512) >> 10 = 76.
int Lum(int r, int g, int b) { return (306 * r + 601 * g + 117 * b + 512) >> 10; }

// The fixed seed makes a failure repeatable, and the output sequence of std::mt19937 is set by the
// standard, so the bytes are the same on every platform.
std::vector<uint8_t> RandomBytes(size_t n, unsigned seed = 42)
{
	std::mt19937 rng(seed);
	std::vector<uint8_t> res(n);
	for (auto& b : res) b = static_cast<uint8_t>(rng());
	return res;
}

// Runs f and returns the message of its std::invalid_argument, or "no exception". Other exception
// types pass through to the test.
template<typename F>
std::string InvalidArgument(F&& f)
{
	try {
		f();
	} catch (const std::invalid_argument& e) {
		return e.what();
	}
	return "no exception";
}

std::vector<std::pair<int, int>> LayerSizes(const LumImagePyramid& p)
{
	std::vector<std::pair<int, int>> res;
	for (const auto& l : p.layers) res.emplace_back(l.width(), l.height());
	return res;
}

} // namespace

TEST(LumImagePyramidTest, ConvertsEveryLayoutWithIntegerWeights)
{
	// A format code holds the bytes per pixel in its top byte, then the indices of red, green and
	// blue: 0x03020100 is three bytes with red at 2, green at 1 and blue at 0.
	struct Case {
		uint32_t format;
		int pixStride; // 0: default
	};
	const Case cases[] = {
		{0x03000102, 0}, // RGB
		{0x04000102, 0}, // RGBX
		{0x03020100, 0}, // BGR
		{0x04020100, 0}, // BGRX
		{0x04010203, 0}, // XRGB
		{0x04030201, 0}, // XBGR
		{0x03000102, 4}, // RGB in 4-byte pixels
		{0x03020100, 5}, // BGR in 5-byte pixels
		{0x04000102, 6}, // RGBX in 6-byte pixels
		{0x02000000, 0}, // luminance + alpha
		{0x01000000, 2}, // luminance in every other byte
		{0x01000000, 3},
	};
	// Unequal sides make a mix-up of width and height visible in the quarter turns.
	const int w = 7, h = 5;
	for (auto [code, pixStrideArg] : cases) {
		auto format = ImageFormat(code);
		int ps = pixStrideArg ? pixStrideArg : PixStride(format);
		// Exactly as many bytes as the view spans, so any read outside it is caught by the sanitizers.
		std::vector<uint8_t> buf = RandomBytes(static_cast<size_t>(ps) * (w * h - 1) + PixStride(format), code);
		// For RGB in 4-byte pixels the buffer has 4 * 34 + 3 = 139 bytes, so a loop that touches
		// the fourth byte of the last pixel runs past the end.
		ImageView iv(buf.data(), w, h, format, 0, pixStrideArg);

		for (const auto& view : {iv, iv.rotated(90), iv.rotated(180), iv.rotated(270)}) {
			LumImage lum;
			auto res = SetupLumImageView(view, lum, {});
			ASSERT_EQ(res.format(), ImageFormat::Lum);
			ASSERT_EQ(res.width(), view.width());
			ASSERT_EQ(res.height(), view.height());
			// No case has a pixel stride of 1, so even the luminance ones must be copied into lum
			// and come out packed.
			EXPECT_EQ(res.pixelStride(), 1);
			EXPECT_EQ(res.data(), lum.data());
			for (int y = 0; y < view.height(); ++y)
				for (int x = 0; x < view.width(); ++x) {
					const uint8_t* p = view.data(x, y);
					// For the luminance formats all three indices are 0, so the formula returns
					// the stored byte itself.
					ASSERT_EQ(*res.data(x, y), Lum(p[RedIndex(format)], p[GreenIndex(format)], p[BlueIndex(format)]))
						<< std::hex << code << " " << std::dec << x << "," << y;
				}
		}
	}
}

TEST(LumImagePyramidTest, ConversionValues)
{
	const std::vector<std::pair<std::array<uint8_t, 3>, int>> cases = {
		{{255, 255, 255}, 255}, {{0, 0, 0}, 0}, {{255, 0, 0}, 76}, {{0, 255, 0}, 150}, {{0, 0, 255}, 29}};
	for (auto [rgb, expected] : cases) {
		LumImage lum;
		// The returned view points into lum, which therefore has to live until the pixel has been
		// read.
		EXPECT_EQ(*SetupLumImageView(ImageView(rgb.data(), 1, 1, ImageFormat::RGB), lum, {}).data(), expected);
	}
	// Grey keeps its value in every dedicated loop.
	std::vector<uint8_t> grey3(256 * 3), grey4(256 * 4);
	for (int i = 0; i < 256; ++i) {
		std::fill_n(&grey3[3 * i], 3, i);
		std::fill_n(&grey4[4 * i], 4, i);
	}
	for (auto iv :
		 {ImageView(grey3.data(), 256, 1, ImageFormat::RGB), ImageView(grey3.data(), 256, 1, ImageFormat::BGR),
		  ImageView(grey4.data(), 256, 1, ImageFormat::RGBX)}) {
		LumImage lum;
		auto res = SetupLumImageView(iv, lum, {});
		// For equal channels the formula is (1024 * i + 512) >> 10, which is exactly i.
		for (int i = 0; i < 256; ++i) ASSERT_EQ(*res.data(i, 0), i);
	}
}

TEST(LumImagePyramidTest, ConversionIsExactForEveryColour)
{
	// One 256 x 256 image per red value, green = row, blue = column: all 2^24 colours.
	std::vector<uint8_t> buf(256 * 256 * 3);
	for (int g = 0; g < 256; ++g)
		for (int b = 0; b < 256; ++b) {
			buf[(g * 256 + b) * 3 + 1] = static_cast<uint8_t>(g);
			buf[(g * 256 + b) * 3 + 2] = static_cast<uint8_t>(b);
		}
	for (int r = 0; r < 256; ++r) {
		// Green and blue were written once above; each round replaces just the red byte of every
		// pixel.
		for (size_t i = 0; i < buf.size(); i += 3) buf[i] = static_cast<uint8_t>(r);
		LumImage lum;
		auto res = SetupLumImageView(ImageView(buf.data(), 256, 256, ImageFormat::RGB), lum, {});
		// A plain comparison keeps 2^24 checks quick, and FAIL leaves the test at the first wrong
		// colour.
		for (int g = 0; g < 256; ++g)
			for (int b = 0; b < 256; ++b)
				if (*res.data(b, g) != Lum(r, g, b)) FAIL() << r << "," << g << "," << b;
	}
}

TEST(LumImagePyramidTest, NoCopyForPackedLumAndThresholdBinarizers)
{
	std::vector<uint8_t> buf(12 * 10 * 3, 200);
	ImageView lumView(buf.data(), 12, 10, ImageFormat::Lum);
	LumImage lum;
	EXPECT_EQ(SetupLumImageView(lumView, lum, {}).data(), buf.data());
	EXPECT_EQ(lum.data(), nullptr);

	// Also when the buffer passed in still holds pixels of an earlier conversion.
	LumImage stale(3, 3);
	// The result must depend on whether a conversion took place, not on whether the LumImage holds
	// pixels; otherwise the old 3 x 3 image would come back.
	auto res = SetupLumImageView(lumView, stale, {});
	EXPECT_EQ(res.data(), buf.data());
	EXPECT_EQ(res.width(), 12);

	ImageView rgb(buf.data(), 12, 10, ImageFormat::RGB);
	// These two kinds receive the colour view unconverted, so the RGB format and the caller's
	// pointer are kept.
	for (auto kind : {Binarizer::Threshold127, Binarizer::ZeroIsBlack}) {
		LumImage unused;
		auto same = SetupLumImageView(rgb, unused, ReaderOptions().setBinarizerKind(kind));
		EXPECT_EQ(same.data(), buf.data());
		EXPECT_EQ(same.format(), ImageFormat::RGB);
		EXPECT_EQ(unused.data(), nullptr);
	}
	for (auto kind : {Binarizer::Hybrid, Binarizer::Histogram}) {
		LumImage converted;
		auto res = SetupLumImageView(rgb, converted, ReaderOptions().setBinarizerKind(kind));
		EXPECT_EQ(res.data(), converted.data());
		EXPECT_NE(converted.data(), nullptr);
	}
}

TEST(LumImagePyramidTest, RejectsUnusableFormats)
{
	std::vector<uint8_t> buf(64);
	// None, no bytes per pixel, and channel indices outside the pixel (which would read past it).
	for (uint32_t code : {0x00000000u, 0x00000102u, 0x01000100u, 0x03000103u, 0x04040000u, 0x01ff0000u}) {
		// Building the view succeeds even with such a code, for example 0x03000103 with blue at
		// index 3 of a 3-byte pixel. The refusal has to come from SetupLumImageView.
		ImageView iv(buf.data(), 2, 2, ImageFormat(code));
		// Threshold127 needs no conversion, so it shows that the format is checked before the view
		// is passed through.
		for (auto kind : {Binarizer::Hybrid, Binarizer::Threshold127}) {
			LumImage lum;
			EXPECT_EQ(InvalidArgument([&] { SetupLumImageView(iv, lum, ReaderOptions().setBinarizerKind(kind)); }),
					  "Invalid image format")
				<< std::hex << code;
		}
	}
}

TEST(LumImagePyramidTest, LayerSizes)
{
	std::vector<uint8_t> big(1000 * 800);
	LumImagePyramid p1(ImageView(big.data(), 1000, 800, ImageFormat::Lum), 500, 3);
	// Layers are added while the longer side exceeds the threshold. 1000 is above 500, so one
	// layer of 1000 / 3 x 800 / 3 follows, rounded down; 333 is not, so it ends there.
	EXPECT_EQ(LayerSizes(p1), (std::vector<std::pair<int, int>>{{1000, 800}, {333, 266}}));
	EXPECT_EQ(p1.layers[0].data(), big.data());

	std::vector<uint8_t> tall(100 * 5000);
	LumImagePyramid p2(ImageView(tall.data(), 100, 5000, ImageFormat::Lum), 500, 2);
	// The 12 x 625 layer is still above 500 and is halved once more.
	EXPECT_EQ(LayerSizes(p2),
			  (std::vector<std::pair<int, int>>{{100, 5000}, {50, 2500}, {25, 1250}, {12, 625}, {6, 312}}));
	// Reduced layers are packed.
	for (size_t i = 1; i < p2.layers.size(); ++i) {
		EXPECT_EQ(p2.layers[i].pixelStride(), 1);
		EXPECT_EQ(p2.layers[i].rowStride(), p2.layers[i].width());
	}

	// The smaller side must be at least the factor.
	std::vector<uint8_t> thin(2 * 2000);
	EXPECT_EQ(LumImagePyramid(ImageView(thin.data(), 2, 2000, ImageFormat::Lum), 500, 3).layers.size(), 1u);
	// A threshold of 0 turns the automatic reduction off. The next two lines show the limit: a
	// longer side equal to the threshold adds no layer, one pixel more does.
	EXPECT_EQ(LumImagePyramid(ImageView(big.data(), 1000, 800, ImageFormat::Lum), 0, 3).layers.size(), 1u);
	EXPECT_EQ(LumImagePyramid(ImageView(big.data(), 1000, 800, ImageFormat::Lum), 1000, 4).layers.size(), 1u);
	EXPECT_EQ(LumImagePyramid(ImageView(big.data(), 1000, 800, ImageFormat::Lum), 999, 4).layers.size(), 2u);
}

TEST(LumImagePyramidTest, FactorChecks)
{
	const std::string msg = "Invalid ReaderOptions::downscaleFactor";
	std::vector<uint8_t> buf(1000 * 800);
	ImageView iv(buf.data(), 1000, 800, ImageFormat::Lum);
	// A factor below 2 is refused even when no layer is asked for.
	for (int factor : {1, 0, -1}) EXPECT_EQ(InvalidArgument([&] { LumImagePyramid(iv, 0, factor); }), msg) << factor;
	for (int factor : {5, 6, 7, 8}) {
		// Factors from 5 to 8 pass as long as nothing has to be reduced, and are refused once a
		// threshold calls for a layer.
		EXPECT_EQ(InvalidArgument([&] { LumImagePyramid(iv, 0, factor); }), "no exception") << factor;
		EXPECT_EQ(InvalidArgument([&] { LumImagePyramid(iv, 500, factor); }), msg) << factor;
	}
	LumImagePyramid p(iv, 0, 2);
	EXPECT_EQ(InvalidArgument([&] { p.addLayer(1); }), msg);
	// addLayer uses its own factor, not the constructor's 2: 1000 / 4 = 250.
	p.addLayer(4);
	EXPECT_EQ(p.layers.back().width(), 250);
}

TEST(LumImagePyramidTest, LayersAreRoundedBlockMeans)
{
	const int w = 23, h = 17; // not multiples of the factors: the last partial blocks are ignored
	// Layer 0 is read through its strides: pixel stride 2 and a turned view with negative strides.
	auto buf = RandomBytes(static_cast<size_t>(2) * (w * h - 1) + 1);
	ImageView strided(buf.data(), w, h, ImageFormat::Lum, 0, 2);
	for (const auto& iv : {strided, strided.rotated(90), strided.rotated(180)}) {
		for (int n : {2, 3, 4}) {
			// Threshold 0 leaves just layer 0, so the two calls below decide the layers. Even
			// factor 4 has room for both: 23 x 17, 5 x 4, 1 x 1.
			LumImagePyramid p(iv, 0, n);
			p.addLayer(n);
			p.addLayer(n);
			for (size_t l = 1; l < p.layers.size(); ++l) {
				// The expected value comes from the previous layer, not from layer 0, because each
				// reduction rounds and the two would differ.
				const auto &src = p.layers[l - 1], &dst = p.layers[l];
				ASSERT_EQ(dst.width(), src.width() / n);
				ASSERT_EQ(dst.height(), src.height() / n);
				for (int y = 0; y < dst.height(); ++y)
					for (int x = 0; x < dst.width(); ++x) {
						int sum = 0;
						for (int dy = 0; dy < n; ++dy)
							for (int dx = 0; dx < n; ++dx) sum += *src.data(n * x + dx, n * y + dy);
						// Adding half the divisor rounds to nearest, halves upwards. For n = 3 a
						// sum of 13 gives 17 / 9 = 1 and a sum of 14 gives 18 / 9 = 2.
						ASSERT_EQ(*dst.data(x, y), (sum + n * n / 2) / (n * n)) << n << " " << x << "," << y;
					}
			}
		}
	}
	// Rounding: the mean of 1, 1, 2, 2 is 1.5, which rounds up.
	uint8_t block[] = {1, 1, 2, 2};
	LumImagePyramid p(ImageView(block, 2, 2, ImageFormat::Lum), 0, 2);
	p.addLayer(2);
	EXPECT_EQ(*p.layers[1].data(), 2);
}
