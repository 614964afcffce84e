/*
 * Hand-built bit streams are decoded by DecodeBitStream and the result is compared field by field:
 * bytes, symbology identifier, error and structured-append data. Well-formed and malformed inputs
 * are tables of Case records, whose build functions append bits to a fresh BitStream that Parse
 * then decodes. The version passed to the Put helpers has to match the one given to Parse, because
 * it sets the widths of the mode and count fields. Later tests call IsEndOfStream directly and
 * feed random bytes to the decoder.
 */
#include "qrcode/QRDecoder.h"

#include "BitSource.h"
#include "Error.h"
#include "QRTestSymbol.h"
#include "qrcode/QRVersion.h"

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <random>
#include <string>

using namespace Symbra;
using namespace Symbra::QRCode;
using namespace Symbra::QRCode::Testing;

namespace {

// Namespace scope lets the Case records keep references to these and lets the build lambdas use
// them without a capture. The field widths differ between them: mode indicators take 4 bits in V1,
// 3 in MICRO4 and R1, 2 in MICRO3 and none in MICRO1.
const Version& V1 = *Version::Model2(1);
const Version& V10 = *Version::Model2(10);
const Version& M1 = *Version::Model1(1);
const Version& MICRO1 = *Version::Micro(1);
const Version& MICRO2 = *Version::Micro(2);
const Version& MICRO3 = *Version::Micro(3);
const Version& MICRO4 = *Version::Micro(4);
const Version& R1 = *Version::rMQR(1);

// The level is fixed at Medium, which is why Modes expects "M" as the level name.
DecoderResult Parse(const BitStream& bs, const Version& version)
{
	return DecodeBitStream(bs.toBytes(), version, ErrorCorrectionLevel::Medium);
}

struct Case {
	const char* name;
	const Version& version;
	std::function<void(BitStream&)> build;
	std::string bytes;
	std::string identifier; // with the ECI offset applied when the content has an ECI
	const char* error = ""; // message of the expected Format error, "" for none
	// Compared only when positive, so 0 and -1 both leave the location unchecked. Moving code in
	// QRDecoder.cpp changes the expected numbers.
	int line = 0;           // its line in QRDecoder.cpp
};

} // namespace

