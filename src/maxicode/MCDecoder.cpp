#include "maxicode/MCDecoder.h"

#include "BitMatrix.h"
#include "Content.h"
#include "ECI.h"
#include "ErrorMacros.h"
#include "GenericGF.h"
#include "ReedSolomonDecoder.h"
#include "SBAlgorithms.h"
#include "StructuredAppend.h"
#include "maxicode/MCBitMatrixParser.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace Symbra::MaxiCode {

namespace {

// Function characters of the code sets, above the byte values.
enum : uint16_t {
	// Starting at 256 lets a test for values below 256 tell data bytes from functions. The five
	// shifts must stay consecutive and in set order, since the target set is computed as v -
	// SHIFT_A.
	SHIFT_A = 256,
	SHIFT_B,
	SHIFT_C,
	SHIFT_D,
	SHIFT_E,
	TWO_SHIFT_A,
	THREE_SHIFT_A,
	LATCH_A,
	LATCH_B,
	LOCK_IN,
	ECI,
	NS,
	PAD,
};

// Code sets A ... E: the byte value or function character of each codeword.
constexpr uint16_t SYMBOL_CHARACTER_SETS[5][64] = {
	// set A
	{0x0D, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4A, 0x4B,    0x4C,    0x4D,    0x4E,    0x4F,
	 0x50, 0x51, 0x52, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A, ECI,     0x1C,    0x1D,    0x1E,    NS,
	 0x20, PAD,  0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2A, 0x2B,    0x2C,    0x2D,    0x2E,    0x2F,
	 0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3A, SHIFT_B, SHIFT_C, SHIFT_D, SHIFT_E, LATCH_B},
	// set B
	{0x60,        0x61,          0x62, 0x63,    0x64,    0x65,    0x66,    0x67,   0x68, 0x69, 0x6A, 0x6B, 0x6C, 0x6D,
	 0x6E,        0x6F,          0x70, 0x71,    0x72,    0x73,    0x74,    0x75,   0x76, 0x77, 0x78, 0x79, 0x7A, ECI,
	 0x1C,        0x1D,          0x1E, NS,      0x7B,    PAD,     0x7D,    0x7E,   0x7F, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F,
	 0x5B,        0x5C,          0x5D, 0x5E,    0x5F,    0x20,    0x2C,    0x2E,   0x2F, 0x3A, 0x40, 0x21, 0x7C, PAD,
	 TWO_SHIFT_A, THREE_SHIFT_A, PAD,  SHIFT_A, SHIFT_C, SHIFT_D, SHIFT_E, LATCH_A},
	// set C
	{0xC0, 0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7, 0xC8, 0xC9, 0xCA,    0xCB, 0xCC,    0xCD,    0xCE,    0xCF,
	 0xD0, 0xD1, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xD7, 0xD8, 0xD9, 0xDA,    ECI,  0x1C,    0x1D,    0x1E,    NS,
	 0xDB, 0xDC, 0xDD, 0xDE, 0xDF, 0xAA, 0xAC, 0xB1, 0xB2, 0xB3, 0xB5,    0xB9, 0xBA,    0xBC,    0xBD,    0xBE,
	 0x80, 0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, LATCH_A, 0x20, LOCK_IN, SHIFT_D, SHIFT_E, LATCH_B},
	// set D
	{0xE0, 0xE1, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9, 0xEA,    0xEB, 0xEC,    0xED,    0xEE,    0xEF,
	 0xF0, 0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8, 0xF9, 0xFA,    ECI,  0x1C,    0x1D,    0x1E,    NS,
	 0xFB, 0xFC, 0xFD, 0xFE, 0xFF, 0xA1, 0xA8, 0xAB, 0xAF, 0xB0, 0xB4,    0xB7, 0xB8,    0xBB,    0xBF,    0x8A,
	 0x8B, 0x8C, 0x8D, 0x8E, 0x8F, 0x90, 0x91, 0x92, 0x93, 0x94, LATCH_A, 0x20, SHIFT_C, LOCK_IN, SHIFT_E, LATCH_B},
	// set E
	{0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A,    0x0B, 0x0C,    0x0D,    0x0E,    0x0F,
	 0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1A,    ECI,  PAD,     PAD,     0x1B,    NS,
	 0x1C, 0x1D, 0x1E, 0x1F, 0x9F, 0xA0, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6,    0xA7, 0xA9,    0xAD,    0xAE,    0xB6,
	 0x95, 0x96, 0x97, 0x98, 0x99, 0x9A, 0x9B, 0x9C, 0x9D, 0x9E, LATCH_A, 0x20, SHIFT_C, SHIFT_D, LOCK_IN, LATCH_B},
};

constexpr int SET_A = 0;
constexpr int SET_B = 1;

constexpr uint8_t GS = 29;

// Bit positions of the structured carrier message (modes 2 and 3) in the primary data codewords.
constexpr uint8_t POSTCODE_2_BITS[] = {33, 34, 35, 36, 25, 26, 27, 28, 29, 30, 19, 20, 21, 22, 23,
									   24, 13, 14, 15, 16, 17, 18, 7,  8,  9,  10, 11, 12, 1,  2};
constexpr uint8_t POSTCODE_2_LENGTH_BITS[] = {39, 40, 41, 42, 31, 32};
// One row per postcode character, in reading order. A character can straddle codewords: the first
// takes four bits from codeword 6 and two from codeword 5.
constexpr uint8_t POSTCODE_3_BITS[6][6] = {{39, 40, 41, 42, 31, 32}, {33, 34, 35, 36, 25, 26}, {27, 28, 29, 30, 19, 20},
										   {21, 22, 23, 24, 13, 14}, {15, 16, 17, 18, 7, 8},   {9, 10, 11, 12, 1, 2}};
constexpr uint8_t COUNTRY_BITS[] = {53, 54, 43, 44, 45, 46, 47, 48, 37, 38};
constexpr uint8_t SERVICE_BITS[] = {55, 56, 57, 58, 59, 60, 49, 50, 51, 52};

// The separate length field restores leading zeros that the binary number cannot hold: value 1234
// with length 6 gives "001234". A number with more digits than the length keeps its leading ones,
// and length 0 yields an empty postcode. The cap of 9 applies to a six-bit field that could say
// 63.
std::string PostCode2(const ByteArray& data)
{
	const int length = std::min(static_cast<int>(ReadBitField(data, POSTCODE_2_LENGTH_BITS)), 9);
	if (length == 0) return {};
	std::string digits = std::to_string(ReadBitField(data, POSTCODE_2_BITS));
	if (static_cast<int>(digits.size()) < length) digits.insert(0, length - digits.size(), '0');
	return digits.substr(0, length);
}

std::string PostCode3(const ByteArray& data)
{
	std::string res;
	for (const auto& bits : POSTCODE_3_BITS) {
		// A function character has no place in a postcode and is left out.
		const uint16_t c = SYMBOL_CHARACTER_SETS[SET_A][ReadBitField(data, bits) & 0x3F];
		if (c < 256) res.push_back(static_cast<char>(c));
	}
	return res;
}

// Ten bits can reach 1023, so the value is capped at 999 to fit the three digits.
std::string ThreeDigits(const ByteArray& data, std::span<const uint8_t> positions)
{
	return ToString(static_cast<int>(std::min(ReadBitField(data, positions), 999u)), 3);
}

// Number of codewords the ECI designator starting with `first` takes (the first included).
int ECICodewordCount(uint8_t first)
{
	// The count is coded as leading one bits: 0xxxxx is one codeword, 10xxxx two, 110xxx three and
	// 111xxx four.
	if ((first & 0x20) == 0) return 1;
	if ((first & 0x10) == 0) return 2;
	if ((first & 0x08) == 0) return 3;
	return 4;
}

} // namespace

