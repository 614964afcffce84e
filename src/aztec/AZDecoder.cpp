#include "aztec/AZDecoder.h"

#include "BitArray.h"
#include "BitMatrix.h"
#include "Content.h"
#include "ECI.h"
#include "Error.h"
#include "GenericGF.h"
#include "ReedSolomonDecoder.h"
#include "StructuredAppend.h"
#include "aztec/AZDetectorResult.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Symbra::Aztec {

namespace {

// The errors of this decoder carry fixed line numbers as their location, so that error reports (which
// show the location) stay the same from one build to the next whatever the layout of this file.
Error DecoderError(Error::Kind kind, int line, std::string message = {})
{
	return Error(__FILE__, line, kind, std::move(message));
}

enum ErrorLine : int {
	LINE_CODEWORD_COUNT = 146,
	LINE_CHECKSUM = 151,
	LINE_FORMAT = 312,
	LINE_EMPTY = 316,
};

enum Mode : int { UPPER = 0, LOWER, MIXED, DIGIT, PUNCT, BINARY };

// The character tables of the five text modes. An entry is a literal (one or two bytes) or a control
// word: "CTRL_" followed by the target mode's letter and L (latch) or S (shift), or "FLGN".
constexpr std::array<std::string_view, 32> UPPER_TABLE = {
	"CTRL_PS", " ", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K",       "L",       "M",       "N",
	"O",       "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z", "CTRL_LL", "CTRL_ML", "CTRL_DL", "CTRL_BS",
};

constexpr std::array<std::string_view, 32> LOWER_TABLE = {
	"CTRL_PS", " ", "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k",       "l",       "m",       "n",
	"o",       "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z", "CTRL_US", "CTRL_ML", "CTRL_DL", "CTRL_BS",
};

constexpr std::array<std::string_view, 32> MIXED_TABLE = {
	"CTRL_PS", " ",    "\x01", "\x02", "\x03", "\x04", "\x05",    "\x06",    "\x07",    "\x08",    "\x09",
	"\x0a",    "\x0b", "\x0c", "\x0d", "\x1b", "\x1c", "\x1d",    "\x1e",    "\x1f",    "@",       "\\",
	"^",       "_",    "`",    "|",    "~",    "\x7f", "CTRL_LL", "CTRL_UL", "CTRL_PL", "CTRL_BS",
};

constexpr std::array<std::string_view, 32> PUNCT_TABLE = {
	"FLGN", "\r", "\r\n", ". ", ", ", ": ", "!", "\"", "#", "$", "%", "&", "'", "(", ")", "*",
	"+",    ",",  "-",    ".",  "/",  ":",  ";", "<",  "=", ">", "?", "[", "]", "{", "}", "CTRL_UL",
};

constexpr std::array<std::string_view, 32> DIGIT_TABLE = {
	"CTRL_PS", " ", "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", ",", ".", "CTRL_UL", "CTRL_US",
};

constexpr std::array<const std::array<std::string_view, 32>*, 5> TABLES = {&UPPER_TABLE, &LOWER_TABLE, &MIXED_TABLE,
																		   &DIGIT_TABLE, &PUNCT_TABLE};

Mode ModeOfLetter(char c)
{
	switch (c) {
	case 'L':
		return LOWER;
	case 'M':
		return MIXED;
	case 'D':
		return DIGIT;
	case 'P':
		return PUNCT;
	case 'B':
		return BINARY;
	default:
		return UPPER;
	}
}

bool IsControlWord(std::string_view s) { return s.size() == 7 && s.substr(0, 5) == "CTRL_"; }

// The bits of the data layers, outermost layer first, each layer read counter-clockwise from its top-left
// corner in two-module wide strips. The module coordinates of a full-range symbol skip the reference grid
// lines.
BitArray ExtractLayerBits(const DetectorResult& d, const BitMatrix& grid)
{
	const int layers = d.layerCount;
	const bool compact = d.compactForm;
	if (layers < 0) throw std::out_of_range("Aztec: invalid layer count");

	const int base = 4 * layers + (compact ? 11 : 14);
	const int size = compact ? base : base + 1 + 2 * ((base / 2 - 1) / 15);
	if (grid.width() < size || grid.height() < size) throw std::out_of_range("Aztec: grid smaller than the symbol");

	std::vector<int> map(base);
	if (compact) {
		for (int i = 0; i < base; ++i) map[i] = i;
	} else {
		const int centre = size / 2;
		const int half = base / 2;
		for (int i = 0; i < half; ++i) {
			const int off = i + i / 15;
			map[half - 1 - i] = centre - off - 1;
			map[half + i] = centre + off + 1;
		}
	}

	auto g = [&](int x, int y) { return grid.get(map[x], map[y]); };

	BitArray bits(layers * ((compact ? 88 : 112) + 16 * layers));
	for (int i = 0, o = 0; i < layers; ++i) {
		const int rowSize = 4 * (layers - i) + (compact ? 9 : 12);
		const int low = 2 * i;
		const int high = base - 1 - low;
		for (int j = 0; j < rowSize; ++j) {
			for (int k = 0; k < 2; ++k) {
				bits.set(o + 2 * j + k, g(low + k, low + j));
				bits.set(o + 2 * rowSize + 2 * j + k, g(low + j, high - k));
				bits.set(o + 4 * rowSize + 2 * j + k, g(high - k, high - j));
				bits.set(o + 6 * rowSize + 2 * j + k, g(high - j, low + k));
			}
		}
		o += 8 * rowSize;
	}
	return bits;
}

// The codewords that differ between `read` and `corrected` outside the erased positions.
int CorrectedBeyondErasures(const std::vector<int>& read, const std::vector<int>& corrected,
							const std::vector<int>& erasures)
{
	int n = 0;
	for (size_t i = 0; i < read.size(); ++i)
		n += read[i] != corrected[i] &&
			 std::find(erasures.begin(), erasures.end(), static_cast<int>(i)) == erasures.end();
	return n;
}

// Corrects the codewords and removes the bit stuffing of the data words. A data word of all zeros or all
// ones cannot occur in a valid symbol and gives an empty result.
BitArray CorrectLayerBits(const DetectorResult& d, const BitArray& rawBits, const BitArray* unsureBits, int reserve)
{
	int wordSize;
	const GenericGF* field;
	if (d.layerCount <= 2) {
		wordSize = 6;
		field = &GenericGF::AztecData6();
	} else if (d.layerCount <= 8) {
		wordSize = 8;
		field = &GenericGF::AztecData8();
	} else if (d.layerCount <= 22) {
		wordSize = 10;
		field = &GenericGF::AztecData10();
	} else {
		wordSize = 12;
		field = &GenericGF::AztecData12();
	}

	const int numCodewords = rawBits.size() / wordSize;
	const int numDataCodewords = d.dataBlockCount;
	if (numCodewords < numDataCodewords || numDataCodewords < 0)
		throw DecoderError(Error::Format, LINE_CODEWORD_COUNT, "Invalid number of code words");

	auto words = ToInts(rawBits, wordSize, numCodewords, rawBits.size() % wordSize);
	const int numCheckWords = numCodewords - numDataCodewords;
	const auto read = words;
	bool corrected = ReedSolomonDecode(*field, words, numCheckWords) &&
					 (reserve <= 0 || numCheckWords - 2 * CorrectedBeyondErasures(read, words, {}) >= reserve);
	if (!corrected && unsureBits && unsureBits->size() == rawBits.size()) {
		// Erase the codewords with the most modules read as a guess, keeping 3 check words in reserve: with
		// fewer, the decoder fits readings beyond repair to wrong codewords. Each codeword corrected beyond the
		// erased ones uses two more.
		const auto unsure = ToInts(*unsureBits, wordSize, numCodewords, rawBits.size() % wordSize);
		std::vector<int> erasures;
		for (int count = wordSize; count >= 1; --count)
			for (int i = 0; i < numCodewords && static_cast<int>(erasures.size()) < numCheckWords - 3; ++i)
				if (std::popcount(static_cast<unsigned>(unsure[i])) == count) erasures.push_back(i);
		if (!erasures.empty()) {
			words = read;
			corrected = ReedSolomonDecodeWithErasures(*field, words, numCheckWords, erasures) &&
						CorrectedBeyondErasures(read, words, erasures) * 2 + static_cast<int>(erasures.size()) <=
							numCheckWords - std::max(3, reserve);
		}
	}
	if (!corrected) throw DecoderError(Error::Checksum, LINE_CHECKSUM);

	const int allOnes = (1 << wordSize) - 1;
	BitArray res;
	res.reserve(numDataCodewords * wordSize);
	for (int i = 0; i < numDataCodewords; ++i) {
		const int word = words[i];
		if (word == 0 || word == allOnes) return {};
		if (word == 1) {
			res.appendBits(0, wordSize - 1);
		} else if (word == allOnes - 1) {
			res.appendBits(allOnes, wordSize - 1);
		} else {
			res.appendBits(word, wordSize);
		}
	}
	return res;
}

// Interprets the character-mode bit stream. Reading past the end throws std::out_of_range. Each FLG(0)
// appends a GS byte and its position goes to fnc1Positions: only there may a GS stand for an FNC1 in first or
// second position; a GS written as a character (MIXED mode, binary shift) is data wherever it stands.
void DecodeCharacters(const BitArray& stuffedFree, Content& content, std::vector<std::size_t>& fnc1Positions)
{
	BitArrayView bits(stuffedFree);
	int mode = UPPER;
	int shiftReturn = UPPER; // the mode to go back to after a shift, a binary run or an FLG(n)

	while (bits.size() >= (mode == DIGIT ? 4 : 5)) {
		if (mode == BINARY) {
			if (bits.size() < 7) break;
			int count = bits.readBits(5);
			if (count == 0) count = bits.readBits(11) + 31;
			content.reserve(count);
			for (int i = 0; i < count; ++i) content.push_back(static_cast<uint8_t>(bits.readBits(8)));
			mode = shiftReturn;
			continue;
		}

		const std::string_view entry = (*TABLES[mode])[bits.readBits(mode == DIGIT ? 4 : 5)];
		if (IsControlWord(entry)) {
			shiftReturn = mode;
			mode = ModeOfLetter(entry[5]);
			if (entry[6] == 'L') shiftReturn = mode;
		} else if (entry == "FLGN") {
			const int n = bits.readBits(3);
			if (n == 0) {
				fnc1Positions.push_back(content.bytes.size());
				content.push_back(29); // FNC1
			} else if (n <= 6) {
				int value = 0;
				for (int i = 0; i < n; ++i) {
					const int digit = bits.readBits(4);
					// The digit codes are those of DIGIT mode; anything else is no ECI number.
					if (digit < 2 || digit > 11) throw std::out_of_range("Aztec: invalid ECI digit");
					value = value * 10 + (digit - 2);
				}
				content.switchEncoding(static_cast<ECI>(value), true);
			}
			mode = shiftReturn;
		} else {
			content.append(entry);
			mode = shiftReturn;
		}
	}
}

// A structured-append header (ML UL at the very start, then an optional " id " and two capital letters
// for index and count) is taken out of the content into seq. Returns the number of bytes taken out.
std::size_t ParseStructuredAppend(const BitArray& stuffedFree, Content& content, SequenceInfo& seq)
{
	if (stuffedFree.size() < 21) return 0;
	BitArrayView bits(stuffedFree);
	if (bits.readBits(5) != 29 || bits.readBits(5) != 29) return 0;

	const auto& b = content.bytes;
	std::size_t i = 0;
	std::string id;
	if (!b.empty() && b[0] == ' ') {
		std::size_t end = 1;
		while (end < b.size() && b[end] != ' ') ++end;
		if (end >= b.size()) return 0;
		id.assign(b.begin() + 1, b.begin() + end);
		i = end + 1;
	}
	auto isCapital = [](uint8_t c) { return c >= 'A' && c <= 'Z'; };
	if (i + 2 > b.size() || !isCapital(b[i]) || !isCapital(b[i + 1])) return 0;

	const int index = b[i] - 'A';
	int count = b[i + 1] - 'A' + 1;
	if (count == 1 || count <= index) count = 0; // count unavailable
	content.erase(0, i + 2);
	seq.segmentIndex = index;
	seq.segmentCount = count;
	seq.groupId = std::move(id);
	return i + 2;
}

} // namespace

