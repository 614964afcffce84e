/*
 * Checks the storage of a bit matrix, its geometric changes, scaling and conversions, and the run
 * lengths read from its rows and columns. Small cases have expected values worked out by hand.
 * Larger ones use random data from fixed seeds and are compared pixel by pixel with the source
 * matrix, or with a slow reference that counts runs one pixel at a time. Run rows share one rule
 * throughout: they begin and end with a white run, which may be 0 long, so their length is odd.
 */
#include "BitMatrix.h"
#include "BitMatrixIO.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <stdexcept>

using namespace Symbra;

namespace {

// Passes only if fn throws std::invalid_argument with exactly this text. FAIL returns from the
// enclosing function, so the helper has to return void.
template<typename Fn>
void ExpectThrowMessage(Fn&& fn, const std::string& message)
{
	try {
		fn();
		FAIL() << "no exception, expected: " << message;
	} catch (const std::invalid_argument& e) {
		EXPECT_EQ(e.what(), message);
	}
}

// The output of mt19937 is fixed by the C++ standard, so a seed gives the same matrix on every
// platform.
BitMatrix RandomMatrix(int w, int h, unsigned seed)
{
	std::mt19937 rng(seed);
	BitMatrix m(w, h);
	for (int y = 0; y < h; ++y)
		for (int x = 0; x < w; ++x) m.set(x, y, rng() & 1);
	return m;
}

// Straight transcription of the run-length definition, one pixel at a time.
RunRow ReferenceRuns(const std::vector<uint8_t>& px)
{
	RunRow res;
	bool black = false;
	// The first run counts white pixels, so a row that starts black keeps this 0: {255, 0} gives
	// {0, 1, 1}.
	res.push_back(0);
	for (auto p : px) {
		if ((p != 0) != black) {
			black = !black;
			res.push_back(0);
		}
		++res.back();
	}
	// A row that ends black gets an empty white run to close it: {1} gives {0, 1, 0}.
	if (black) res.push_back(0);
	return res;
}

// The range only points into v, so the vector must outlive it.
Range<const uint8_t*> Bytes(const std::vector<uint8_t>& v) { return {v.data(), v.data() + v.size()}; }

} // namespace

TEST(BitMatrixTest, SizeChecks)
{
	ExpectThrowMessage([] { BitMatrix(70000, 70000); }, "Invalid size: width * height is too big");
	// The product of -1 and -1 is a harmless looking 1, so the sign has to be caught as well as
	// the size.
	ExpectThrowMessage([] { BitMatrix(-1, -1); }, "Invalid size: width * height is too big");
	ExpectThrowMessage([] { Matrix<signed char>(70000, 70000); }, "Invalid size: width * height is too big");

	BitMatrix empty(0, 5);
	EXPECT_TRUE(empty.empty());
	EXPECT_EQ(empty.width(), 0);
}

TEST(BitMatrixTest, CheckedAccessAndFlip)
{
	BitMatrix m(3, 2);
	EXPECT_THROW(m.get(PointT<int>{0, 2}), std::out_of_range);
	EXPECT_THROW(m.get(PointT<int>{-1, 0}), std::out_of_range);
	EXPECT_THROW(m.flip(3, 1), std::out_of_range);

	m.set(1, 1);
	// Storage is row by row: (1, 1) in a matrix 3 wide is byte 1 * 3 + 1 = 4.
	EXPECT_EQ(m.data()[4], BitMatrix::SET_V);
	EXPECT_TRUE(m.get(PointT<int>{1, 1}));

	// flip is a logical negation: a set module becomes 0, an unset one becomes 1.
	m.flip(1, 1);
	m.flip(2, 1);
	EXPECT_EQ(m.data()[4], 0);
	EXPECT_EQ(m.data()[5], 1);
	EXPECT_TRUE(m.get(2, 1));

	m.flipAll();
	EXPECT_EQ(std::vector<uint8_t>(m.data(), m.data() + 6), (std::vector<uint8_t>{255, 255, 255, 255, 255, 0}));
}

