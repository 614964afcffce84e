/*
 * Checks how ImageView computes strides, which constructor arguments it refuses, how it turns
 * without copying, and how Image holds the pixels that a view merely points to. Helpers reduce a
 * constructor call to its message and a view to a plain pixel list, so that both can be compared
 * directly. The rotation test reads one buffer through turned views and compares them with a turn
 * done on the list, which sets the stride arithmetic against separate index arithmetic. A view
 * does not own its memory, so each buffer here is declared before the views on it.
 */
#include "ImageView.h"
#include "Image.h"

#include <gtest/gtest.h>

#include <numeric>
#include <stdexcept>
#include <vector>

using namespace Symbra;

namespace {

// Returns the message of the std::invalid_argument that the constructor throws, or "no exception".
// An exception of another type is not caught and fails the calling test.
std::string ConstructionError(const uint8_t* data, int w, int h, ImageFormat f, int rowStride = 0, int pixStride = 0)
{
	try {
		ImageView(data, w, h, f, rowStride, pixStride);
	} catch (const std::invalid_argument& e) {
		return e.what();
	}
	return "no exception";
}

// The pixel values of a luminance view, row by row.
std::vector<int> Pixels(const ImageView& iv)
{
	// Reading through data(x, y) follows the view's strides, so row padding is left out and a
	// turned view yields its pixels in turned order.
	std::vector<int> res;
	for (int y = 0; y < iv.height(); ++y)
		for (int x = 0; x < iv.width(); ++x) res.push_back(*iv.data(x, y));
	return res;
}

// A clockwise quarter turn of a w x h pixel list.
std::vector<int> TurnClockwise(const std::vector<int>& px, int w, int h)
{
	std::vector<int> res;
	// The result is h wide and w high, hence the swapped bounds. Its first row is the source's
	// first column read from the bottom: for 4 x 3 these are indices 8, 4 and 0.
	for (int y = 0; y < w; ++y)
		for (int x = 0; x < h; ++x) res.push_back(px[(h - 1 - x) * w + y]);
	return res;
}

} // namespace

TEST(ImageViewTest, DefaultStrides)
{
	uint8_t buf[1200] = {};
	ImageView rgb(buf, 10, 10, ImageFormat::RGB);
	EXPECT_EQ(rgb.pixelStride(), 3);
	EXPECT_EQ(rgb.rowStride(), 30);
	EXPECT_EQ(rgb.format(), ImageFormat::RGB);
	ImageView padded(buf, 10, 10, ImageFormat::RGB, 40);
	EXPECT_EQ(padded.rowStride(), 40);
	EXPECT_EQ(padded.pixelStride(), 3);
	ImageView rgbx(buf, 10, 10, ImageFormat::RGBX);
	EXPECT_EQ(rgbx.pixelStride(), 4);
	EXPECT_EQ(rgbx.rowStride(), 40);
	// The row stride default is computed from the given pixel stride.
	ImageView spaced(buf, 10, 10, ImageFormat::Lum, 0, 2);
	EXPECT_EQ(spaced.rowStride(), 20);
	EXPECT_EQ(spaced.data(3, 2), buf + 2 * 20 + 3 * 2);

	ImageView empty;
	EXPECT_EQ(empty.data(), nullptr);
	EXPECT_EQ(empty.width(), 0);
	EXPECT_EQ(empty.height(), 0);
	EXPECT_EQ(empty.pixelStride(), 0);
	EXPECT_EQ(empty.rowStride(), 0);
	EXPECT_EQ(empty.format(), ImageFormat::None);

	EXPECT_EQ(PixStride(ImageFormat::RGBX), 4);
	EXPECT_EQ(RedIndex(ImageFormat::BGR), 2);
	EXPECT_EQ(GreenIndex(ImageFormat::BGR), 1);
	EXPECT_EQ(BlueIndex(ImageFormat::BGR), 0);
}

