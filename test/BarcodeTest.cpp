/*
 * Checks the result object that decoders hand to callers: how it is built, how its text follows
 * the reader options, when two results count as the same symbol, and how split symbols are joined.
 * Small factories build matrix, linear and sequence-part results, so a test can vary one property
 * at a time. Equality takes different paths for matrix and linear codes, and merging relies on the
 * index, count and id stored in each part. Geometry helpers are tested separately because equality
 * depends on positions.
 */
#include "Barcode.h"

#include "DecoderResult.h"
#include "DetectorResult.h"
#include "ErrorMacros.h"

#include <gtest/gtest.h>

#include <limits>

#include <string>
#include <vector>

using namespace Symbra;

namespace {

// Corners run top-left, top-right, bottom-right, bottom-left with y growing downwards. The far
// corners lie at x + size and y + size, so Square(0, 0, 10) has its centre at (5, 5).
CornerQuad Square(int x, int y, int size)
{
	return {PointI{x, y}, PointI{x + size, y}, PointI{x + size, y + size}, PointI{x, y + size}};
}

// The default error is empty, meaning success. Passing an error leaves the text in place, which
// the equality tests need.
Result MatrixResult(std::string_view text, CornerQuad corners, Error error = {},
					BarcodeFormat format = BarcodeFormat::QRCode)
{
	DecoderResult dr(Content(ByteArray(text), {'Q', '1', 1}));
	dr.error = std::move(error);
	return Result(std::move(dr), std::move(corners), format);
}

// Builds one piece of a split symbol with a zero-based index. The position moves with the index so
// that parts don't lie on top of each other.
Result Part(std::string_view text, int index, int count, std::string id = "g1")
{
	DecoderResult dr(Content(ByteArray(text), {'Q', '1', 1}));
	dr.sequence = {index, count, std::move(id)};
	return Result(std::move(dr), Square(10 * index, 0, 5), BarcodeFormat::QRCode);
}

// The constructor starts with a line count of 0, so the loop is what makes the result look as if
// it was seen on the given number of rows. Equality depends on that count.
Result LinearResult(const std::string& text, int y, int xStart, int xStop, int lines = 1)
{
	Result r(text, y, xStart, xStop, BarcodeFormat::Code128, {'C', '0'});
	for (int i = 0; i < lines; ++i) IncrementLineCount(r);
	return r;
}

} // namespace

TEST(BarcodeTest, Validity)
{
	Result none;
	EXPECT_FALSE(none.isValid());
	EXPECT_EQ(none.barcodeFormat(), BarcodeFormat::None);
	EXPECT_EQ(none.text(), "");
	EXPECT_EQ(none.sequenceIndex(), -1);
	EXPECT_EQ(none.sequenceSize(), -1);
	EXPECT_EQ(none.orientation(), 0);

	EXPECT_TRUE(MatrixResult("A", Square(0, 0, 10)).isValid());
	EXPECT_FALSE(MatrixResult("A", Square(0, 0, 10), ChecksumError()).isValid());
	// Empty content is invalid even without an error, and so is a result without a format.
	EXPECT_FALSE(MatrixResult("", Square(0, 0, 10)).isValid());
	EXPECT_FALSE(MatrixResult("A", Square(0, 0, 10), {}, BarcodeFormat::None).isValid());
}