TEST(QRBitStreamTest, Modes)
{
	// Double-byte characters are packed into 13 bits. Kanji 0x8ABF less 0x8140 is 0x097F, giving
	// 0x09 * 0xC0 + 0x7F = 1855; 0xE4AA is in the upper range and uses 0xC140, leaving 0x236A.
	// Hanzi 0xB0A1 less 0xA6A1 is 0x0A00, giving 10 * 96 = 960, and 0xA1A2 less 0xA1A1 gives 1.
	const std::vector<Case> cases = {
		{"numeric", V1, [](BitStream& bs) { PutNumeric(bs, V1, "01234567"); }, "01234567", "]Q1"},
		{"numeric, all group sizes", V10, [](BitStream& bs) { PutNumeric(bs, V10, "9876543210").put(0, 4); },
		 "9876543210", "]Q1"},
		{"alphanumeric", V1, [](BitStream& bs) { PutAlphanumeric(bs, V1, "AC-42 $%*+./:"); }, "AC-42 $%*+./:", "]Q1"},
		{"byte", V1, [](BitStream& bs) { PutBytes(bs, V1, "\x01\xFFz"); }, "\x01\xFFz", "]Q1"},
		{"kanji", V1,
		 [](BitStream& bs) {
			 // 0x8ABF and 0xE4AA: one character from each Shift_JIS range
			 bs.put(8, 4).put(2, 8).put(0x09 * 0xC0 + 0x7F, 13).put(0x23 * 0xC0 + 0x6A, 13);
		 },
		 "\x8A\xBF\xE4\xAA", "]Q1"},
		{"hanzi", V1,
		 [](BitStream& bs) {
			 // subset 1 (GB 2312); 0xB0A1 and 0xA1A2: one character from each range
			 bs.put(13, 4).put(1, 4).put(2, 8).put(0x0A * 96, 13).put(1, 13);
		 },
		 "\xB0\xA1\xA1\xA2", "]Q1"},
		{"mixed segments", V1,
		 [](BitStream& bs) {
			 PutNumeric(bs, V1, "12");
			 PutAlphanumeric(bs, V1, "AB");
			 PutBytes(bs, V1, "c");
		 },
		 "12ABc", "]Q1"},
		{"eci", V1,
		 [](BitStream& bs) {
			 // Designators below 128 fit one byte. The ECI adds no content bytes but raises the
			 // identifier from ]Q1 to ]Q2.
			 bs.put(7, 4).put(26, 8);
			 PutBytes(bs, V1, "\xC3\xA9");
		 },
		 "\xC3\xA9", "]Q2"},
		{"two-byte eci", V1, [](BitStream& bs) { bs.put(7, 4).put(0x80 | (899 >> 8), 8).put(899 & 0xFF, 8); }, "",
		 "]Q2"},
		{"three-byte eci", V1,
		 [](BitStream& bs) { bs.put(7, 4).put(0xC0 | (999999 >> 16), 8).put(999999 & 0xFFFF, 16); }, "", "]Q2"},
		{"fnc1 first position", V1,
		 [](BitStream& bs) {
			 // After FNC1 in first position a single % in alphanumeric data stands for the
			 // separator 0x1D, and %% for a literal %.
			 bs.put(5, 4);
			 PutAlphanumeric(bs, V1, "A%B%%C");
		 },
		 "A\x1D"
		 "B%C",
		 "]Q3"},
		{"fnc1 second position, digits", V1,
		 [](BitStream& bs) {
			 // The application indicator is put in front of the data. Values below 100 become two
			 // digits, so 37 gives "37"; letters are stored as their ASCII code plus 100, so 165
			 // gives "A" and 222 gives "z".
			 bs.put(9, 4).put(37, 8);
			 PutNumeric(bs, V1, "12");
		 },
		 "3712", "]Q5"},
		{"fnc1 second position, letter", V1, [](BitStream& bs) { bs.put(9, 4).put(165, 8); }, "A", "]Q5"},
		{"fnc1 second position, lower case letter", V1, [](BitStream& bs) { bs.put(9, 4).put(222, 8); }, "z", "]Q5"},
		{"model 1", M1,
		 [](BitStream& bs) {
			 // Read as a mode indicator these four ones would be mode 15, which is refused, so the
			 // case fails if they are not skipped.
			 bs.put(0xF, 4); // the first 4 bits are not data
			 PutNumeric(bs, M1, "42");
		 },
		 "42", "]Q0"},
		{"micro M1, no mode indicator", MICRO1, [](BitStream& bs) { PutNumeric(bs, MICRO1, "12345"); }, "12345", "]Q1"},
		{"micro M2", MICRO2,
		 [](BitStream& bs) {
			 PutAlphanumeric(bs, MICRO2, "AB");
			 // The five zero bits are the M2 terminator.
			 PutNumeric(bs, MICRO2, "9").put(0, 5);
		 },
		 "AB9", "]Q1"},
		{"micro M3 kanji", MICRO3, [](BitStream& bs) { bs.put(3, 2).put(1, 3).put(0x09 * 0xC0 + 0x7F, 13).put(0, 7); },
		 "\x8A\xBF", "]Q1"},
		{"rMQR", R1,
		 [](BitStream& bs) {
			 bs.put(7, 3).put(3, 8); // ECI 3
			 PutBytes(bs, R1, "R");
			 bs.put(0, 3);
		 },
		 "R", "]Q2"},
		// A terminator shorter than its full length ends the stream when nothing else is left.
		{"short terminator", V1, [](BitStream& bs) { PutBytes(bs, V1, "x").put(0, 4); }, "x", "]Q1"},
		{"empty", V1, [](BitStream&) {}, "", "]Q1"},
	};

	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		// A new stream for each case, since the build functions append.
		BitStream bs;
		c.build(bs);
		auto r = Parse(bs, c.version);
		EXPECT_EQ(ToString(r.error), "");
		EXPECT_EQ(r.content.bytes.asString(), c.bytes);
		EXPECT_EQ(r.content.identifier.toString(r.content.hasECI), c.identifier);
		EXPECT_EQ(r.symbolVersion, c.version.versionNumber());
		EXPECT_EQ(r.ecLevelName, "M");
	}
}

