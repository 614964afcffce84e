#include "datamatrix/DMHighLevelEncoder.h"

#include "CharacterSet.h"
#include "datamatrix/DMDecoder.h"
#include "datamatrix/DMSymbolInfo.h"
#include "datamatrix/DMVersion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Symbra;
using namespace Symbra::DataMatrix;

namespace {

template<typename Fn>
void ExpectInvalidArgument(Fn&& fn, const std::string& message)
{
	try {
		fn();
		ADD_FAILURE() << "no exception, expected: " << message;
	} catch (const std::invalid_argument& e) {
		EXPECT_EQ(e.what(), message);
	}
}

std::vector<int> Codewords(const ByteArray& a) { return {a.begin(), a.end()}; }

std::wstring Latin1(const std::string& bytes)
{
	std::wstring res;
	for (unsigned char c : bytes) res.push_back(c);
	return res;
}

// The bytes the Data Matrix decoder reads back from the data codewords of the smallest symbol they fill.
std::string Parse(const ByteArray& data)
{
	const SymbolInfo* info = nullptr;
	for (const auto& s : SYMBOL_SIZES)
		if (s.dataCodewords == static_cast<int>(data.size())) {
			info = &s;
			break;
		}
	if (!info) return "<no symbol of " + std::to_string(data.size()) + " codewords>";
	auto res = ParseCodewords(data, VersionForDimensions(info->symbolHeight(), info->symbolWidth())->number);
	if (!res.isValid()) return "<error>";
	return std::string(res.content.bytes.asString());
}

} // namespace

TEST(DMHighLevelEncoderTest, FixedCodewords)
{
	// A digit pair, then the pad 129 and the randomised pad of position 3.
	EXPECT_EQ(Codewords(Encode(L"12")), (std::vector<int>{142, 129, 70}));
	// Upper shift for a Latin-1 byte.
	EXPECT_EQ(Codewords(Encode(L"\u00C8")), (std::vector<int>{235, 73, 129}));
	// A lone digit stays ASCII.
	EXPECT_EQ(Codewords(Encode(L"1")), (std::vector<int>{50, 129, 70}));
	// Macro 05: header and trailer are implied by codeword 236.
	auto macro = Codewords(Encode(L"[)>\x1E"
								  L"05\x1D"
								  L"123456\x1E\x04"));
	EXPECT_EQ(std::vector<int>(macro.begin(), macro.begin() + 4), (std::vector<int>{236, 142, 164, 186}));
	auto macro06 = Codewords(Encode(L"[)>\x1E"
									L"06\x1D"
									L"12\x1E\x04"));
	EXPECT_EQ(macro06[0], 237);
	EXPECT_EQ(macro06[1], 142);
	// Without the trailer there is no macro.
	EXPECT_EQ(Encode(L"[)>\x1E"
					 L"05\x1D"
					 L"12")[0],
			  '[' + 1);
}

TEST(DMHighLevelEncoderTest, Base256LengthField)
{
	// Derandomise the length bytes that follow the latch 231 at position 1.
	auto lengthBytes = [](int n) {
		std::string blob(n, '\0');
		for (int i = 0; i < n; ++i) blob[i] = static_cast<char>(128 + i % 128);
		auto cw = Encode(Latin1(blob) + L"12345678");
		EXPECT_EQ(cw[0], 231);
		std::vector<int> res;
		for (int p = 2; p <= 3; ++p) res.push_back((cw[p - 1] - ((149 * p) % 255 + 1) + 256) % 256);
		return res;
	};
	EXPECT_EQ(lengthBytes(249)[0], 249);
	EXPECT_EQ(lengthBytes(250), (std::vector<int>{250, 0}));
	EXPECT_EQ(lengthBytes(1000), (std::vector<int>{253, 0}));
}