// flipAll works on 16 bytes at a time and the rest one by one: every byte of a matrix whose size is no multiple
// of 16 follows the rule, whatever non-zero value it held.
TEST(BitMatrixTest, FlipAllWholeMatrix)
{
	BitMatrix m(7, 5); // 35 bytes: two blocks of 16 and a tail of 3
	uint8_t* bytes = m.data();
	// Cycles through 0, 1, 255 and 0x80. The last has its lowest bit clear, so testing that bit
	// alone would take it for unset.
	for (int i = 0; i < 35; ++i)
		bytes[i] = static_cast<uint8_t>(i % 4 == 0 ? 0 : i % 4 == 1 ? 1 : i % 4 == 2 ? 255 : 0x80);
	m.flipAll();
	for (int i = 0; i < 35; ++i) EXPECT_EQ(m.data()[i], i % 4 == 0 ? BitMatrix::SET_V : BitMatrix::UNSET_V) << i;
	// A second flip does not restore the old bytes: what was 1 or 0x80 comes back as SET_V.
	m.flipAll();
	for (int i = 0; i < 35; ++i) EXPECT_EQ(m.data()[i], i % 4 == 0 ? BitMatrix::UNSET_V : BitMatrix::SET_V) << i;
}

TEST(BitMatrixTest, SetRegion)
{
	BitMatrix m(5, 4);
	ExpectThrowMessage([&] { m.setRegion(-1, 0, 1, 1); }, "BitMatrix::setRegion(): Left and top must be nonnegative");
	// This call breaks two rules, and the message shows that the position is checked before the
	// size. The next one has no width and is too high, so size comes before fit.
	ExpectThrowMessage([&] { m.setRegion(0, -1, 0, 0); }, "BitMatrix::setRegion(): Left and top must be nonnegative");
	ExpectThrowMessage([&] { m.setRegion(0, 0, 0, 5); }, "BitMatrix::setRegion(): Height and width must be at least 1");
	ExpectThrowMessage([&] { m.setRegion(1, 0, 5, 1); },
					   "BitMatrix::setRegion(): The region must fit inside the matrix");
	ExpectThrowMessage([&] { m.setRegion(0, 0, 1, 5); },
					   "BitMatrix::setRegion(): The region must fit inside the matrix");
	// left + width would overflow int here, so the fit cannot be tested with that plain sum.
	ExpectThrowMessage([&] { m.setRegion(1, 1, INT_MAX, 1); },
					   "BitMatrix::setRegion(): The region must fit inside the matrix");

	m.setRegion(1, 2, 3, 2);
	EXPECT_EQ(ToString(m, 'X', '.', false), ".....\n.....\n.XXX.\n.XXX.\n");
}

TEST(BitMatrixTest, Rotations)
{
	BitMatrix m(3, 2);
	// The top right module ends up at the top left, which makes the quarter turn
	// counter-clockwise.
	m.set(2, 0);
	m.rotate90();
	ASSERT_EQ(m.width(), 2);
	ASSERT_EQ(m.height(), 3);
	EXPECT_EQ(ToString(m, 'X', '.', false), "X.\n..\n..\n");

	auto r = RandomMatrix(7, 4, 1);
	auto turned = r.copy();
	turned.rotate90();
	turned.rotate90();
	auto half = r.copy();
	half.rotate180();
	EXPECT_EQ(turned, half);
	turned.rotate90();
	turned.rotate90();
	EXPECT_EQ(turned, r);
	for (int y = 0; y < 4; ++y)
		for (int x = 0; x < 7; ++x) EXPECT_EQ(half.get(6 - x, 3 - y), r.get(x, y));
}

TEST(BitMatrixTest, MirrorTransposes)
{
	// A square keeps its size when transposed, while 6x3 must become 3x6, so both shapes are
	// tried.
	for (auto [w, h] : {std::pair{5, 5}, std::pair{6, 3}}) {
		auto r = RandomMatrix(w, h, w * 7 + h);
		auto m = r.copy();
		m.mirror();
		ASSERT_EQ(m.width(), h);
		ASSERT_EQ(m.height(), w);
		for (int y = 0; y < h; ++y)
			for (int x = 0; x < w; ++x) EXPECT_EQ(m.get(y, x), r.get(x, y)) << w << "x" << h << " at " << x << "," << y;
	}
}

