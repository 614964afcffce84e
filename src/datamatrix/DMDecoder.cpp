#include "datamatrix/DMDecoder.h"

#include "BitMatrix.h"
#include "BitSource.h"
#include "ECI.h"
#include "Error.h"
#include "GenericGF.h"
#include "ReedSolomonDecoder.h"
#include "SBAlgorithms.h"
#include "datamatrix/DMBitLayout.h"
#include "datamatrix/DMDataBlock.h"
#include "datamatrix/DMVersion.h"

#include <bit>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace Symbra::DataMatrix {

namespace {

// The errors of this decoder carry fixed line numbers as their location, so that error reports (which
// show the location) stay the same from one build to the next whatever the layout of this file.
Error DecoderError(Error::Kind kind, int line, std::string message = {})
{
	return Error(__FILE__, line, kind, std::move(message));
}

enum ErrorLine : int {
	LINE_C40_BASIC = 161,
	LINE_C40_SHIFT2 = 170,
	LINE_TEXT_SHIFT3 = 178,
	LINE_C40_SHIFT_STATE = 180,
	LINE_X12 = 204,
	LINE_ZERO_CODEWORD = 299,
	LINE_STRUCTURED_APPEND = 316,
	LINE_READER_PROGRAMMING = 322,
	LINE_INVALID_CODEWORD = 347,
	LINE_TRUNCATED = 352,
	LINE_MATRIX_DIMENSION = 399,
	LINE_CODEWORD_COUNT = 404,
	LINE_DATA_BLOCKS = 411,
	LINE_CHECKSUM = 425,
};

// Indexed by the C40 value. Values 0 to 2 select a shift before the lookup, so the asterisks only
// hold their places; 3 is the space and 14 is A.
const char C40_BASIC_SET[] = "*** 0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
const char TEXT_BASIC_SET[] = "*** 0123456789abcdefghijklmnopqrstuvwxyz";
const char SHIFT2_SET[] = "!\"#$%&'()*+,-./:;<=>?@[\\]^_";
const char TEXT_SHIFT3_SET[] = "`ABCDEFGHIJKLMNOPQRSTUVWXYZ{|}~\x7f";

enum class Mode { C40, Text };

// The state of one parse of the data codewords.
struct Parser {
	BitSource bits;
	Content result;
	std::string trailer;
	bool upperShift = false;
	// Codeword position, counted from 1, at which FNC1 means GS1; a structured append header of
	// four codewords moves it to 5.
	int firstFnc1Position = 1;
	bool atStart = true;
	bool readerProgramming = false;
	SequenceInfo sai;
	Error error;

	explicit Parser(const ByteArray& data)
		: bits(data)
	{
		result.identifier = {'d', '1', 3};
	}

	// Keeps only the first error of a parse.
	void record(Error e)
	{
		if (!error) error = std::move(e);
	}

	void decodeC40OrText(Mode mode)
	{
		// Both states live outside the loop because a shift may end one triple and its character
		// open the next. They are local, so leaving the segment drops them.
		int shift = 0;
		bool upper = false;
		auto append = [&](int v) {
			result.push_back(static_cast<uint8_t>(v + (upper ? 128 : 0)));
			upper = false;
		};
		const char* basicSet = mode == Mode::C40 ? C40_BASIC_SET : TEXT_BASIC_SET;

		while (auto triple = DecodedBitStreamParser::DecodeNextTriple(bits)) {
			for (int v : *triple) {
				switch (shift) {
				case 0:
					if (v < 3)
						shift = v + 1;
					else if (v < 40)
						append(static_cast<uint8_t>(basicSet[v]));
					else
						throw DecoderError(Error::Format, LINE_C40_BASIC, "invalid value in C40 or Text segment");
					// Skips the reset below, which would cancel the shift just chosen.
					continue;
				case 1:
					append(v);
					break;
				case 2:
					if (v <= 26)
						append(static_cast<uint8_t>(SHIFT2_SET[v]));
					else if (v == 27)
						append(29); // FNC1 is transmitted as GS
					else if (v == 30)
						upper = true;
					else
						throw DecoderError(Error::Format, LINE_C40_SHIFT2, "invalid value in C40 or Text segment");
					break;
				case 3:
					if (mode == Mode::C40)
						append(v + 96);
					else if (v < 32)
						append(static_cast<uint8_t>(TEXT_SHIFT3_SET[v]));
					else
						throw DecoderError(Error::Format, LINE_TEXT_SHIFT3, "invalid value in C40 or Text segment");
					break;
				default:
					throw DecoderError(Error::Format, LINE_C40_SHIFT_STATE, "invalid value in C40 or Text segment");
				}
				shift = 0;
			}
		}
	}