TEST(DMHighLevelEncoderTest, ShapeAndBounds)
{
	// 8 data codewords: 14 x 14, or the 32 x 8 rectangle.
	const std::wstring digits = L"1234567890123456";
	EXPECT_EQ(Encode(digits).size(), 8u);
	EXPECT_EQ(Encode(digits, CharacterSet::Unknown, SymbolShape::Square, -1, -1, -1, -1).size(), 8u);
	EXPECT_EQ(Encode(digits, CharacterSet::Unknown, SymbolShape::Rectangle, -1, -1, -1, -1).size(), 10u);
	// 5 data codewords choose the 18 x 8 rectangle.
	EXPECT_EQ(Encode(L"1234567890", CharacterSet::Unknown, SymbolShape::Rectangle, -1, -1, -1, -1).size(), 5u);
	// A minimum size pads to that symbol's capacity.
	EXPECT_EQ(Encode(L"1", CharacterSet::Unknown, SymbolShape::Any, 24, 24, -1, -1).size(), 36u);
	EXPECT_EQ(Encode(L"1", CharacterSet::Unknown, SymbolShape::Rectangle, 30, 10, -1, -1).size(), 22u);
}

TEST(DMHighLevelEncoderTest, Headers)
{
	// ECI designators: one, two and three byte values.
	EXPECT_EQ(Codewords(Encode(L"A", CharacterSet::ISO8859_1, SymbolShape::Any, -1, -1, -1, -1)),
			  (std::vector<int>{241, 4, 66}));
	EXPECT_EQ(Codewords(Encode(L"A", CharacterSet::UTF8, SymbolShape::Any, -1, -1, -1, -1)),
			  (std::vector<int>{241, 27, 66}));
	// GS1: FNC1 first, a GS separator becomes FNC1.
	auto gs1 = Codewords(Encode(L"10ABC\x1D"
								L"2112",
								CharacterSet::Unknown, SymbolShape::Any, -1, -1, -1, -1, true));
	EXPECT_EQ(std::vector<int>(gs1.begin(), gs1.begin() + 7), (std::vector<int>{232, 140, 66, 67, 68, 232, 151}));
}

// Texts chosen to drive each mode: the latch that must appear and the bytes the decoder reads back.
TEST(DMHighLevelEncoderTest, ModesRoundTripThroughTheParser)
{
	struct Case {
		const char* name;
		std::string bytes;
		int latch; // 0: ASCII only
	};
	const std::vector<Case> cases = {
		{"digits", "0123456789012345678", 0},
		{"c40", "ABCDEFGHIJKLMNOPQRSTUVWXYZ 0123456789", 230},
		{"text", "the quick brown fox jumps over the lazy dog", 239},
		{"x12", "ABC*DEF>GHI\rJKL*MNO>PQR*STU", 238},
		{"edifact", "EDI;<=>?@[\\]^:;<=>?@[\\]^ABC:", 240},
		{"base256", "\x80\x91\xA2\xB3\xC4\xD5\xE6\xF7\x88\x99\xAA\xBB", 231},
		{"mixed", "Invoice 2024-001 ABCDEFGHIJK qty 123456 the lazy dog\x80\x81\x82\x83\x84 END*>*", 0},
		{"control", std::string("\x01\x02\x1F\x7F tab\tline\n", 13), 0},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		auto cw = Encode(Latin1(c.bytes));
		if (c.latch) {
			EXPECT_NE(std::find(cw.begin(), cw.end(), c.latch), cw.end()) << "latch " << c.latch;
		}
		EXPECT_EQ(Parse(cw), c.bytes);
	}
}

// Texts where the look-ahead enters X12 or EDIFACT ahead of a character that mode cannot encode, or leaves
// EDIFACT with a byte from 128 on that needs two ASCII codewords: the run ends cleanly (with an unlatch)
// instead of throwing "Illegal character" or leaving the decoder in the wrong mode.
TEST(DMHighLevelEncoderTest, ModeRunsEndBeforeForeignCharacters)
{
	struct Case {
		std::string bytes;
		int latch;
	};
	const std::vector<Case> cases = {
		{"1\r 0\r >B:BB>>*\r", 238},   // ':' inside an X12 run
		{"A 1*B>>>;>BA*\r", 238},      // ';' inside an X12 run
		{" ::*1 :;* >\rB;: BB;", 240}, // CR inside an EDIFACT run
		{"BA^([[(=\x80", 240},         // upper shift right after EDIFACT
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.bytes);
		auto cw = Encode(Latin1(c.bytes));
		EXPECT_NE(std::find(cw.begin(), cw.end(), c.latch), cw.end());
		EXPECT_EQ(Parse(cw), c.bytes);
	}
}

