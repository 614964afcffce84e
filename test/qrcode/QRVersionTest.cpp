/*
 * Checks the QR version tables by deriving the same quantity along separate paths and comparing
 * the results. A version is looked up by number, its codeword total is compared with the block
 * sums of the error correction levels, and in most tests also with the modules its function
 * pattern leaves unset. Further tests pin single entries, the mapping between sizes and numbers,
 * chosen modules of the function patterns and the decoding of version information. The tests share
 * only a constant list of levels, so they can run in any order.
 */
#include "qrcode/QRVersion.h"

#include "BitMatrix.h"
#include "TestBits.h"

#include <gtest/gtest.h>

using namespace Symbra;
using namespace Symbra::QRCode;

using Symbra::Testing::CountSet;

namespace {

// NoLevel is left out; it has no blocks and would break the sums checked in the loops. Micro and
// rMQR versions don't offer all four of these levels.
constexpr ErrorCorrectionLevel ALL_LEVELS[] = {ErrorCorrectionLevel::Low, ErrorCorrectionLevel::Medium,
											   ErrorCorrectionLevel::Quartile, ErrorCorrectionLevel::High};

} // namespace

// Ties three sources together for each version: the literal total, the block sums and the free
// modules. For version 1, 21 x 21 = 441 modules less 233 function modules leave 208, which is 26
// codewords of 8 bits.
TEST(QRVersionTest, Model2TablesMatchSymbolGeometry)
{
	// Total codewords and remainder bits of versions 1..40 as published for QR Code Model 2.
	constexpr int TOTAL[] = {26,   44,   70,   100,  134,  172,  196,  242,  292,  346,  404,  466,  532,  581,
							 655,  733,  815,  901,  991,  1085, 1156, 1258, 1364, 1474, 1588, 1706, 1828, 1921,
							 2051, 2185, 2323, 2465, 2611, 2761, 2876, 3034, 3196, 3362, 3532, 3706};
	// Modules left over once the whole codewords are placed. Version 2 has 625 - 266 = 359 free
	// modules, that is 44 * 8 + 7.
	auto remainderBits = [](int v) {
		return v == 1 ? 0 : v <= 6 ? 7 : v <= 13 ? 0 : v <= 20 ? 3 : v <= 27 ? 4 : v <= 34 ? 3 : 0;
	};

	for (int v = 1; v <= 40; ++v) {
		SCOPED_TRACE(v);
		const Version* version = Version::Model2(v);
		// A failed ASSERT leaves the whole test, not just this round, so the pointer is never
		// dereferenced when null.
		ASSERT_NE(version, nullptr);
		EXPECT_EQ(version->versionIndex(), v);
		EXPECT_EQ(version->symbolType(), Type::Model2);
		EXPECT_EQ(version->totalCodewordCount(), TOTAL[v - 1]);
		for (auto level : ALL_LEVELS) {
			const auto& ecb = version->ecBlocksForLevel(level);
			EXPECT_EQ(ecb.totalCodewords(), TOTAL[v - 1]) << ToString(level);
			// the blocks of the second group hold one more data codeword
			if (ecb.groups[1].blockCount) {
				EXPECT_EQ(ecb.groups[1].dataCodewordsPerBlock, ecb.groups[0].dataCodewordsPerBlock + 1);
			}
		}

		const int dim = 17 + 4 * v;
		EXPECT_EQ(version->symbolSize(), PointI(dim, dim));
		const auto& centers = version->alignmentCenters();
		if (v == 1) {
			EXPECT_TRUE(centers.empty());
		} else {
			// Integer division adds a centre every seven versions: 2 for version 6, 3 for version
			// 7, 7 for version 40. The ASSERT also guarantees that front() and back() have an
			// element to read.
			ASSERT_EQ(centers.size(), size_t(v / 7 + 2));
			EXPECT_EQ(centers.front(), 6);
			EXPECT_EQ(centers.back(), dim - 7);
		}

		auto functionPattern = version->buildFunctionPattern();
		ASSERT_EQ(functionPattern.width(), dim);
		// Set bits in the pattern mark function modules whatever their colour, so the unset ones
		// are those left for data.
		const int dataModules = dim * dim - CountSet(functionPattern);
		EXPECT_EQ(dataModules, TOTAL[v - 1] * 8 + remainderBits(v));
	}
	EXPECT_EQ(Version::Model2(0), nullptr);
	EXPECT_EQ(Version::Model2(41), nullptr);
}

