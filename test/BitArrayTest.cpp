/*
 * Exercises a growable bit sequence and a read-only cursor over it. Bits are appended most
 * significant first, then packed into bytes or fixed-width integers, with zeros filling whatever
 * the last unit lacks. The cursor consumes bits from the front and throws when asked for more than
 * remain.
 */
#include "BitArray.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace Symbra;

TEST(BitArrayTest, AppendAndXor)
{
	BitArray bits;
	bits.appendBits(0b1011, 4);
	bits.appendBit(false);
	// Of 0x1FF only the lowest three bits are taken, so the sequence reads 1011 0 111.
	bits.appendBits(0x1FF, 3); // only the low bits
	EXPECT_EQ(bits.size(), 8);
	EXPECT_EQ(bits.toBytes(), ByteArray({0b10110111}));

	BitArray other;
	other.appendBits(0xFF, 8);
	bits.bitwiseXOR(other);
	EXPECT_EQ(bits.toBytes(), ByteArray({0b01001000}));

	other.appendBit(true);
	try {
		bits.bitwiseXOR(other);
		FAIL();
	} catch (const std::invalid_argument& e) {
		EXPECT_STREQ(e.what(), "BitArray::xor(): Sizes don't match");
	}
}

TEST(BitArrayTest, ToBytes)
{
	BitArray ten;
	ten.appendBits(0x3FF, 10);
	EXPECT_EQ(ten.toBytes(), ByteArray({0xFF, 0xC0}));
	// Six bits remain from offset 4; they are left-aligned and padded with two zeros, giving
	// 11111100.
	EXPECT_EQ(ten.toBytes(4), ByteArray({0xFC}));
	EXPECT_EQ(ten.toBytes(2, 1), ByteArray({0xFF}));
	// Only 7 bits follow offset 3. Without a count they would be padded, but an explicit count
	// demands 8 real bits.
	EXPECT_THROW(ten.toBytes(3, 1), std::out_of_range); // an explicit count must not run past the end
	EXPECT_EQ(ten.toBytes(10), ByteArray());
}

TEST(BitArrayTest, ViewReadsAndBounds)
{
	BitArray bits;
	bits.appendBits(0b110100111, 9);
	BitArrayView view(bits);
	EXPECT_EQ(view.peakBits(3), 0b110);
	EXPECT_EQ(view.readBits(3), 0b110);
	EXPECT_EQ(view.readBits(4), 0b1001);
	EXPECT_EQ(view.size(), 2);

	auto expectOutOfRange = [](auto fn, const char* message) {
		try {
			fn();
			FAIL() << message;
		} catch (const std::out_of_range& e) {
			EXPECT_STREQ(e.what(), message);
		}
	};
	expectOutOfRange([&] { view.peakBits(3); }, "BitArrayView::peakBits() out of range.");
	// Reading reports the peek message because the range check happens there.
	expectOutOfRange([&] { view.readBits(3); }, "BitArrayView::peakBits() out of range.");
	expectOutOfRange([&] { view.skipBits(3); }, "BitArrayView::skipBits() out of range.");
	expectOutOfRange([&] { view.skipBits(-1); }, "BitArrayView::skipBits() out of range.");
	// The failed calls must not have moved the cursor: the last two bits are still there.
	EXPECT_EQ(view.size(), 2);
	view.skipBits(1);
	EXPECT_EQ(view.readBits(1), 1);
	EXPECT_FALSE(view);
}

TEST(BitArrayTest, ToInts)
{
	BitArray bits;
	bits.appendBits(0xABC, 12);
	EXPECT_EQ(ToInts(bits, 4, 3), (std::vector<int>{0xA, 0xB, 0xC}));
	// Offset 4 leaves two whole words, and the other three requested are filled with zeros.
	EXPECT_EQ(ToInts(bits, 4, 5, 4), (std::vector<int>{0xB, 0xC, 0, 0, 0}));
	EXPECT_EQ(ToInts(bits, 4, 2, 12), (std::vector<int>{0, 0}));
	// A caller asking for fewer words than the bits hold gets no more than it asked for.
	EXPECT_EQ(ToInts(bits, 4, 2), (std::vector<int>{0xA, 0xB}));
}