TEST(BitMatrixTest, OnBitsAndBoundingBox)
{
	BitMatrix m(10, 8);
	int l = -1, t = -1, w = -1, h = -1;
	EXPECT_FALSE(m.getTopLeftOnBit(l, t));
	EXPECT_FALSE(m.getBottomRightOnBit(l, t));
	EXPECT_FALSE(m.findBoundingBox(l, t, w, h));

	// An L: a vertical leg at x = 2 (rows 1-6) and a horizontal foot on row 6 reaching x = 7; plus a dot at (8, 3)
	// whose row is neither the first nor the last one.
	m.setRegion(2, 1, 1, 6);
	m.setRegion(2, 6, 6, 1);
	m.set(8, 3);
	ASSERT_TRUE(m.getTopLeftOnBit(l, t));
	EXPECT_EQ(std::pair(l, t), std::pair(2, 1));
	ASSERT_TRUE(m.getBottomRightOnBit(l, t));
	EXPECT_EQ(std::pair(l, t), std::pair(7, 6));

	// Only the dot reaches column 8, so the width is 8 - 2 + 1 = 7, although the first and last
	// rows end at column 7 or before.
	ASSERT_TRUE(m.findBoundingBox(l, t, w, h));
	EXPECT_EQ((std::array{l, t, w, h}), (std::array{2, 1, 7, 6}));
	EXPECT_FALSE(m.findBoundingBox(l, t, w, h, 7)); // only 6 rows high

	BitMatrix flat(10, 8);
	flat.setRegion(1, 4, 8, 1);
	// The minimum applies to both sides: the bar is 8 wide but only 1 high.
	EXPECT_FALSE(flat.findBoundingBox(l, t, w, h, 2));
	EXPECT_TRUE(flat.findBoundingBox(l, t, w, h, 1));
}

TEST(BitMatrixTest, InflateAndDeflate)
{
	auto symbol = RandomMatrix(21, 21, 3);
	// Sets the corner for certain, because the framed copy below expects it at (2, 2).
	symbol.set(0, 0);
	// The quiet zone is counted in pixels, not modules: (100 - 2 * 4) / 21 gives scale 4, while 29
	// modules at that scale would need 116 pixels.
	auto big = Inflate(symbol.copy(), 100, 100, 4);
	ASSERT_EQ(big.width(), 100);
	ASSERT_EQ(big.height(), 100);
	// scale 4, padding (100 - 84) / 2 = 8
	for (int y = 0; y < 100; ++y)
		for (int x = 0; x < 100; ++x) {
			bool inside = x >= 8 && x < 92 && y >= 8 && y < 92;
			ASSERT_EQ(big.get(x, y), inside && symbol.get((x - 8) / 4, (y - 8) / 4)) << x << "," << y;
		}

	// Back down: sample the centre of every module.
	EXPECT_EQ(Deflate(big, 21, 21, 8 + 1.5f, 8 + 1.5f, 4), symbol);
	// The last of 30 samples would lie at 8 + 29 * 4 = 124, beyond the 100 pixels.
	EXPECT_THROW(Deflate(big, 30, 30, 8, 8, 4), std::out_of_range);
	// Neither 3e9 nor NaN fits an int, and converting them is undefined behaviour, so the range
	// must be checked on the floating-point value.
	EXPECT_THROW(Deflate(big, 2, 2, 0, 3e9f, 1), std::out_of_range);
	EXPECT_THROW(Deflate(big, 2, 2, std::nanf(""), 0, 1), std::out_of_range);

	// Already the requested size: the very same buffer comes back.
	const auto* data = symbol.data();
	auto same = Inflate(std::move(symbol), 0, 0, 0);
	EXPECT_EQ(same.data(), data);

	// Quiet zone only, and an empty input, which has nothing to scale.
	auto framed = Inflate(same.copy(), 0, 0, 2);
	EXPECT_EQ(framed.width(), 25);
	EXPECT_TRUE(framed.get(2, 2));
	EXPECT_FALSE(framed.get(1, 1));
	auto blank = Inflate(BitMatrix(), 10, 6, 1);
	EXPECT_EQ(blank.width(), 10);
	EXPECT_EQ(blank.height(), 6);
}