	void decodeAnsiX12()
	{
		while (auto triple = DecodedBitStreamParser::DecodeNextTriple(bits)) {
			for (int v : *triple) {
				// Values 4 to 13 are the digits (4 + 44 is 48, the code of 0) and 14 to 39 the
				// capitals (14 + 51 is 65, A).
				if (v == 0)
					result.push_back(13);
				else if (v == 1)
					result.push_back('*');
				else if (v == 2)
					result.push_back('>');
				else if (v == 3)
					result.push_back(' ');
				else if (v < 14)
					result.push_back(static_cast<uint8_t>(v + 44));
				else if (v < 40)
					result.push_back(static_cast<uint8_t>(v + 51));
				else
					throw DecoderError(Error::Format, LINE_X12, "invalid value in AnsiX12 segment");
			}
		}
	}

	void decodeEdifact()
	{
		// Four values fill three codewords. With fewer than three left there is no room for a
		// group, so what remains is read as ASCII.
		if (bits.available() < 24) return;
		while (true) {
			for (int i = 0; i < 4; ++i) {
				int v = bits.readBits(6);
				if (v == 31) { // unlatch: the rest of the byte is padding
					if (bits.bitOffset() != 0) bits.readBits(8 - bits.bitOffset());
					return;
				}
				// Bit 6 is restored when bit 5 is clear: 1 gives 65, A, while 48 stays 48, the
				// digit 0.
				result.push_back(static_cast<uint8_t>((v & 32) ? v : v | 64));
			}
			if (bits.available() <= 23) return;
		}
	}

	// The 255-state unrandomising of a codeword at 1-based position `position`.
	static int Unrandomize255(int value, int position)
	{
		// The amount subtracted lies between 1 and 255, so one wrap is enough. At position 2 it is
		// 298 % 255 + 1 = 44: a stored 47 gives 3, a stored 10 gives -34 and so 222.
		int v = value - ((149 * position) % 255) - 1;
		return v < 0 ? v + 256 : v;
	}

	void decodeBase256()
	{
		const int o = bits.byteOffset(); // 1-based position of the latch codeword
		int next = o + 2;
		const int d1 = Unrandomize255(bits.readBits(8), o + 1);
		int count;
		if (d1 == 0) {
			count = bits.available() / 8;
		} else if (d1 < 250) {
			count = d1;
		} else {
			const int d2 = Unrandomize255(bits.readBits(8), o + 2);
			// A length in two codewords: 251 followed by 44 gives 250 * 2 + 44 = 544. The data
			// then starts one position later, which matters because the position drives the
			// unrandomising.
			count = 250 * (d1 - 249) + d2;
			next = o + 3;
		}
		// A count beyond the end of the data runs into the bit source's range check.
		for (int k = 0; k < count; ++k)
			result.push_back(static_cast<uint8_t>(Unrandomize255(bits.readBits(8), next + k) & 0xFF));
	}

	void decodeEci()
	{
		const int c1 = bits.readBits(8);
		int eci;
		// The three ranges join without a gap: one codeword gives up to 126, two give 127 (128, 1)
		// to 16382 (191, 254), and three start at 16383 (192, 1, 1).
		if (c1 <= 127) {
			eci = c1 - 1;
		} else {
			const int c2 = bits.readBits(8);
			if (c1 <= 191) {
				eci = (c1 - 128) * 254 + (c2 - 1) + 127;
			} else {
				const int c3 = bits.readBits(8);
				eci = (c1 - 192) * 64516 + (c2 - 1) * 254 + (c3 - 1) + 16383;
			}
		}
		result.switchEncoding(static_cast<ECI>(eci), true);
	}

	void decodeStructuredAppend()
	{
		if (!atStart)
			record(
				DecoderError(Error::Format, LINE_STRUCTURED_APPEND, "structured append tag must be first code word"));
		// The high four bits are the index from 0, the low four are 17 minus the count: 0x1E is
		// index 1 of 3. Low bits of 0, or an index not below the count, leave the count at 0.
		const int s = bits.readBits(8);
		sai.segmentIndex = s >> 4;
		const int count = 17 - (s & 15);
		sai.segmentCount = ((s >> 4) < count && (s & 15) != 0) ? count : 0;
		const int f1 = bits.readBits(8);
		const int f2 = bits.readBits(8);
		sai.groupId = std::to_string(f1 * 256 + f2);
		firstFnc1Position = 5;
	}

