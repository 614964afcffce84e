#include "pdf417/PDFDecoder.h"
#include "BigInteger.h"
#include "pdf417/PDFDecoderResultExtra.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using namespace Symbra;
using namespace Symbra::Pdf417;

namespace {

/// Prefixes the length descriptor.
std::vector<int> WithLength(std::vector<int> cw)
{
	cw.insert(cw.begin(), static_cast<int>(cw.size()) + 1);
	return cw;
}

/// Text compaction codewords of sub-mode values (an odd count is padded with 29).
std::vector<int> TextValues(std::vector<int> v)
{
	if (v.size() % 2) v.push_back(29);
	std::vector<int> cw;
	for (size_t i = 0; i < v.size(); i += 2) cw.push_back(v[i] * 30 + v[i + 1]);
	return cw;
}

/// Base-900 digits of value, most significant first, exactly `count` of them.
std::vector<int> Base900(uint64_t value, int count)
{
	std::vector<int> res(count);
	for (int i = count - 1; i >= 0; --i, value /= 900) res[i] = static_cast<int>(value % 900);
	return res;
}

std::vector<int> Concat(std::initializer_list<std::vector<int>> parts)
{
	std::vector<int> res;
	for (const auto& p : parts) res.insert(res.end(), p.begin(), p.end());
	return res;
}

std::string Text(const DecoderResult& r) { return r.content.text(TextMode::Decoded); }

std::string Bytes(const DecoderResult& r) { return std::string(r.content.bytes.begin(), r.content.bytes.end()); }

std::shared_ptr<DecoderResultExtra> Extra(const DecoderResult& r)
{
	return std::dynamic_pointer_cast<DecoderResultExtra>(r.extra);
}

} // namespace

TEST(PDFDecoderTest, TextCompaction)
{
	struct Case {
		std::vector<int> values;
		std::string text;
	};
	const Case cases[] = {
		{{7, 27, 4, 11, 11, 14}, "Hello"},
		{{0}, "A"},                 // the padding value 29 at the end is ignored
		{{27, 0, 29, 29, 1}, "aB"}, // a punctuation shift followed by 29 latches to Alpha, not back to Lower
		{{27, 0, 27, 27, 1}, "ab"}, // 27 while shifted to Alpha returns to Lower without output
		{{27, 0, 27, 2, 3}, "aCd"}, // a one-character shift to Alpha
		{{28, 1, 2, 10, 26, 25, 3, 29, 0}, "12& @A"}, // Mixed, then Punct, then back to Alpha
		{{28, 27, 1, 28, 28, 2}, "bC"},               // Mixed to Lower, Lower to Mixed, Mixed to Alpha
		{{0, 29, 15, 1}, "A\nB"},                     // a punctuation shift
		{{28, 29, 11, 0}, "\r0"},                     // a punctuation shift from Mixed returns to Mixed
	};
	for (const auto& c : cases) {
		auto res = Decode(WithLength(TextValues(c.values)));
		EXPECT_TRUE(res.isValid()) << c.text;
		EXPECT_EQ(Bytes(res), c.text);
	}

	// A text latch starts over in Alpha.
	auto res = Decode(WithLength(Concat({TextValues({27, 0}), {900}, TextValues({1})})));
	EXPECT_EQ(Bytes(res), "aB");
	EXPECT_EQ(res.content.identifier.toString(false), "]L2");
	EXPECT_EQ(res.content.identifier.toString(true), "]L1");
	ASSERT_TRUE(Extra(res));
	EXPECT_EQ(Extra(res)->segmentIndex, -1);
	EXPECT_EQ(res.sequence.segmentIndex, -1);

	// Codewords after the length descriptor's count (error correction) are not data.
	auto cw = WithLength(TextValues({0, 1}));
	cw.push_back(903);
	EXPECT_EQ(Bytes(Decode(cw)), "AB");
}

TEST(PDFDecoderTest, ByteShiftInText)
{
	// "A", a shifted byte 0xE9, then "B" in the sub-mode that was active.
	auto res = Decode(WithLength(Concat({TextValues({27, 0}), {913, 0xE9}, TextValues({1})})));
	EXPECT_EQ(Bytes(res), "a\xE9"
						  "b");
	// The shift as the first data codeword.
	EXPECT_EQ(Bytes(Decode(WithLength({913, 65}))), "A");
	// A punctuation shift right before the byte shift is padding.
	EXPECT_EQ(Bytes(Decode(WithLength(Concat({TextValues({0, 29}), {913, 66}})))), "AB");
}