TEST(ImageViewTest, ConstructorChecks)
{
	const std::string nullMsg = "Can not construct an ImageView from a NULL pointer";
	const std::string sizeMsg = "Neither width nor height of ImageView can be less or equal to 0";
	uint8_t buf[16] = {};

	// The pointer is checked before the sizes, so even -1 x 0 reports the null pointer. One
	// non-zero size or stride is enough to make a null view throw.
	EXPECT_EQ(ConstructionError(nullptr, 0, 5, ImageFormat::Lum), nullMsg);
	EXPECT_EQ(ConstructionError(nullptr, 0, 0, ImageFormat::Lum, 1), nullMsg);
	EXPECT_EQ(ConstructionError(nullptr, 0, 0, ImageFormat::Lum, 0, 1), nullMsg);
	EXPECT_EQ(ConstructionError(nullptr, 4, 4, ImageFormat::Lum), nullMsg);
	EXPECT_EQ(ConstructionError(nullptr, -1, 0, ImageFormat::Lum), nullMsg);
	EXPECT_EQ(ConstructionError(buf, 0, 4, ImageFormat::Lum), sizeMsg);
	EXPECT_EQ(ConstructionError(buf, 4, 0, ImageFormat::Lum), sizeMsg);
	EXPECT_EQ(ConstructionError(buf, -4, 4, ImageFormat::Lum), sizeMsg);
	EXPECT_EQ(ConstructionError(buf, 4, -4, ImageFormat::Lum), sizeMsg);
	EXPECT_EQ(ConstructionError(buf, 0, 0, ImageFormat::Lum), sizeMsg);
	// A default row stride that does not fit into an int: only possible far beyond the reader's size limit.
	EXPECT_EQ(ConstructionError(buf, 1 << 30, 1, ImageFormat::RGBX), "Maximum image width/height is 65535");
	// With an explicit row stride the default, 4 * 2^30 = 2^32, is not computed, so the same width
	// is accepted.
	EXPECT_EQ(ConstructionError(buf, 1 << 30, 1, ImageFormat::RGBX, 4), "no exception");
	EXPECT_EQ(ConstructionError(buf, 4, 4, ImageFormat::None), "no exception");
}

