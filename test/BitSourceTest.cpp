/*
 * Checks that bits are read most significant first across byte borders, and that a refused request
 * throws and leaves the read position unchanged.
 */
#include "BitSource.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace Symbra;

TEST(BitSourceTest, ReadsAcrossBytes)
{
	ByteArray bytes = {0b10110011, 0b01010101, 0xF0, 0x0F, 0x81};
	BitSource src(bytes);
	EXPECT_EQ(src.readBits(3), 0b101);
	EXPECT_EQ(src.available(), 37);
	// Peeking does not advance, so the read after it returns the same bits: 10011 from the first
	// byte, then 01 from the second.
	EXPECT_EQ(src.peakBits(7), 0b1001101);
	EXPECT_EQ(src.readBits(7), 0b1001101);
	EXPECT_EQ(src.byteOffset(), 1);
	EXPECT_EQ(src.bitOffset(), 2);
	EXPECT_EQ(src.readBits(6), 0b010101);
	EXPECT_EQ(src.byteOffset(), 2);
	EXPECT_EQ(src.bitOffset(), 0);
	EXPECT_EQ(src.readBits(12), 0xF00);
	EXPECT_EQ(src.readBits(12), 0xF81);
	EXPECT_EQ(src.available(), 0);

	BitSource full(bytes);
	EXPECT_EQ(static_cast<uint32_t>(full.readBits(32)), 0xB355F00Fu);
}

TEST(BitSourceTest, OutOfRangeLeavesCursor)
{
	ByteArray bytes = {0xFF, 0x00};
	BitSource src(bytes);
	src.readBits(3);
	EXPECT_EQ(src.available(), 13);
	// 13 bits are left, so 14 is just one too many.
	for (int n : {14, 0, 33, -1}) {
		try {
			src.readBits(n);
			FAIL() << n;
		} catch (const std::out_of_range& e) {
			EXPECT_STREQ(e.what(), "BitSource::readBits: out of range");
		}
		EXPECT_THROW(src.peakBits(n), std::out_of_range);
		EXPECT_EQ(src.available(), 13);
	}
	EXPECT_EQ(src.readBits(13), 0b11111 << 8);
}