bool ApplyErrorCorrection(ByteArray& codewords, int start, int dataCount, int ecCount, ECBlock which)
{
	return ApplyErrorCorrection(codewords, start, dataCount, ecCount, which, {});
}

bool ApplyErrorCorrection(ByteArray& codewords, int start, int dataCount, int ecCount, ECBlock which,
						  std::span<const int> doubtful)
{
	const int total = dataCount + ecCount;
	if (start < 0 || dataCount < 0 || ecCount < 0 || total > static_cast<int>(codewords.size()) - start) return false;

	const int step = which == ECBlock::All ? 1 : 2;
	const int first = which == ECBlock::Odd ? 1 : 0;
	std::vector<int> block;
	block.reserve(total / step + 1);
	for (int i = first; i < total; i += step) block.push_back(codewords[start + i]);

	const int blockEc = ecCount / step;
	if (!ReedSolomonDecode(GenericGF::MaxiCodeField64(), block, blockEc)) {
		if (static_cast<int>(doubtful.size()) < start + total) return false;
		// The codewords of the block by their doubt, the most doubtful first (those without doubt are never erased).
		std::vector<int> order;
		for (int i = first, j = 0; i < total; i += step, ++j)
			if (doubtful[start + i] > 0) order.push_back(j);
		std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
			return doubtful[start + first + a * step] > doubtful[start + first + b * step];
		});
		// Three check codewords stay in reserve, an error at an unknown place counting as two: 2 e + f <= check
		// codewords - 3. Over GF(64), a reading beyond repair is otherwise fitted to a wrong codeword too often
		// (about once in a hundred blocks with one error allowed beside the erasures). First as many erasures as
		// that allows and no error, then two fewer and one error.
		bool corrected = false;
		std::vector<int> erasures;
		for (int wanted : {blockEc - 3, blockEc - 5}) {
			const int f = std::min(wanted, static_cast<int>(order.size()));
			if (f <= 0 || f == static_cast<int>(erasures.size())) break; // none, or the same as before
			erasures.assign(order.begin(), order.begin() + f);
			block.clear();
			for (int i = first; i < total; i += step) block.push_back(codewords[start + i]);
			if (!ReedSolomonDecodeWithErasures(GenericGF::MaxiCodeField64(), block, blockEc, erasures)) continue;
			int errors = 0; // corrections outside the erased codewords
			for (int i = first, j = 0; i < total; i += step, ++j)
				if (block[j] != codewords[start + i] &&
					std::find(erasures.begin(), erasures.end(), j) == erasures.end())
					++errors;
			if (2 * errors + f <= blockEc - 3) {
				corrected = true;
				break;
			}
		}
		if (!corrected) return false;
	}

	// Only the data codewords are written back.
	for (int i = first, j = 0; i < dataCount; i += step, ++j) codewords[start + i] = static_cast<uint8_t>(block[j]);
	return true;
}