TEST(QRBitStreamTest, ContentDetails)
{
	BitStream bs;
	bs.put(7, 4).put(26, 8); // ECI 26 (UTF-8)
	PutBytes(bs, V1, "\xC3\xA9");
	PutNumeric(bs, V1, "1");
	auto r = Parse(bs, V1);
	EXPECT_TRUE(r.content.hasECI);
	EXPECT_EQ(r.content.text(TextMode::Decoded), "\xC3\xA9"
												 "1");

	// Cleared before reuse; otherwise the new segments would follow the old ones.
	bs = {};
	bs.put(5, 4);
	PutNumeric(bs, V1, "01");
	EXPECT_EQ(Parse(bs, V1).content.identifier.aiKind, AiKind::GS1);

	bs = {};
	bs.put(9, 4).put(99, 8);
	r = Parse(bs, V1);
	EXPECT_EQ(r.content.identifier.aiKind, AiKind::AppIndicator);
	EXPECT_EQ(r.content.bytes.asString(), "99");

	// Kanji and Hanzi segments switch to their character sets
	bs = {};
	bs.put(8, 4).put(1, 8).put(0x09 * 0xC0 + 0x7F, 13);
	EXPECT_EQ(Parse(bs, V1).content.text(TextMode::Decoded), "\xE6\xBC\xA2"); // U+6F22
	bs = {};
	bs.put(13, 4).put(1, 4).put(1, 8).put(0x0A * 96, 13);
	EXPECT_EQ(Parse(bs, V1).content.text(TextMode::Decoded), "\xE5\x95\x8A"); // U+554A

	// A Kanji value outside Shift_JIS is passed on as is; rendering replaces it.
	bs = {};
	// 0xBF is 0 * 0xC0 + 0xBF, which unpacks to 0x8140 + 0xBF = 0x81FF, and 0xFF is no valid trail
	// byte.
	bs.put(8, 4).put(1, 8).put(0xBF, 13);
	r = Parse(bs, V1);
	EXPECT_EQ(ToString(r.error), "");
	EXPECT_EQ(r.content.bytes.asString(), "\x81\xFF");

	// Structured append
	bs = {};
	// The header holds the zero-based index 2, the count less one (4 for five symbols) and the
	// parity byte, 0xA5 = 165, which becomes the group id in decimal.
	bs.put(3, 4).put(2, 4).put(4, 4).put(0xA5, 8);
	PutBytes(bs, V1, "sa");
	r = Parse(bs, V1);
	EXPECT_EQ(ToString(r.error), "");
	EXPECT_EQ(r.sequence.segmentIndex, 2);
	EXPECT_EQ(r.sequence.segmentCount, 5);
	EXPECT_EQ(r.sequence.groupId, "165");
	EXPECT_EQ(r.content.bytes.asString(), "sa");
}