DecoderResult DecodeRune(const DetectorResult& detectorResult)
{
	const int value = detectorResult.runeNumber;
	std::string text(3, '0');
	if (value >= 0 && value <= 999) {
		text[0] = static_cast<char>('0' + value / 100);
		text[1] = static_cast<char>('0' + value / 10 % 10);
		text[2] = static_cast<char>('0' + value % 10);
	}
	return Content(ByteArray(text), {'z', 'C'});
}

DecoderResult Decode(const DetectorResult& detectorResult) { return Decode(detectorResult, nullptr); }

DecoderResult Decode(const DetectorResult& detectorResult, const BitMatrix* unreliable, int reserve)
{
	if (detectorResult.layerCount == 0) return DecodeRune(detectorResult);

	Content content;
	SequenceInfo seq;
	std::vector<std::size_t> fnc1Positions;
	std::size_t headerLength = 0;
	try {
		const BitArray raw = ExtractLayerBits(detectorResult, detectorResult.bits());
		BitArray unsure;
		if (unreliable) unsure = ExtractLayerBits(detectorResult, *unreliable);
		const BitArray bits = CorrectLayerBits(detectorResult, raw, unreliable ? &unsure : nullptr, reserve);
		DecodeCharacters(bits, content, fnc1Positions);

		if (content.empty()) return DecoderError(Error::Format, LINE_EMPTY, "Empty symbol content");

		headerLength = ParseStructuredAppend(bits, content, seq);
	} catch (const Error& e) {
		return e;
	} catch (const std::exception&) {
		return DecoderError(Error::Format, LINE_FORMAT);
	}

	// An FNC1 first (GS1) or after a letter or two digits (application indicator) comes only from an FLG(0)
	// at that place; it is taken out of the content and marked in the identifier.
	auto fnc1At = [&](std::size_t pos) {
		for (std::size_t p : fnc1Positions)
			if (p >= headerLength && p - headerLength == pos) return true;
		return false;
	};
	content.identifier = {'z', '0', 3};
	const auto& b = content.bytes;
	auto isDigit = [](uint8_t c) { return c >= '0' && c <= '9'; };
	// where an FNC1 in second position stands: after one capital letter or after two digits (0: nowhere)
	const std::size_t aimAt = b.size() >= 3 && b[0] >= 'A' && b[0] <= 'Z'       ? 1
							  : b.size() >= 4 && isDigit(b[0]) && isDigit(b[1]) ? 2
																				: 0;
	if (b.size() >= 2 && fnc1At(0)) {
		content.erase(0, 1);
		content.identifier.modifier = '1';
		content.identifier.aiKind = AiKind::GS1;
	} else if (aimAt && fnc1At(aimAt)) {
		content.erase(aimAt, 1);
		content.identifier.modifier = '2';
		content.identifier.aiKind = AiKind::AppIndicator;
	}
	if (seq.segmentIndex >= 0) content.identifier.modifier = static_cast<char>(content.identifier.modifier + 6);

	DecoderResult res(std::move(content));
	res.sequence = std::move(seq);
	return res;
}

} // namespace Symbra::Aztec