// Every text ending of every mode at every symbol boundary: random texts over an alphabet that favours
// the mode, from 1 to 60 bytes, decode to themselves and never throw.
TEST(DMHighLevelEncoderTest, RandomTextsRoundTrip)
{
	const std::vector<std::string> alphabets = {
		"0123456789",
		"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 ",
		"abcdefghijklmnopqrstuvwxyz0123456789 ",
		"ABCDEFGHIJ0123456789 *>\r",
		"ABC:;<=>?@[\\]^_0123456789 !\"#$%&'()*+,-./",
		"\x80\x90\xA0\xB0\xC0\xD0\xE0\xF0\xFF",
		"Aa0 *>\r:;!\x01\x7F\x80\xFF",
		"AB*>\r 01:;a",
		"A*>\r 0:;<=@[^\\",
		"ABCabc012 *>\r!@#$%^&*()_+=-][{}\x80\xFF\x01",
	};
	std::mt19937 rng(12);
	for (const auto& alpha : alphabets) {
		for (int n = 1; n <= 60; ++n) {
			for (int rep = 0; rep < 8; ++rep) {
				std::string s(n, ' ');
				for (auto& ch : s) ch = alpha[rng() % alpha.size()];
				for (auto shape : {SymbolShape::Any, SymbolShape::Square, SymbolShape::Rectangle}) {
					SCOPED_TRACE(::testing::Message() << "text '" << s << "' shape " << static_cast<int>(shape));
					try {
						auto cw = Encode(Latin1(s), CharacterSet::Unknown, shape, -1, -1, -1, -1);
						ASSERT_EQ(Parse(cw), s);
					} catch (const std::invalid_argument& e) {
						// only too long for the largest rectangle
						ASSERT_EQ(shape, SymbolShape::Rectangle) << e.what();
						ASSERT_EQ(std::string(e.what()).rfind("Can't find a symbol arrangement", 0), 0u) << e.what();
					}
				}
			}
		}
	}
}

TEST(DMHighLevelEncoderTest, Errors)
{
	const auto any = SymbolShape::Any;
	// 1559 data codewords: one digit more than the largest symbol holds.
	ExpectInvalidArgument([] { Encode(std::wstring(3117, L'7')); },
						  "Can't find a symbol arrangement that matches the message. Data codewords: 1559");
	EXPECT_EQ(Encode(std::wstring(3116, L'7')).size(), 1558u);
	ExpectInvalidArgument(
		[] { Encode(std::wstring(100, L'7'), CharacterSet::Unknown, SymbolShape::Rectangle, -1, -1, -1, -1); },
		"Can't find a symbol arrangement that matches the message. Data codewords: 50");
	// Impossible bounds: at least 20 x 20 but at most 18 x 18.
	ExpectInvalidArgument([&] { Encode(L"1", CharacterSet::Unknown, any, 20, 20, 18, 18); },
						  "Can't find a symbol arrangement that matches the message. Data codewords: 1");
	ExpectInvalidArgument([&] { Encode(L"\u65E5", CharacterSet::ISO8859_1, any, -1, -1, -1, -1); },
						  "Unexpected charcode");
	// A Base 256 field longer than a length field can say, followed by more data.
	ExpectInvalidArgument([] { Encode(Latin1(std::string(1556, '\xE0')) + L"12345678"); },
						  "Message length not in valid ranges: 1556");
	// The same field alone runs to the end of the largest symbol without a length.
	EXPECT_EQ(Encode(Latin1(std::string(1556, '\xE0'))).size(), 1558u);
}

TEST(DMHighLevelEncoderTest, Context)
{
	EncoderContext ctx(std::string("a\xFF"));
	EXPECT_EQ(ctx.currentChar(), 'a');
	EXPECT_EQ(ctx.nextChar(), 255);
	ctx.pos = 1;
	EXPECT_THROW(ctx.nextChar(), std::out_of_range);
	EXPECT_EQ(ctx.updateSymbolInfo(4).dataCodewords, 5);
	EXPECT_EQ(ctx.updateSymbolInfo(2).dataCodewords, 5); // kept while it holds the data
	ctx.resetSymbolInfo();
	EXPECT_EQ(ctx.updateSymbolInfo(2).dataCodewords, 3);
}