TEST(QRBitStreamTest, MalformedStreams)
{
	// Several values fit their field but not its meaning: 10 bits can hold 1000 although three
	// digits end at 999, and the pair 2047 splits into 45 * 45 + 22, whose first index is past the
	// last character, 44. Indicator 191 is one above "Z" (190). A bad indicator still yields ]Q5,
	// while a bad ECI designator leaves ]Q1.
	const std::vector<Case> cases = {
		{"mode 6", V1, [](BitStream& bs) { PutNumeric(bs, V1, "1").put(6, 4); }, "1", "]Q1", "Invalid codec mode", 0},
		{"mode 15", V1, [](BitStream& bs) { bs.put(15, 4); }, "", "]Q1", "Invalid codec mode", 0},
		{"micro M4 mode 5", MICRO4, [](BitStream& bs) { bs.put(5, 3); }, "", "]Q1", "Invalid codec mode", 0},
		{"count past the end", V1,
		 [](BitStream& bs) {
			 PutBytes(bs, V1, "abc");
			 // Bits 0 to 3 are the mode, so bit 4 is the top bit of the 8-bit count and adds 128.
			 // The three real bytes are still delivered before the stream runs out.
			 bs.bits[4] = true; // count 3 -> 131
		 },
		 "abc", "]Q1", "Truncated bit stream", 310},
		{"numeric count past the end", V1, [](BitStream& bs) { bs.put(1, 4).put(9, 10).put(123, 10).put(456, 10); },
		 "123456", "]Q1", "Truncated bit stream", 310},
		{"numeric group above 999", V1, [](BitStream& bs) { bs.put(1, 4).put(6, 10).put(123, 10).put(1000, 10); },
		 "123", "]Q1", "Invalid value", -1},
		{"numeric single digit above 9", V1, [](BitStream& bs) { bs.put(1, 4).put(1, 10).put(10, 4); }, "", "]Q1",
		 "Invalid value", -1},
		{"alphanumeric value 45", V1, [](BitStream& bs) { bs.put(2, 4).put(1, 9).put(45, 6); }, "", "]Q1",
		 "Truncated bit stream", 310},
		{"alphanumeric pair beyond the table", V1, [](BitStream& bs) { bs.put(2, 4).put(2, 9).put(2047, 11); }, "",
		 "]Q1", "Truncated bit stream", 310},
		{"eci designator 111xxxxx", V1, [](BitStream& bs) { bs.put(7, 4).put(0xE0, 8).put(0, 16); }, "", "]Q1",
		 "ParseECIValue: invalid value", 197},
		{"eci number above 999999", V1, [](BitStream& bs) { bs.put(7, 4).put(0xDF, 8).put(0xFFFF, 16); }, "", "]Q1",
		 "ParseECIValue: invalid value", 197},
		{"truncated eci", V1, [](BitStream& bs) { bs.put(7, 4).put(0xC1, 8); }, "", "]Q1", "Truncated bit stream", 310},
		{"eci in model 1", M1, [](BitStream& bs) { bs.put(0, 4).put(7, 4).put(26, 8); }, "", "]Q0",
		 "QRCode Model 1 does not support ECI", 281},
		{"fnc1 second position after data", V1,
		 [](BitStream& bs) {
			 // The indicator is legal only before any data; the digit already decoded and the
			 // plain ]Q1 identifier survive the error.
			 PutNumeric(bs, V1, "1");
			 bs.put(9, 4).put(37, 8);
		 },
		 "1", "]Q1", "AIM Application Indicator (FNC1 in second position) at illegal position", 261},
		{"application indicator 100", V1, [](BitStream& bs) { bs.put(9, 4).put(100, 8); }, "", "]Q5",
		 "Invalid AIM Application Indicator", 269},
		{"application indicator 191", V1, [](BitStream& bs) { bs.put(9, 4).put(191, 8); }, "", "]Q5",
		 "Invalid AIM Application Indicator", 269},
		{"hanzi subset 2", V1, [](BitStream& bs) { bs.put(13, 4).put(2, 4).put(1, 8).put(0, 13); }, "", "]Q1",
		 "Unsupported HANZI subset", 289},
		{"truncated structured append header", V1, [](BitStream& bs) { bs.put(3, 4).put(1, 4).put(2, 4); }, "", "]Q1",
		 "Truncated bit stream", 310},
		{"truncated kanji", V1, [](BitStream& bs) { bs.put(8, 4).put(2, 8).put(0x09 * 0xC0 + 0x7F, 13).put(1, 5); },
		 "\x8A\xBF", "]Q1", "Truncated bit stream", 310},
	};

	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		BitStream bs;
		c.build(bs);
		auto r = Parse(bs, c.version);
		EXPECT_EQ(r.error.kind(), Error::Format);
		EXPECT_EQ(r.error.message(), c.error);
		if (c.line > 0) {
			EXPECT_EQ(r.error.location(), "QRDecoder.cpp:" + std::to_string(c.line));
		}
		EXPECT_EQ(r.content.bytes.asString(), c.bytes); // what was decoded before the fault is kept
		EXPECT_EQ(r.content.identifier.toString(r.content.hasECI), c.identifier);
		EXPECT_EQ(r.symbolVersion, c.version.versionNumber());
	}

	// a truncated structured-append header leaves no sequence information behind
	BitStream bs;
	// The index 1 is complete here but the parity byte is absent, so even the readable part must
	// not be reported.
	bs.put(3, 4).put(1, 4).put(2, 4);
	EXPECT_EQ(Parse(bs, V1).sequence.segmentIndex, -1);
}