	// ASCII mode, the mode every symbol starts in and every other mode returns to.
	void parse()
	{
		while (bits.available() >= 8) {
			const int c = bits.readBits(8);
			if (c == 0) {
				// Recorded rather than thrown, so that parsing goes on and later content is kept.
				record(DecoderError(Error::Format, LINE_ZERO_CODEWORD, "invalid 0 code word"));
			} else if (c <= 128) {
				result.push_back(static_cast<uint8_t>(c - 1 + (upperShift ? 128 : 0)));
				upperShift = false;
			} else if (c == 129) {
				return; // pad
			} else if (c <= 229) {
				result.append(ToString(c - 130, 2));
			} else {
				switch (c) {
				case 230:
					decodeC40OrText(Mode::C40);
					break;
				case 231:
					decodeBase256();
					break;
				case 232: // FNC1
					// The reader has just passed the FNC1, so its byte offset equals the
					// codeword's position counted from 1.
					if (bits.byteOffset() == firstFnc1Position)
						result.identifier.modifier = '2'; // GS1
					else if (bits.byteOffset() == firstFnc1Position + 1)
						result.identifier.modifier = '3'; // AIM application indicator
					else
						result.push_back(29);
					break;
				case 233:
					decodeStructuredAppend();
					break;
				case 234:
					if (!atStart)
						record(DecoderError(Error::Format, LINE_READER_PROGRAMMING,
											"reader programming tag must be first code word"));
					readerProgramming = true;
					break;
				case 235:
					upperShift = true;
					break;
				case 236:
				case 237:
					// The literals are split because a hex escape would otherwise swallow the
					// digits that follow it.
					result.append(c == 236 ? "[)>\x1e"
											 "05\x1d"
										   : "[)>\x1e"
											 "06\x1d");
					trailer.insert(0, "\x1e\x04");
					break;
				case 238:
					decodeAnsiX12();
					break;
				case 239:
					decodeC40OrText(Mode::Text);
					break;
				case 240:
					decodeEdifact();
					break;
				case 241:
					decodeEci();
					break;
				default:
					// A C40, Text or X12 segment ends without reading when a single codeword is
					// left, so a closing unlatch can arrive here; it is accepted only as the last
					// codeword.
					if (c != 254 || bits.available() != 0)
						record(DecoderError(Error::Format, LINE_INVALID_CODEWORD, "invalid code word"));
					break;
				}
			}
			atStart = false;
		}
	}
};

} // namespace

namespace DecodedBitStreamParser {

std::optional<std::array<int, 3>> DecodeNextTriple(BitSource& bits)
{
	// An odd last codeword is left unread for ASCII mode.
	if (bits.available() < 16) return std::nullopt;
	const int c1 = bits.readBits(8);
	if (c1 == 254) return std::nullopt; // unlatch
	const int c2 = bits.readBits(8);
	const int v = c1 * 256 + c2 - 1;
	return std::array<int, 3>{v / 1600, (v % 1600) / 40, v % 40};
}

} // namespace DecodedBitStreamParser

DecoderResult ParseCodewords(const ByteArray& data, int versionNumber)
{
	Parser p(data);
	try {
		p.parse();
	} catch (const Error& e) {
		p.record(e);
	} catch (const std::out_of_range&) {
		// A count or a header that runs past the last codeword.
		p.record(DecoderError(Error::Format, LINE_TRUNCATED));
	}

	p.result.append(p.trailer);
	auto& id = p.result.identifier;
	// Must come before the shift by 6, which turns modifier 2 into 8.
	if (id.modifier == '2') id.aiKind = AiKind::GS1;
	// The rectangular extension sizes report modifiers 7, 8 and 9.
	if (versionNumber >= 31 && versionNumber <= 48) id.modifier = static_cast<char>(id.modifier + 6);

	DecoderResult res(std::move(p.result));
	res.error = std::move(p.error);
	res.sequence = std::move(p.sai);
	res.readerProgramming = p.readerProgramming;
	return res;
}

namespace {

// The codewords to erase in a block that did not correct: those with the most unreliable modules first (a
// byte of `unreliable` has a bit set for each unreliable module of that codeword), at most numEc - 3 of them:
// with fewer check codewords in reserve, a reading beyond repair is too often fitted to some other codeword.
void ChooseErasures(const ByteArray& unreliable, int numEc, std::vector<int>& erasures)
{
	erasures.clear();
	const int maxErasures = numEc - 3;
	for (int bitsAffected = 8; bitsAffected >= 1; --bitsAffected)
		for (size_t i = 0; i < unreliable.size() && static_cast<int>(erasures.size()) < maxErasures; ++i)
			if (std::popcount(static_cast<unsigned>(unreliable[i])) == bitsAffected)
				erasures.push_back(static_cast<int>(i));
}

} // namespace