TEST(QRVersionTest, PublishedBlockStructures)
{
	// The Quartile figures add up to the version's total: 2 * 14 + 4 * 15 = 88 data codewords plus
	// 6 * 18 = 108 for error correction give 196.
	const auto& v7 = *Version::Model2(7);
	EXPECT_EQ(v7.alignmentCenters(), (std::vector<int>{6, 22, 38}));
	const auto& q = v7.ecBlocksForLevel(ErrorCorrectionLevel::Quartile);
	EXPECT_EQ(q.ecCodewordsPerBlock, 18);
	EXPECT_EQ(q.groups[0].blockCount, 2);
	EXPECT_EQ(q.groups[0].dataCodewordsPerBlock, 14);
	EXPECT_EQ(q.groups[1].blockCount, 4);
	EXPECT_EQ(q.groups[1].dataCodewordsPerBlock, 15);
	const auto& h40 = Version::Model2(40)->ecBlocksForLevel(ErrorCorrectionLevel::High);
	EXPECT_EQ(h40.numBlocks(), 81);
	EXPECT_EQ(h40.totalDataCodewords(), 1276);
	EXPECT_EQ(Version::Model2(40)->ecBlocksForLevel(ErrorCorrectionLevel::Low).totalDataCodewords(), 2956);
	// A level without data yields an entry with zero blocks, not an error.
	EXPECT_EQ(Version::Model2(1)->ecBlocksForLevel(ErrorCorrectionLevel::NoLevel).numBlocks(), 0);
}

TEST(QRVersionTest, Model1Tables)
{
	// Versions 13 and 14 have remainder codewords that no block uses, so the levels differ in their sums.
	constexpr int TOTAL_LOW[] = {26, 46, 72, 100, 134, 170, 212, 256, 306, 358, 416, 476, 540, 609};
	for (int v = 1; v <= 14; ++v) {
		SCOPED_TRACE(v);
		const Version* version = Version::Model1(v);
		ASSERT_NE(version, nullptr);
		EXPECT_EQ(version->symbolType(), Type::Model1);
		EXPECT_TRUE(version->alignmentCenters().empty());
		EXPECT_EQ(version->totalCodewordCount(), TOTAL_LOW[v - 1]);
		for (auto level : ALL_LEVELS) {
			const auto& ecb = version->ecBlocksForLevel(level);
			EXPECT_EQ(ecb.groups[1].blockCount, 0);
			// The allowed span is relative to Low: for version 14, sums from 606 to 610 pass.
			EXPECT_LE(ecb.totalCodewords(), TOTAL_LOW[v - 1] + 1);
			EXPECT_GE(ecb.totalCodewords(), TOTAL_LOW[v - 1] - 3);
		}
	}
	EXPECT_EQ(Version::Model1(0), nullptr);
	EXPECT_EQ(Version::Model1(15), nullptr);
	// Model 1 sizes are valid up to version 32 although only 14 versions have tables
	EXPECT_TRUE(Version::IsValidSize({145, 145}, Type::Model1));
	EXPECT_FALSE(Version::IsValidSize({149, 149}, Type::Model1));
	EXPECT_EQ(Version::SymbolSize(32, Type::Model1), PointI(145, 145));
	// A valid size therefore doesn't imply a usable version: 17 + 4 * 32 = 145 is accepted, yet
	// the lookup returns null.
	EXPECT_EQ(Version::Model1(32), nullptr);
}

TEST(QRVersionTest, MicroTables)
{
	// {total codewords, data bits (M1 and M3 end with a 4-bit data codeword)}
	constexpr int TOTAL[] = {5, 10, 17, 24};
	// M1 and M3 fall four modules short of whole bytes: 5 * 8 - 4 = 36 and 17 * 8 - 4 = 132. M2
	// and M4 fit exactly, with 80 and 192.
	constexpr int DATA_MODULES[] = {36, 80, 132, 192};
	for (int v = 1; v <= 4; ++v) {
		SCOPED_TRACE(v);
		const Version* version = Version::Micro(v);
		ASSERT_NE(version, nullptr);
		EXPECT_EQ(version->symbolType(), Type::Micro);
		EXPECT_EQ(version->totalCodewordCount(), TOTAL[v - 1]);
		const int dim = 9 + 2 * v;
		EXPECT_EQ(version->symbolSize(), PointI(dim, dim));
		auto functionPattern = version->buildFunctionPattern();
		EXPECT_EQ(dim * dim - CountSet(functionPattern), DATA_MODULES[v - 1]);
		for (auto level : ALL_LEVELS) {
			const auto& ecb = version->ecBlocksForLevel(level);
			// Levels that a Micro version doesn't offer have zero here and are skipped, as their
			// sum can't match the total.
			if (ecb.ecCodewordsPerBlock) {
				EXPECT_EQ(ecb.totalCodewords(), TOTAL[v - 1]);
			}
		}
	}
	EXPECT_EQ(Version::Micro(1)->ecBlocksForLevel(ErrorCorrectionLevel::Medium).numBlocks(), 0);
	EXPECT_EQ(Version::Micro(4)->ecBlocksForLevel(ErrorCorrectionLevel::Quartile).totalDataCodewords(), 10);
	EXPECT_EQ(Version::Micro(4)->ecBlocksForLevel(ErrorCorrectionLevel::High).numBlocks(), 0);
	EXPECT_EQ(Version::Micro(5), nullptr);
}