TEST(BitMatrixTest, Conversions)
{
	BitMatrix m(2, 2);
	m.set(0, 0);
	m.set(1, 1);
	auto bytes = ToMatrix<uint8_t>(m, 0, 255);
	EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.end()), (std::vector<uint8_t>{0, 255, 255, 0}));

	Matrix<signed char> t(3, 1);
	t.set(0, 0, 1);
	t.set(1, 0, 2);
	// The second argument is the value that counts as set. The cell never written holds 0 and
	// stays unset in both calls.
	EXPECT_EQ(ToString(ToBitMatrix<signed char>(t, 1), 'X', '.', false), "X..\n");
	EXPECT_EQ(ToString(ToBitMatrix<signed char>(t, 2), 'X', '.', false), ".XX\n");
}

TEST(PatternRowTest, RunLengths)
{
	struct Case {
		std::vector<uint8_t> px;
		RunRow runs;
	} cases[] = {
		{{0, 0, 255, 255, 255, 0}, {2, 3, 1}},
		{{255, 0}, {0, 1, 1}},
		{{0, 0, 0, 0, 0}, {5}},
		{{255, 255, 255, 255, 255}, {0, 5, 0}},
		{{1}, {0, 1, 0}},
		// Any non-zero byte is black, also on the 8-bytes-at-a-time path.
		{{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 255, 7, 255, 255, 255, 255, 255, 255, 255, 0}, {10, 10, 1}},
	};
	for (auto& c : cases) {
		RunRow row;
		GetPatternRow(Bytes(c.px), row);
		EXPECT_EQ(row, c.runs);
		// row still holds the runs of the first call, so this also checks that old content is
		// replaced.
		GetPatternRow(Range(c.px), row); // iterator path
		EXPECT_EQ(row, c.runs);
	}

	// Filled beforehand to show that empty input leaves a single white run of 0, not the old
	// values.
	RunRow row{1, 2, 3};
	std::vector<uint8_t> none;
	GetPatternRow(Bytes(none), row);
	EXPECT_EQ(row, RunRow{0});
}

TEST(PatternRowTest, MatchesReferenceOnRandomRows)
{
	std::mt19937 rng(42);
	for (int i = 0; i < 300; ++i) {
		std::vector<uint8_t> px(1 + rng() % 120);
		int runLen = 1 + rng() % 20;
		uint8_t v = 0;
		for (size_t x = 0; x < px.size(); ++x) {
			// A new value is drawn every runLen pixels. Neighbouring blocks may both be black with
			// different bytes, and must then count as one run.
			if (x % runLen == 0) v = (rng() % 3 == 0) ? 0 : uint8_t(rng() % 256);
			px[x] = v;
		}
		RunRow row;
		GetPatternRow(Bytes(px), row);
		ASSERT_EQ(row, ReferenceRuns(px));
		ASSERT_EQ(row.size() % 2, 1u);
	}
}

TEST(PatternRowTest, MatrixRowsAndColumns)
{
	auto m = ParseBitMatrix("X..X\n.XX.\nXXX.\n", 'X', false);
	RunRow row;
	GetPatternRow(m, 1, row, false);
	EXPECT_EQ(row, (RunRow{1, 2, 1}));

	// Column 0 read from the bottom: X . X
	GetPatternRow(m, 0, row, true);
	EXPECT_EQ(row, (RunRow{0, 1, 1, 1, 0}));
	// Column 3 is X . . from the top, so reading it upwards gives two white pixels, then a black
	// one and the closing 0.
	GetPatternRow(m, 3, row, true);
	EXPECT_EQ(row, (RunRow{2, 1, 0}));

	// The same through a column range from the top.
	GetPatternRow(m.col(3), row);
	EXPECT_EQ(row, (RunRow{0, 1, 2}));
}