unsigned ReadBitField(const ByteArray& data, std::span<const uint8_t> positions)
{
	unsigned res = 0;
	for (int q : positions) {
		// Position 0 needs its own test: (0 - 1) / 6 truncates to 0, so `at` would accept it and a
		// bit outside the six-bit codeword would be read.
		if (q < 1) throw std::out_of_range("bit position");
		// Position 39 gives codeword 38 / 6 = 6 and bit 5 - 38 % 6 = 3.
		res = (res << 1) | ((data.at((q - 1) / 6) >> (5 - (q - 1) % 6)) & 1);
	}
	return res;
}

void DecodeCharacters(const ByteArray& data, int start, int count, Content& content, SequenceInfo& sequence)
{
	const int end = std::min(start + count, static_cast<int>(data.size()));
	// A function character that takes following codewords may not reach beyond the data.
	auto next = [&](int& p) -> uint8_t {
		// The limit is the data size, not `end`, so operands may lie beyond `count`.
		if (++p >= static_cast<int>(data.size())) throw std::out_of_range("codeword");
		return data[p] & 0x3F;
	};

	int set = SET_A;
	int savedSet = SET_A;
	int shift = -1; // characters left to read in a shifted set minus one; negative: no shift pending

	for (int p = std::max(start, 0); p < end; ++p) {
		const uint16_t v = SYMBOL_CHARACTER_SETS[set][data[p] & 0x3F];
		switch (v) {
		case SHIFT_A:
		case SHIFT_B:
		case SHIFT_C:
		case SHIFT_D:
		case SHIFT_E:
			// The current set is remembered so that it returns after one character; `continue`
			// keeps the shift codeword itself from being counted.
			savedSet = set;
			set = v - SHIFT_A;
			shift = 0;
			continue;
		case TWO_SHIFT_A:
		case THREE_SHIFT_A:
			savedSet = set;
			set = SET_A;
			shift = v == TWO_SHIFT_A ? 1 : 2;
			continue;
		case LATCH_A:
		case LATCH_B:
			set = v == LATCH_A ? SET_A : SET_B;
			// Drops a pending shift, which would otherwise restore the saved set and undo the
			// latch.
			shift = -2;
			continue;
		case LOCK_IN:
			// Appears only in sets C, D and E. Cancelling the pending return makes the shifted set
			// stay in force until another shift or latch.
			shift = -2;
			continue;
		case PAD:
			if (p == start) {
				// Structured append: position and total (both 0-based) of this symbol in its sequence.
				const uint8_t c = next(p);
				// Codeword 001010 gives position 1 and total 2, hence index 1 of 3 segments. A
				// total of zero or below the position leaves the count at 0.
				const int position = (c >> 3) & 7;
				const int total = c & 7;
				sequence.segmentIndex = position;
				sequence.segmentCount = total >= position && total != 0 ? total + 1 : 0;
			}
			shift = -2;
			continue;
		case ECI: {
			const int n = ECICodewordCount(next(p));
			// The mask leaves 5, 4, 3 or 2 value bits for n = 1 to 4. Codewords 100011 and 100001
			// give n = 2 and (3 << 6) | 33 = 225.
			int eci = data[p] & (0x3F >> n); // the first codeword without its length prefix
			for (int i = 1; i < n; ++i) eci = (eci << 6) | next(p);
			content.switchEncoding(static_cast<Symbra::ECI>(eci), true);
			break;
		}
		case NS: {
			int value = 0;
			// Five codewords make 30 bits, up to 1073741823, so values above 999999999 are
			// possible and end in the format error caught by Decode.
			for (int i = 0; i < 5; ++i) value = (value << 6) | next(p);
			content.append(ToString(value, 9));
			break;
		}
		default:
			content.push_back(static_cast<uint8_t>(v));
		}
		// Reached by data bytes, ECI and NS, each counting as one shifted character. After
		// TWO_SHIFT_A, shift goes from 1 to 0 on the first, and the second restores the saved set.
		if (shift == 0) set = savedSet;
		--shift;
	}
}