TEST(PDFDecoderTest, ByteCompaction)
{
	const std::string six = "Symbra";
	uint64_t v = 0;
	for (char c : six) v = (v << 8) | static_cast<uint8_t>(c);
	const auto group = Base900(v, 5);

	// 901 with 5 codewords: 5 single bytes, not a group.
	EXPECT_EQ(Bytes(Decode(WithLength({901, 65, 66, 67, 68, 69}))), "ABCDE");
	// 901 with 6 codewords: one group of 6 bytes and a single byte.
	EXPECT_EQ(Bytes(Decode(WithLength(Concat({{901}, group, {33}})))), "Symbra!");
	// 924 with a multiple of 5: groups only.
	EXPECT_EQ(Bytes(Decode(WithLength(Concat({{924}, group, group})))), "SymbraSymbra");
	// 924 with 7 codewords up to the end, or before a latch.
	EXPECT_EQ(Decode(WithLength(Concat({{924}, group, {1, 2}}))).error.kind(), Error::Format);
	EXPECT_EQ(Decode(WithLength(Concat({{924}, group, {1, 2, 900, 1}}))).error.kind(), Error::Format);
	// Byte compaction ends at a latch; text follows.
	EXPECT_EQ(Bytes(Decode(WithLength(Concat({{901, 65}, {900}, TextValues({1})})))), "AB");
	// ECI arguments beyond the data, and a reserved codeword inside the segment.
	EXPECT_EQ(Decode(WithLength({901, 65, 927})).error.kind(), Error::Format);
	EXPECT_EQ(Decode(WithLength({901, 65, 905, 66})).error.kind(), Error::Format);
	// Only ECIs after the latch.
	EXPECT_EQ(Decode(WithLength({901, 927, 26})).error.kind(), Error::Format); // nothing decoded
}

TEST(PDFDecoderTest, ByteCompactionWithEci)
{
	// "A" in ISO-8859-1, then UTF-8 from the ECI on: "é" as two bytes.
	auto res = Decode(WithLength(Concat({TextValues({0}), {927, 26, 901, 0xC3, 0xA9}})));
	ASSERT_TRUE(res.isValid()) << ToString(res.error);
	EXPECT_TRUE(res.content.hasECI);
	EXPECT_EQ(Text(res), "A\xC3\xA9");

	// An ECI inside a text segment applies from the next character on.
	res = Decode(WithLength(Concat({{900}, TextValues({0, 1}), {927, 26}, {913, 0xC3, 913, 0xA9}})));
	EXPECT_EQ(Text(res), "AB\xC3\xA9");
	ASSERT_EQ(res.content.encodingMarks.size(), 1u);
	EXPECT_EQ(res.content.encodingMarks[0].byteOffset, 2);

	// 925 and 926 are skipped with their arguments.
	EXPECT_EQ(Bytes(Decode(WithLength({901, 65, 925, 1, 926, 2, 3, 66}))), "AB");
}

TEST(PDFDecoderTest, NumericCompaction)
{
	// "1" + "1234567890123" in base 900.
	auto res = Decode(WithLength(Concat({{902}, Base900(11234567890123ull, 5)})));
	EXPECT_EQ(Bytes(res), "1234567890123");

	// 44 digits fill 15 codewords, a group of its own; the digit after them starts the next group.
	const std::string digits44 = "12345678901234567890123456789012345678901234";
	BigInteger value;
	ASSERT_TRUE(BigInteger::TryParse("1" + digits44, value));
	std::vector<int> group;
	while (!value.isZero()) {
		BigInteger q, r;
		BigInteger::Divide(value, BigInteger(900), q, r);
		group.insert(group.begin(), r.toInt());
		value = q;
	}
	ASSERT_EQ(group.size(), 15u);
	EXPECT_EQ(Bytes(Decode(WithLength(Concat({{902}, group, Base900(15, 1)})))), digits44 + "5");
	// 900^14 does not start with the digit 1.
	std::vector<int> notOne(15, 0);
	notOne[0] = 1;
	EXPECT_EQ(Decode(WithLength(Concat({{902}, notOne}))).error.kind(), Error::Format);

	// A group without its leading 1 (a zero group included).
	EXPECT_EQ(Decode(WithLength({902, 0})).error.kind(), Error::Format);
	// Numeric ends at a latch.
	EXPECT_EQ(Bytes(Decode(WithLength(Concat({{902}, Base900(142, 1), {900}, TextValues({0})})))), "42A");
	// A control codeword that is neither a latch nor an ECI.
	EXPECT_EQ(Decode(WithLength({902, 142, 913, 65})).error.kind(), Error::Format);
}