TEST(BarcodeTest, FromDecoderAndDetectorResult)
{
	struct Case {
		std::string ecLevelName;
		int version;
		std::string ecLevel, versionText;
	};
	// The level and the version are cut to three characters: "ABCD" becomes "ABC" and 1234 becomes
	// "123". Version 0 means unknown and gives an empty string instead of "0".
	const Case cases[] = {{"M", 40, "M", "40"}, {"12%", 1234, "12%", "123"}, {"ABCD", 0, "ABC", ""}, {"", 7, "", "7"}};
	for (const auto& c : cases) {
		Content content(ByteArray("AB"), {'Q', '1', 1});
		// The switch comes after "AB", so those two bytes keep the default encoding and only "C"
		// falls under UTF-8. That is why bytesECI() below names two encodings, 3 for "AB" and 26
		// for "C", while the text, already converted to UTF-8, needs only 26.
		content.switchEncoding(ECI::UTF8, true);
		content.append("C");
		DecoderResult dr(std::move(content));
		dr.ecLevelName = c.ecLevelName;
		dr.symbolVersion = c.version;
		dr.sequence = {1, 3, "id"};
		dr.lineCount = 5;
		dr.mirrored = true;
		dr.readerProgramming = true;
		dr.extra = std::make_shared<CustomData>();
		DetectorResult det(BitMatrix(21, 21), Square(1, 2, 3));

		Result r(std::move(dr), std::move(det), BarcodeFormat::QRCode);
		EXPECT_EQ(r.ecLevel(), c.ecLevel);
		EXPECT_EQ(r.version(), c.versionText);
		EXPECT_EQ(r.corners(), Square(1, 2, 3));
		EXPECT_EQ(r.sequenceIndex(), 1);
		EXPECT_EQ(r.sequenceSize(), 3);
		EXPECT_EQ(r.sequenceId(), "id");
		EXPECT_EQ(r.lineCount(), 5);
		EXPECT_TRUE(r.mirrored());
		EXPECT_TRUE(r.readerProgramming());
		EXPECT_FALSE(r.inverted());
		EXPECT_TRUE(r.hasECI());
		EXPECT_EQ(r.symbologyIdentifier(), "]Q1"); // never with the ECI offset
		// The third member of the identifier, 1, is added to the modifier '1' when ECIs are
		// written out, giving "]Q2".
		EXPECT_EQ(r.text(TextMode::WithEci), "]Q2\\000026ABC");
		EXPECT_EQ(std::string(r.bytesECI().asString()), "]Q2\\000003AB\\000026C");
		EXPECT_EQ(r.contentType(), ContentType::Text);
	}
}

TEST(BarcodeTest, LinearConstructor)
{
	Result r("12345", 7, 10, 90, BarcodeFormat::Code39, {'A', '0'}, {}, true);
	// A scan line has no height, so the quad collapses onto row 7: the two right corners coincide,
	// as do the two left ones.
	EXPECT_EQ(r.corners(), (CornerQuad{PointI{10, 7}, PointI{90, 7}, PointI{90, 7}, PointI{10, 7}}));
	EXPECT_EQ(r.lineCount(), 0);
	EXPECT_TRUE(r.readerProgramming());
	EXPECT_EQ(r.text(), "12345");
	EXPECT_EQ(r.symbologyIdentifier(), "]A0");
	EXPECT_EQ(r.orientation(), 0);
	IncrementLineCount(r);
	EXPECT_EQ(r.lineCount(), 1);
}

TEST(BarcodeTest, ReaderOptions)
{
	// 0xE9 followed by 0x41 is not valid UTF-8, so the bytes have to be guessed. The guess turns
	// 0xE9 into U+00E9, which is C3 A9 in UTF-8.
	Result r = MatrixResult("\xE9\x41", Square(0, 0, 10));
	EXPECT_EQ(r.text(), "\xC3\xA9\x41"); // guessed Latin-1, HumanReadable by default

	// Options can change after decoding because the text is produced from the stored bytes on
	// request. HexBytes shows those bytes as they are, and the fallback charset stays Unknown
	// because these options don't set one.
	r.setReaderOptions(ReaderOptions().setDefaultTextMode(TextMode::HexBytes));
	EXPECT_EQ(r.text(), "E9 41");
	EXPECT_EQ(r.content().fallbackCharset, CharacterSet::Unknown);

	r.setReaderOptions(ReaderOptions().setFallbackCharset(CharacterSet::Cp437).setDefaultTextMode(TextMode::Decoded));
	EXPECT_EQ(r.text(), "\xCE\x98\x41"); // 0xE9 in code page 437 is U+0398
	EXPECT_EQ(r.readerOptions().defaultTextMode(), TextMode::Decoded);

	// an Unknown fallback in later options keeps the one already set
	r.setReaderOptions(ReaderOptions());
	EXPECT_EQ(r.content().fallbackCharset, CharacterSet::Cp437);
}