TEST(ImageViewTest, NullViewWithoutSizesWarns)
{
	// Capturing has to start before the constructor runs, since that is what prints.
	// GetCapturedStderr ends the capture, so the second half starts a new one.
	testing::internal::CaptureStderr();
	ImageView iv(nullptr, 0, 0, ImageFormat::Lum);
	EXPECT_EQ(testing::internal::GetCapturedStderr(),
			  "symbra deprecation warning: ImageView(nullptr, ...) will throw in the future, use ImageView()\n");
	EXPECT_EQ(iv.data(), nullptr);
	EXPECT_EQ(iv.width(), 0);
	EXPECT_EQ(iv.height(), 0);

	// Turning an empty view gives an empty view and no further warning.
	testing::internal::CaptureStderr();
	for (int deg : {90, 180, 270}) {
		auto r = ImageView().rotated(deg);
		EXPECT_EQ(r.data(), nullptr);
		EXPECT_EQ(r.width(), 0);
	}
	EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(ImageViewTest, RotationTurnsClockwiseWithoutCopying)
{
	// 4 x 3 luminance image with a padded row stride of 6.
	std::vector<uint8_t> buf(6 * 3);
	// Each byte holds its own offset, so a wrong pixel value tells where it was read. The padding
	// bytes 4, 5, 10, 11, 16 and 17 must not turn up.
	std::iota(buf.begin(), buf.end(), 0);
	ImageView iv(buf.data(), 4, 3, ImageFormat::Lum, 6);
	auto px = Pixels(iv);

	auto r90 = iv.rotated(90);
	EXPECT_EQ(r90.width(), 3);
	EXPECT_EQ(r90.height(), 4);
	// One step down in the turned view is one step right in the source (+1), and one step right is
	// one source row up (-6). The first pixel is thus the source's bottom left, offset 12.
	EXPECT_EQ(r90.rowStride(), 1);
	EXPECT_EQ(r90.pixelStride(), -6);
	EXPECT_EQ(Pixels(r90), TurnClockwise(px, 4, 3));

	auto r180 = iv.rotated(180);
	EXPECT_EQ(r180.rowStride(), -6);
	EXPECT_EQ(r180.pixelStride(), -1);
	EXPECT_EQ(Pixels(r180), TurnClockwise(TurnClockwise(px, 4, 3), 3, 4));

	auto r270 = iv.rotated(270);
	EXPECT_EQ(r270.rowStride(), -1);
	EXPECT_EQ(r270.pixelStride(), 6);
	EXPECT_EQ(Pixels(r270), TurnClockwise(Pixels(r180), 4, 3));

	// All views point into the same buffer.
	for (const auto& r : {r90, r180, r270})
		for (int y = 0; y < r.height(); ++y)
			for (int x = 0; x < r.width(); ++x) {
				// With negative strides the start pointer must move to another corner; otherwise
				// these addresses would fall before the buffer.
				EXPECT_GE(r.data(x, y), buf.data());
				EXPECT_LT(r.data(x, y), buf.data() + buf.size());
			}

	// Rotating a rotated view composes.
	EXPECT_EQ(Pixels(r90.rotated(90)), Pixels(r180));
	EXPECT_EQ(Pixels(r90.rotated(270)), px);
	EXPECT_EQ(Pixels(r180.rotated(180)), px);

	EXPECT_EQ(Pixels(iv.rotated(-90)), Pixels(r270));
	EXPECT_EQ(Pixels(iv.rotated(450)), Pixels(r90));
	EXPECT_EQ(Pixels(iv.rotated(-180)), Pixels(r180));
	// These angles leave the view as it is: 45 and 1000 are no quarter turns, and -450 is not
	// wrapped the way -90 is. The int limits would expose an overflow when a full turn is added or
	// subtracted.
	for (int deg : {0, 45, 360, -360, -450, 1000, std::numeric_limits<int>::max(), std::numeric_limits<int>::min()}) {
		auto same = iv.rotated(deg);
		EXPECT_EQ(same.data(), iv.data()) << deg;
		EXPECT_EQ(same.width(), 4) << deg;
		EXPECT_EQ(same.rowStride(), 6) << deg;
	}
}

TEST(ImageViewTest, ImageOwnsZeroFilledPixels)
{
	Image img(5, 3, ImageFormat::RGBX);
	EXPECT_EQ(img.width(), 5);
	EXPECT_EQ(img.height(), 3);
	EXPECT_EQ(img.pixelStride(), 4);
	EXPECT_EQ(img.rowStride(), 20);
	for (int i = 0; i < 60; ++i) EXPECT_EQ(img.data()[i], 0);
	*img.data(4, 2) = 7;
	// The last pixel starts at 2 * 20 + 4 * 4 = 56, which is 59 - 3.
	EXPECT_EQ(img.data()[59 - 3], 7);

	const uint8_t* pixels = img.data();
	Image moved = std::move(img);
	// Moving hands over the allocation itself, so pointers taken before the move stay valid.
	EXPECT_EQ(moved.data(), pixels);
	EXPECT_EQ(*moved.data(4, 2), 7);

	LumImage lum(3, 2);
	EXPECT_EQ(lum.format(), ImageFormat::Lum);
	EXPECT_EQ(lum.rowStride(), 3);
	EXPECT_EQ(LumImage().data(), nullptr);

	static_assert(!std::is_copy_constructible_v<Image>);
	static_assert(std::is_nothrow_move_constructible_v<Image>);

	for (auto [w, h] : {std::pair{0, 3}, {3, 0}, {-1, 3}, {3, -1}}) {
		try {
			// A negative size must be refused before memory is requested, because an allocation
			// error would not match the handler below.
			Image(w, h, ImageFormat::RGB);
			ADD_FAILURE() << w << "x" << h;
		} catch (const std::invalid_argument& e) {
			EXPECT_STREQ(e.what(), "Neither width nor height of ImageView can be less or equal to 0");
		}
	}
	EXPECT_THROW(Image(1 << 30, 1, ImageFormat::RGBX), std::invalid_argument);
}