TEST(QRBitStreamTest, EndOfStream)
{
	// Builds a source over the bytes, discards the first skip bits and asks whether the rest
	// counts as the end for that version.
	auto ends = [](std::initializer_list<uint8_t> bytes, int skip, const Version& version) {
		ByteArray data(bytes);
		BitSource bits(data);
		if (skip) bits.readBits(skip);
		return IsEndOfStream(bits, version);
	};
	EXPECT_TRUE(ends({}, 0, V1));
	// Four zero bits are a full terminator, so the ones behind them are ignored.
	EXPECT_TRUE(ends({0x0F}, 0, V1));
	EXPECT_FALSE(ends({0x10}, 0, V1));
	EXPECT_TRUE(ends({0xF8}, 5, V1));            // three zero bits left
	// The first seven bits are 0000001, so the one falls inside the terminator's length.
	EXPECT_FALSE(ends({0x02, 0xFF}, 0, MICRO3)); // M3's terminator is 7 bits
	EXPECT_TRUE(ends({0x02, 0xFF}, 0, MICRO1));  // M1's is 3 bits
	EXPECT_FALSE(ends({0x20}, 0, R1));
	// 0x1F starts with 000, enough for the 3-bit rMQR terminator, though a 4-bit one would see
	// 0001.
	EXPECT_TRUE(ends({0x1F}, 0, R1));
}

TEST(QRBitStreamTest, RandomStreamsNeverThrow)
{
	// The fixed seed repeats the same streams on each run, so a failing trial can be reproduced.
	std::mt19937 rng(7);
	const Version* versions[] = {&V1,     &V10, Version::Model2(40), &M1, &MICRO1, &MICRO2, &MICRO3,
								 &MICRO4, &R1,  Version::rMQR(32)};
	int withError = 0;
	for (int trial = 0; trial < 4000; ++trial) {
		// Lengths run from 0 to 39 bytes, the empty stream included.
		ByteArray bytes(static_cast<int>(rng() % 40));
		for (auto& b : bytes) b = static_cast<uint8_t>(rng());
		// Ten versions taken in turn give each one 400 of the 4000 trials.
		const Version& version = *versions[trial % std::size(versions)];
		DecoderResult r;
		ASSERT_NO_THROW(r = DecodeBitStream(std::move(bytes), version, ErrorCorrectionLevel::Low));
		withError += r.error.kind() != Error::None;
		EXPECT_TRUE(r.error.kind() == Error::None || r.error.kind() == Error::Format);
	}
	// Guards the test itself: if few streams failed, the error paths would hardly be exercised.
	EXPECT_GT(withError, 1000);
}