DecoderResult Decode(const BitMatrix& bits) { return Decode(bits, std::span<const uint8_t>()); }

DecoderResult Decode(const BitMatrix& bits, const BitMatrix* doubtfulModules)
{
	if (!doubtfulModules || doubtfulModules->width() != MATRIX_WIDTH || doubtfulModules->height() != MATRIX_HEIGHT)
		return Decode(bits);
	std::vector<uint8_t> doubt(MATRIX_WIDTH * MATRIX_HEIGHT);
	for (int y = 0; y < MATRIX_HEIGHT; ++y)
		for (int x = 0; x < MATRIX_WIDTH; ++x) doubt[y * MATRIX_WIDTH + x] = doubtfulModules->get(x, y) ? 255 : 0;
	return Decode(bits, doubt);
}

DecoderResult Decode(const BitMatrix& bits, std::span<const uint8_t> moduleDoubt)
{
	if (bits.width() != MATRIX_WIDTH || bits.height() != MATRIX_HEIGHT) return FormatError("Invalid matrix size");

	ByteArray codewords = BitMatrixParser::ReadCodewords(bits);
	std::vector<int> doubtful;
	if (moduleDoubt.size() == MATRIX_WIDTH * MATRIX_HEIGHT) {
		// the doubt of a codeword: the sum of its bits' doubts
		doubtful.assign(CODEWORD_COUNT, 0);
		for (int y = 0; y < MATRIX_HEIGHT; ++y)
			for (int x = 0; x < MATRIX_WIDTH; ++x)
				if (const int bit = MODULE_BIT_INDEX[y][x]; bit >= 0)
					doubtful[bit / 6] += moduleDoubt[y * MATRIX_WIDTH + x];
	}
	if (!ApplyErrorCorrection(codewords, 0, 10, 10, ECBlock::All, doubtful)) return ChecksumError();

	const int mode = codewords[0] & 0x0F;
	int secondaryData = 0;
	switch (mode) {
	case 2:
	case 3:
	case 4:
	case 6:
		secondaryData = 84;
		break;
	case 5:
		secondaryData = 68;
		break;
	default:
		return FormatError("Invalid mode");
	}
	const int secondaryEC = CODEWORD_COUNT - 20 - secondaryData;
	if (!ApplyErrorCorrection(codewords, 20, secondaryData, secondaryEC, ECBlock::Even, doubtful) ||
		!ApplyErrorCorrection(codewords, 20, secondaryData, secondaryEC, ECBlock::Odd, doubtful))
		return ChecksumError();

	// The primary and the secondary data codewords without their check codewords.
	ByteArray data;
	data.assign(codewords.begin(), codewords.begin() + 10);
	data.insert(data.end(), codewords.begin() + 20, codewords.begin() + 20 + secondaryData);

	Content content;
	content.identifier = {'U', mode == 2 || mode == 3 ? '1' : '0', 2}; // ]U2 / ]U3 with ECI
	content.fallbackCharset = CharacterSet::ISO8859_1;
	SequenceInfo sequence;
	Error error;

	try {
		if (mode == 2 || mode == 3) {
			std::string header = mode == 2 ? PostCode2(data) : PostCode3(data);
			header.push_back(GS);
			header += ThreeDigits(data, COUNTRY_BITS);
			header.push_back(GS);
			header += ThreeDigits(data, SERVICE_BITS);
			header.push_back(GS);

			DecodeCharacters(data, 10, 84, content, sequence);

			// The structured carrier message goes after a "[)>" RS "01" GS yy message header, else in front.
			static constexpr char ISO15434_HEADER[] = "[)>\x1E"
													  "01\x1D";
			constexpr std::size_t ISO15434_HEADER_LEN = sizeof(ISO15434_HEADER) - 1;
			const bool afterHeader = content.bytes.size() >= ISO15434_HEADER_LEN &&
									 std::memcmp(content.bytes.data(), ISO15434_HEADER, ISO15434_HEADER_LEN) == 0;
			const std::size_t pos = std::min<std::size_t>(afterHeader ? 9 : 0, content.bytes.size());
			content.insert(pos, header);
			// Character-set switches of the message stay with the message bytes they belong to.
			for (auto& mark : content.encodingMarks)
				if (mark.byteOffset >= static_cast<int>(pos)) mark.byteOffset += static_cast<int>(header.size());
		} else {
			DecodeCharacters(data, 1, mode == 5 ? 77 : 93, content, sequence);
		}
	} catch (const Error& e) {
		error = e;
	} catch (const std::out_of_range&) {
		error = FormatError();
	}

	DecoderResult result(std::move(content));
	result.error = std::move(error);
	result.ecLevelName = std::to_string(mode);
	result.sequence = std::move(sequence);
	result.readerProgramming = mode == 6;
	return result;
}

} // namespace Symbra::MaxiCode