TEST(BarcodeTest, Orientation)
{
	// The angle follows the direction from the first corner to the second, in degrees with y
	// pointing down. Starting at (10, 0) and going to (10, 10) points down the image and gives 90;
	// going up gives -90 rather than 270. When all corners coincide there is no direction and the
	// result is 0.
	auto quad = [](PointI a, PointI b, PointI c, PointI d) {
		Result r = MatrixResult("A", {a, b, c, d});
		return r.orientation();
	};
	EXPECT_EQ(quad({0, 0}, {10, 0}, {10, 10}, {0, 10}), 0);
	EXPECT_EQ(quad({10, 0}, {10, 10}, {0, 10}, {0, 0}), 90);
	EXPECT_EQ(quad({10, 10}, {0, 10}, {0, 0}, {10, 0}), 180);
	EXPECT_EQ(quad({0, 10}, {0, 0}, {10, 0}, {10, 10}), -90);
	EXPECT_EQ(quad({0, 0}, {10, 10}, {10, 20}, {0, 10}), 45);
	EXPECT_EQ(quad({0, 0}, {0, 0}, {0, 0}, {0, 0}), 0);
}

TEST(BarcodeTest, QuadrilateralHelpers)
{
	CornerQuad cw = Square(0, 0, 10);
	// Swapping the second and fourth corners reverses the winding. A mirrored symbol can yield
	// such a quad, so the inside test must not depend on the sign of the turn.
	CornerQuad ccw = {cw[0], cw[3], cw[2], cw[1]};
	for (const auto& q : {cw, ccw}) {
		EXPECT_TRUE(IsInside(PointI{5, 5}, q));
		EXPECT_TRUE(IsInside(PointI{0, 5}, q));   // on an edge
		EXPECT_TRUE(IsInside(PointI{10, 10}, q)); // on a corner
		EXPECT_FALSE(IsInside(PointI{11, 5}, q));
		EXPECT_FALSE(IsInside(PointI{-1, -1}, q));
	}

	CornerQuad skew = {PointI{5, 0}, PointI{10, 5}, PointI{5, 10}, PointI{0, 5}};
	EXPECT_EQ(BoundingBox(skew), Square(0, 0, 10));
	EXPECT_TRUE(HaveIntersectingBoundingBoxes(Square(0, 0, 10), Square(10, 10, 5))); // touching
	EXPECT_FALSE(HaveIntersectingBoundingBoxes(Square(0, 0, 10), Square(11, 0, 5)));
	EXPECT_FALSE(HaveIntersectingBoundingBoxes(Square(0, 0, 10), Square(0, 11, 5)));
	// Scaling multiplies coordinates and not just the size: the corner (1 + 3, 2 + 3) = (4, 5)
	// becomes (12, 15).
	EXPECT_EQ(Scale(Square(1, 2, 3), 3), (CornerQuad{PointI{3, 6}, PointI{12, 6}, PointI{12, 15}, PointI{3, 15}}));

	// Image-sized coordinates: the edge products exceed 32 bits.
	EXPECT_TRUE(IsInside(PointI{60000, 60000}, Square(0, 0, 65535)));
	EXPECT_FALSE(IsInside(PointI{65536, 60000}, Square(0, 0, 65535)));
}