TEST(QRVersionTest, RMQRTables)
{
	for (int v = 1; v <= 32; ++v) {
		SCOPED_TRACE(v);
		const Version* version = Version::rMQR(v);
		ASSERT_NE(version, nullptr);
		EXPECT_EQ(version->symbolType(), Type::rMQR);
		const auto size = version->symbolSize();
		EXPECT_TRUE(Version::IsValidSize(size, Type::rMQR));
		// Round trip: the size alone must lead back to the number it came from.
		EXPECT_EQ(Version::Number(size), v);
		const auto& m = version->ecBlocksForLevel(ErrorCorrectionLevel::Medium);
		const auto& h = version->ecBlocksForLevel(ErrorCorrectionLevel::High);
		EXPECT_EQ(m.totalCodewords(), version->totalCodewordCount());
		EXPECT_EQ(h.totalCodewords(), version->totalCodewordCount());
		EXPECT_EQ(version->ecBlocksForLevel(ErrorCorrectionLevel::Low).numBlocks(), 0);
		EXPECT_EQ(version->ecBlocksForLevel(ErrorCorrectionLevel::Quartile).numBlocks(), 0);

		auto functionPattern = version->buildFunctionPattern();
		ASSERT_EQ(functionPattern.width(), size.x);
		ASSERT_EQ(functionPattern.height(), size.y);
		const int dataModules = size.x * size.y - CountSet(functionPattern);
		// The division drops up to seven remainder modules, so this check is looser than the exact
		// one for Model 2.
		EXPECT_EQ(dataModules / 8, version->totalCodewordCount());
		// The centres are x positions only, so each is probed on the middle row, y = 3 for a
		// height of 7. Versions without centres skip the loop.
		for (int x : version->alignmentCenters()) EXPECT_TRUE(functionPattern.get(x, size.y / 2));
	}
	EXPECT_EQ(Version::rMQR(1)->symbolSize(), PointI(43, 7));
	EXPECT_EQ(Version::rMQR(32)->symbolSize(), PointI(139, 17));
	EXPECT_EQ(Version::rMQR(11)->alignmentCenters().size(), 0u);
	EXPECT_EQ(Version::rMQR(16)->alignmentCenters(), (std::vector<int>{27, 55, 83, 111}));
	EXPECT_EQ(Version::rMQR(33), nullptr);
}

TEST(QRVersionTest, SizesAndNumbers)
{
	// Number() infers the type from the shape, and the result doesn't tell which: 21 x 21, 11 x 11
	// and 43 x 7 all give 1. Zero means no match, as for 181 x 181 (it would be version 41) or 7 x
	// 43, an rMQR size with its sides swapped.
	struct {
		PointI size;
		int number;
	} const cases[] = {{{21, 21}, 1},   {{177, 177}, 40}, {{17, 17}, 4}, {{11, 11}, 1}, {{43, 7}, 1},
					   {{139, 17}, 32}, {{27, 11}, 11},   {{22, 22}, 0}, {{19, 19}, 0}, {{181, 181}, 0},
					   {{43, 8}, 0},    {{7, 43}, 0},     {{0, 0}, 0}};
	for (auto [size, number] : cases) EXPECT_EQ(Version::Number(size), number) << size.x << "x" << size.y;

	EXPECT_EQ(Version::Number(BitMatrix(25, 25)), 2);
	// Without a type argument, sizes of different symbol types pass: this one is Micro, the next
	// rMQR.
	EXPECT_TRUE(Version::HasValidSize(BitMatrix(15, 15)));
	EXPECT_TRUE(Version::HasValidSize(BitMatrix(59, 13)));
	EXPECT_FALSE(Version::HasValidSize(BitMatrix(59, 14)));
	EXPECT_FALSE(Version::HasValidSize(BitMatrix(27, 7))); // odd, within range, but not an rMQR size
	EXPECT_FALSE(Version::HasValidSize(BitMatrix(13, 13), Type::Model2));
	EXPECT_TRUE(Version::HasValidSize(BitMatrix(13, 13), Type::Micro));
	EXPECT_FALSE(Version::HasValidSize(BitMatrix(19, 19), Type::Micro));
	EXPECT_TRUE(Version::HasValidSize(BitMatrix(177, 177), Type::Model2));
	EXPECT_FALSE(Version::HasValidSize(BitMatrix(177, 177), Type::Model1));

	// Numbers out of range give a 0 x 0 size, which callers have to test for.
	EXPECT_EQ(Version::SymbolSize(0, Type::Model2), PointI(0, 0));
	EXPECT_EQ(Version::SymbolSize(41, Type::Model2), PointI(0, 0));
	EXPECT_EQ(Version::SymbolSize(4, Type::Micro), PointI(17, 17));
	EXPECT_EQ(Version::SymbolSize(5, Type::Micro), PointI(0, 0));
	EXPECT_EQ(Version::SymbolSize(33, Type::rMQR), PointI(0, 0));
}