DecoderResult DecodeOnce(const BitMatrix& bits) { return DecodeOnce(bits, nullptr); }

DecoderResult DecodeOnce(const BitMatrix& bits, const BitMatrix* unreliable)
{
	const Version* version = VersionForDimensions(bits.height(), bits.width());
	if (!version) return DecoderError(Error::Format, LINE_MATRIX_DIMENSION, "Invalid matrix dimension");

	const ByteArray raw = CodewordsFromBitMatrix(bits, *version);
	if (raw.empty()) return DecoderError(Error::Format, LINE_CODEWORD_COUNT, "Invalid number of code words");
	// Read in the same order, the unreliable modules give each codeword a byte with one bit per unreliable module.
	ByteArray rawUnreliable;
	if (unreliable && unreliable->width() == bits.width() && unreliable->height() == bits.height())
		rawUnreliable = CodewordsFromBitMatrix(*unreliable, *version);
	std::vector<int> erasures;

	bool shifted = false;
	ByteArray data;
	std::vector<int> codewords;
	while (true) {
		const auto blocks = GetDataBlocks(raw, *version, shifted);
		if (blocks.empty()) return DecoderError(Error::Format, LINE_DATA_BLOCKS, "Invalid number of data blocks");

		int total = 0;
		for (const auto& b : blocks) total += b.dataCount;
		data.assign(total, 0);
		const int n = static_cast<int>(blocks.size());
		// The unreliable modules of each block codeword, split into blocks the same way.
		const auto unreliableBlocks =
			rawUnreliable.empty() ? std::vector<DataBlock>() : GetDataBlocks(rawUnreliable, *version, shifted);

		bool retry = false;
		for (int j = 0; j < n && !retry; ++j) {
			const auto& block = blocks[j];
			codewords.assign(block.codewords.begin(), block.codewords.end());
			const int numEc = static_cast<int>(codewords.size()) - block.dataCount;
			bool valid = ReedSolomonDecode(GenericGF::DataMatrixField256(), codewords, numEc);
			if (!valid && !unreliableBlocks.empty()) {
				ChooseErasures(unreliableBlocks[j].codewords, numEc, erasures);
				if (!erasures.empty()) {
					codewords.assign(block.codewords.begin(), block.codewords.end());
					valid =
						ReedSolomonDecodeWithErasures(GenericGF::DataMatrixField256(), codewords, numEc, erasures, 3);
				}
			}
			if (!valid) {
				// Some writers place the error-correction codewords of the 144 x 144 symbol starting with
				// block 8: try that order once.
				if (version->number == 24 && !shifted) {
					shifted = true;
					retry = true;
					continue;
				}
				return DecoderError(Error::Checksum, LINE_CHECKSUM);
			}
			for (int k = 0; k < block.dataCount; ++k) {
				const size_t index = static_cast<size_t>(k) * n + j;
				if (index < data.size()) data[index] = static_cast<uint8_t>(codewords[k]);
			}
		}
		if (!retry) break;
	}

	auto res = ParseCodewords(data, version->number);
	res.symbolVersion = version->number;
	return res;
}

namespace {

// The mirror image: reflected across the anti-diagonal.
BitMatrix Mirrored(const BitMatrix& bits)
{
	BitMatrix mirrored(bits.height(), bits.width());
	for (int y = 0; y < mirrored.height(); ++y)
		for (int x = 0; x < mirrored.width(); ++x)
			mirrored.set(x, y, bits.get(bits.width() - 1 - y, bits.height() - 1 - x));
	return mirrored;
}

} // namespace

DecoderResult Decode(const BitMatrix& bits) { return Decode(bits, nullptr); }

DecoderResult Decode(const BitMatrix& bits, const BitMatrix* unreliable)
{
	auto res = DecodeOnce(bits, unreliable);
	if (!res.content.bytes.empty() && !res.error) return res;

	const BitMatrix mirroredUnreliable = unreliable ? Mirrored(*unreliable) : BitMatrix();
	auto res2 = DecodeOnce(Mirrored(bits), unreliable ? &mirroredUnreliable : nullptr);
	if (res2.error.kind() == Error::Checksum) return res;
	res2.mirrored = true;
	return res2;
}

} // namespace Symbra::DataMatrix