TEST(BarcodeTest, MatrixEquality)
{
	Result a = MatrixResult("A", Square(0, 0, 100));
	Result b = MatrixResult("B", Square(10, 10, 100)); // centre (60, 60) inside a
	EXPECT_FALSE(a == b);                              // different valid texts
	// A result with an error may carry damaged text, so on either side of the comparison a text
	// mismatch is forgiven when the positions agree. Two error-free results with different texts
	// stay different.
	EXPECT_TRUE(a == MatrixResult("B", Square(10, 10, 100), FormatError()));
	EXPECT_TRUE(MatrixResult("B", Square(10, 10, 100), ChecksumError()) == a);
	EXPECT_TRUE(a == MatrixResult("A", Square(40, 40, 100)));
	EXPECT_FALSE(a == MatrixResult("A", Square(60, 60, 100))); // centre (110, 110) outside
	EXPECT_FALSE(a == MatrixResult("A", Square(0, 0, 100), {}, BarcodeFormat::DataMatrix));
	// centre truncates toward zero: corners summing to -2 give -0, inside a square at the origin
	EXPECT_TRUE(MatrixResult("A", Square(0, 0, 10)) ==
				MatrixResult("A", {PointI{-1, -1}, PointI{0, 0}, PointI{0, 0}, PointI{-1, -1}}));
	// Extreme corners (a degenerate position from image data) compare without overflow.
	const int big = std::numeric_limits<int>::max();
	// The y values add up to 3 * big before the last corner brings them back to 2 * big, so a sum
	// kept in int would overflow. The repeated first corner makes the quad a triangle.
	const Result far = MatrixResult("A", {PointI{big, big}, PointI{big, big}, PointI{-big, big}, PointI{big, -big}});
	EXPECT_FALSE(a == far); // far's centre lies at about (big / 2, big / 2)
	// Equality of matrix results is not symmetric: it asks whether the centre of the right operand
	// lies inside the left one. Swapping the operands can therefore change the answer, as this
	// pair shows.
	EXPECT_TRUE(far == a);  // a's centre lies in far's triangle
}

TEST(BarcodeTest, LinearEquality)
{
	// same text on rows 10 and 12, each seen once: equal
	EXPECT_TRUE(LinearResult("123", 10, 100, 300) == LinearResult("123", 12, 100, 300));
	// far apart along the row
	EXPECT_FALSE(LinearResult("123", 10, 100, 300) == LinearResult("123", 12, 600, 800));
	// much shorter: |200 - 100| >= 40
	EXPECT_FALSE(LinearResult("123", 10, 100, 300) == LinearResult("123", 12, 100, 200));
	// r1 is the one with a single line; the other spans several rows
	Result tall("123", 10, 100, 300, BarcodeFormat::Code128, {'C', '0'});
	// Two sightings covering rows 10 to 40. The single line at row 40 touches the bottom edge, and
	// its ends are one pixel off, so it matches whichever operand it is.
	tall.setCorners({PointI{100, 10}, PointI{300, 10}, PointI{300, 40}, PointI{100, 40}});
	IncrementLineCount(tall);
	IncrementLineCount(tall);
	EXPECT_TRUE(tall == LinearResult("123", 40, 101, 299));
	EXPECT_TRUE(LinearResult("123", 40, 101, 299) == tall);
	// different text, format or error
	EXPECT_FALSE(LinearResult("123", 10, 100, 300) == LinearResult("124", 10, 100, 300));
	Result other("123", 10, 100, 300, BarcodeFormat::Code39, {'A', '0'});
	IncrementLineCount(other);
	EXPECT_FALSE(LinearResult("123", 10, 100, 300) == other);
	Result withError("123", 10, 100, 300, BarcodeFormat::Code128, {'C', '0'}, ChecksumError());
	// Raises the count to 1, as LinearResult does, so that the error is the only difference left
	// between the two.
	IncrementLineCount(withError);
	EXPECT_FALSE(LinearResult("123", 10, 100, 300) == withError);
	// read the other way round
	EXPECT_FALSE(LinearResult("123", 10, 100, 300) == LinearResult("123", 10, 300, 100));
	// both on several lines: bounding boxes decide
	EXPECT_TRUE(LinearResult("123", 10, 100, 300, 3) == LinearResult("123", 10, 300, 500, 2));
	EXPECT_FALSE(LinearResult("123", 10, 100, 300, 3) == LinearResult("123", 10, 301, 500, 2));
	// a zero-length line never matches
	EXPECT_FALSE(LinearResult("123", 10, 100, 100) == LinearResult("123", 10, 100, 100));
}