TEST(QRVersionTest, FunctionPatternLandmarks)
{
	// Version 7 is the smallest with version information, so one grid covers all the kinds of
	// function module probed here.
	auto v7 = Version::Model2(7)->buildFunctionPattern(); // 45 x 45
	EXPECT_TRUE(v7.get(0, 0) && v7.get(8, 8) && v7.get(44, 0) && v7.get(0, 44));
	EXPECT_FALSE(v7.get(9, 9));
	EXPECT_TRUE(v7.get(6, 20) && v7.get(20, 6));                                        // timing patterns
	// The block next to the top right finder spans x = 34 to 36, counted as 45 - 11 to 45 - 9; x =
	// 33 is already data.
	EXPECT_TRUE(v7.get(34, 0) && v7.get(36, 5) && !v7.get(33, 0));                      // version information
	EXPECT_TRUE(v7.get(22, 22) && v7.get(20, 20) && v7.get(24, 24) && !v7.get(25, 25)); // alignment
	EXPECT_TRUE(v7.get(38, 6) && v7.get(6, 38));                         // alignment on the timing patterns
	// The same spot in a 41 wide symbol, 41 - 11 = 30, must stay free for data.
	EXPECT_FALSE(Version::Model2(6)->buildFunctionPattern().get(30, 0)); // no version information

	auto m2 = Version::Micro(2)->buildFunctionPattern(); // 13 x 13
	// Micro QR has a single finder, and its timing patterns run along the top and left edges,
	// hence the probes at the far ends of row 0 and column 0.
	EXPECT_TRUE(m2.get(12, 0) && m2.get(0, 12) && m2.get(8, 8));
	EXPECT_FALSE(m2.get(12, 12) || m2.get(9, 1) || m2.get(1, 9));

	auto r1 = Version::rMQR(1)->buildFunctionPattern(); // 43 x 7
	// Format bits reach x = 11 on this row, so x = 12 is the first module beyond them.
	EXPECT_TRUE(r1.get(7, 6) && r1.get(42, 3) && r1.get(41, 1) && r1.get(11, 3) && !r1.get(12, 3));
	EXPECT_TRUE(r1.get(21, 3) && r1.get(20, 1) && r1.get(22, 5)); // alignment column
	EXPECT_FALSE(r1.get(1, 5) && r1.get(13, 3));
	auto r11 = Version::rMQR(11)->buildFunctionPattern(); // 27 x 11
	EXPECT_TRUE(r11.get(1, 9));                           // bottom-left corner module
	EXPECT_FALSE(r11.get(1, 8));
}

TEST(QRVersionTest, VersionInformation)
{
	// The table starts at version 7, so index 33 is version 40. The version sits in the upper 6 of
	// 18 bits: 0x07C94 >> 12 is 7 and 0x28C69 >> 12 is 40.
	const auto& words = Version::VersionInformationCodewords();
	EXPECT_EQ(words[0], 0x07C94);
	EXPECT_EQ(words[33], 0x28C69);
	for (int v = 7; v <= 40; ++v) {
		const int word = words[v - 7];
		EXPECT_EQ(word >> 12, v);
		// One intact copy is enough, even when the other is zero.
		auto decoded = Version::DecodeVersionInformation(word, 0);
		ASSERT_NE(decoded, nullptr);
		EXPECT_EQ(decoded->versionNumber(), v);
		// three wrong bits in one copy still decode, the other copy may be garbage
		decoded = Version::DecodeVersionInformation(0x3FFFF, word ^ 0b100010000001);
		ASSERT_NE(decoded, nullptr) << v;
		EXPECT_EQ(decoded->versionNumber(), v);
		// four wrong bits in both copies do not
		EXPECT_EQ(Version::DecodeVersionInformation(word ^ 0b1111, word ^ 0b1111000000), nullptr) << v;
	}
	// Two blank copies must not be taken for a version.
	EXPECT_EQ(Version::DecodeVersionInformation(0, 0), nullptr);
}