TEST(PDFDecoderTest, MacroBlock)
{
	// Segment index 2 ("1" + "00002"), file id 1, 23, 456.
	const auto index = Base900(100002, 2);
	auto res = Decode(WithLength(Concat({TextValues({0, 1}), {928}, index, {1, 23, 456, 922}})));
	ASSERT_TRUE(res.isValid()) << ToString(res.error);
	EXPECT_EQ(Bytes(res), "AB");
	auto extra = Extra(res);
	ASSERT_TRUE(extra);
	EXPECT_EQ(extra->segmentIndex, 2);
	EXPECT_EQ(extra->fileId, "001023456");
	EXPECT_TRUE(extra->lastSegment);
	EXPECT_EQ(res.sequence.segmentIndex, 2);
	EXPECT_EQ(res.sequence.segmentCount, 3); // the last segment: index + 1
	EXPECT_EQ(res.sequence.groupId, "001023456");

	// Not the last one and no count: 0.
	res = Decode(WithLength(Concat({TextValues({0}), {928}, index, {7}})));
	EXPECT_EQ(res.sequence.segmentCount, 0);
	EXPECT_FALSE(Extra(res)->lastSegment);

	// Only a macro block: no content, no error, a sequence.
	res = Decode(WithLength(Concat({{928}, index, {7}})));
	EXPECT_EQ(res.error.kind(), Error::None);
	EXPECT_TRUE(res.content.empty());
	EXPECT_EQ(res.sequence.segmentIndex, 2);

	// Optional fields: file name, segment count, time stamp, sender, addressee, file size, checksum.
	res = Decode(WithLength(Concat({TextValues({0}),
									{928},
									index,
									{7, 923, 0},
									TextValues({5, 26, 27, 0}),
									{923, 1, 14},
									{923, 2},
									Base900(11234567890ull, 4),
									{923, 3},
									TextValues({18}),
									{923, 4},
									TextValues({19}),
									{923, 5, 142},
									{923, 6},
									Base900(1123, 2),
									{922}})));
	ASSERT_TRUE(res.isValid()) << ToString(res.error);
	extra = Extra(res);
	EXPECT_EQ(extra->fileName, "F a");
	EXPECT_EQ(extra->segmentCount, 4);
	EXPECT_EQ(res.sequence.segmentCount, 4);
	EXPECT_EQ(extra->timestamp, 1234567890);
	EXPECT_EQ(extra->sender, "S");
	EXPECT_EQ(extra->addressee, "T");
	EXPECT_EQ(extra->fileSize, 42);
	EXPECT_EQ(extra->checksum, 123);
	EXPECT_TRUE(extra->lastSegment);
	ASSERT_FALSE(extra->optionalData.empty());
	EXPECT_EQ(extra->optionalData.front(), 0);         // after the first designator ...
	EXPECT_EQ(extra->optionalData.back(), 1123 % 900); // ... up to the closing terminator, not included

	struct Case {
		std::vector<int> cw;
		const char* what;
	};
	const Case failures[] = {
		{{928, 1}, "macro block too short"},
		{Concat({{928}, index, {7, 923, 9, 1}}), "unknown field"},
		{Concat({{928}, index, {7, 923, 1, 922}}), "empty numeric field"},
		{Concat({{928}, index, {7, 922, 5}}), "data after the terminator"},
		{Concat({{928}, Base900(2, 2), {7}}), "index without its leading 1"},
	};
	for (const auto& f : failures) {
		res = Decode(WithLength(f.cw));
		EXPECT_EQ(res.error.kind(), Error::Format) << f.what;
		EXPECT_TRUE(res.content.empty()) << f.what;
	}
	// The conversion failure carries the conversion's message.
	EXPECT_FALSE(Decode(WithLength(Concat({{928}, index, {7, 923, 1, 922}}))).error.message().empty());
}

TEST(PDFDecoderTest, ControlCodewords)
{
	// 921 right after the descriptor: reader programming.
	auto res = Decode(WithLength(Concat({{921}, TextValues({0})})));
	EXPECT_TRUE(res.isValid());
	EXPECT_TRUE(res.readerProgramming);
	// 920 right after the descriptor is skipped.
	EXPECT_EQ(Bytes(Decode(WithLength(Concat({{920}, TextValues({0})})))), "A");

	struct Case {
		std::vector<int> cw;
		const char* message;
	};
	const Case cases[] = {
		{Concat({TextValues({0}), {921}}), ""},
		{Concat({TextValues({0}), {920}}), ""},
		{{918}, "LINKAGE_OTHER, see ISO/IEC 15438:2015 5.4.1.5"},
		{{903}, "Reserved codeword, see ISO/IEC 15438:2015 5.4.6.1"},
		{{922}, ""},
		{{923}, ""},
		{Concat({TextValues({0}), {905}}), ""}, // reserved (or linkage) inside text
		{Concat({TextValues({0}), {918}}), ""},
		{{}, ""}, // the descriptor alone
	};
	for (const auto& c : cases) {
		res = Decode(WithLength(c.cw));
		EXPECT_EQ(res.error.kind(), Error::Format);
		EXPECT_EQ(res.error.message(), c.message);
		EXPECT_TRUE(res.content.empty());
	}

	// Hostile arrays: empty, descriptor beyond the array or negative.
	EXPECT_EQ(Decode({}).error.kind(), Error::Format);
	EXPECT_EQ(Bytes(Decode({100, 1})), "AB");
	EXPECT_EQ(Decode({-5, 1}).error.kind(), Error::Format);
}