TEST(BarcodeTest, MergeStructuredAppendSequence)
{
	// The parts arrive in the order 2, 0, 1, so "ABC" proves that they are sorted by index before
	// their contents are joined. The merged result keeps size and id but has index -1, as it is no
	// longer a part, and has no position of its own.
	Result merged = MergeStructuredAppendSequence({Part("C", 2, 3), Part("A", 0, 3), Part("B", 1, 3)});
	EXPECT_TRUE(merged.isValid());
	EXPECT_EQ(merged.text(), "ABC");
	EXPECT_EQ(merged.sequenceIndex(), -1);
	EXPECT_EQ(merged.sequenceSize(), 3);
	EXPECT_EQ(merged.sequenceId(), "g1");
	EXPECT_EQ(merged.corners(), CornerQuad());

	const std::string mismatch = "sequenceIDs not matching during structured append sequence merging";
	// Each entry breaks one condition for a complete sequence. In the last one the number of parts
	// does match the announced size, so counting alone would not reject it; the indices have to be
	// checked too.
	const std::vector<Result> broken[] = {
		{Part("C", 2, 4), Part("A", 0, 3), Part("B", 1, 3)},       // last says 4 parts
		{Part("A", 0, 3), Part("B", 1, 3)},                        // one missing
		{Part("A", 0, 3), Part("B", 1, 3, "g2"), Part("C", 2, 3)}, // foreign part
		{Part("A", 0, 3), Part("A", 0, 3), Part("C", 2, 3)},       // part 1 missing, part 0 twice
	};
	for (const auto& parts : broken) {
		Result r = MergeStructuredAppendSequence(parts);
		EXPECT_FALSE(r.isValid());
		EXPECT_EQ(r.error().kind(), Error::Format);
		EXPECT_EQ(r.error().message(), mismatch);
	}

	// Nothing to merge gives a default result rather than an error, and a sequence of one part is
	// already complete.
	EXPECT_EQ(MergeStructuredAppendSequence({}).barcodeFormat(), BarcodeFormat::None);
	EXPECT_TRUE(MergeStructuredAppendSequence({Part("A", 0, 1)}).isValid());
}

TEST(BarcodeTest, MergeStructuredAppendSequenceKeepsEcis)
{
	// The first part has no ECI and its byte must be guessed, while the second declares UTF-8.
	// Joining has to keep that boundary: if the UTF-8 declaration spread to the first part, the
	// lone 0xE9 would be an invalid sequence instead of U+00E9. The parts are passed in reverse to
	// combine this with sorting.
	DecoderResult d0(Content(ByteArray("\xE9"), {'Q', '1', 1}));
	d0.sequence = {0, 2, "x"};
	Content c1(ByteArray(), {'Q', '1', 1});
	c1.switchEncoding(ECI::UTF8, true);
	c1.append("\xE2\x82\xAC");
	DecoderResult d1(std::move(c1));
	d1.sequence = {1, 2, "x"};
	Result merged = MergeStructuredAppendSequence({Result(std::move(d1), Square(0, 0, 1), BarcodeFormat::QRCode),
												   Result(std::move(d0), Square(0, 0, 1), BarcodeFormat::QRCode)});
	EXPECT_TRUE(merged.hasECI());
	EXPECT_EQ(merged.text(TextMode::Decoded), "\xC3\xA9\xE2\x82\xAC");
}

TEST(BarcodeTest, MergeStructuredAppendSequences)
{
	std::vector<Result> all = {
		Part("b1", 1, 2, "b"), MatrixResult("single", Square(0, 0, 5)),
		Part("a0", 0, 2, "a"), Part("c0", 0, 3, "c"), // incomplete
		Part("b0", 0, 2, "b"), Part("a1", 1, 2, "a"),
	};
	auto merged = MergeStructuredAppendSequences(all);
	// Two groups survive. "single" belongs to no sequence, and "c" has one part of three, so both
	// are dropped instead of being reported as errors. Group "a" comes out first although a part
	// of "b" leads the input.
	ASSERT_EQ(merged.size(), 2u);
	EXPECT_EQ(merged[0].text(), "a0a1");
	EXPECT_EQ(merged[1].text(), "b0b1");
	EXPECT_TRUE(MergeStructuredAppendSequences({}).empty());
}
