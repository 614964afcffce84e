/*
 * Turns a text, or a single byte for a rune, into the module matrix of an Aztec symbol. Encode
 * gets the high-level bits, picks a layer count and codeword size that fit them, stuffs the bits
 * into codewords and appends Reed-Solomon check words. The layer and codeword counts go into a
 * separately protected mode message. Drawing then works on one matrix: data layers, mode message,
 * bullseye and, for full-range symbols, the reference grid. The draw functions only set modules
 * and clear none, so each must keep to its own area or agree with the others.
 */
#include "aztec/AZEncoder.h"

#include "GenericGF.h"
#include "ReedSolomonEncoder.h"
#include "aztec/AZHighLevelEncoder.h"

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace Symbra::Aztec {

namespace {

constexpr int MAX_LAYERS_COMPACT = 4;
constexpr int MAX_LAYERS_FULL = 32;

// Codeword size by layer count; index 0 is the mode message.
constexpr int CODEWORD_BITS[MAX_LAYERS_FULL + 1] = {4,  6,  6,  8,  8,  8,  8,  8,  8,  10, 10, 10, 10, 10, 10, 10, 10,
													10, 10, 10, 10, 10, 10, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12};

// The field must match the codeword size, since each word is one field element. Size 4 serves mode
// messages and runes, the others serve data.
const GenericGF& FieldForWordSize(int wordSize)
{
	switch (wordSize) {
	case 4:
		return GenericGF::AztecParam();
	case 6:
		return GenericGF::AztecData6();
	case 8:
		return GenericGF::AztecData8();
	case 10:
		return GenericGF::AztecData10();
	case 12:
		return GenericGF::AztecData12();
	default:
		throw std::invalid_argument("Unsupported word size " + std::to_string(wordSize));
	}
}

// Module coordinates of the data area without reference lines: compact symbols have none; full-range ones skip
// a line every 16 modules counted from the centre.
std::vector<int> CoordinateMap(bool compact, int baseSize, int matrixSize)
{
	// Index 0 is the outermost data line. Filling runs from the centre outwards in both
	// directions, and i / 15 adds one skipped line after every 15 data lines: i = 14 lands 15
	// modules from the centre, i = 15 lands 17 away, leaving 16 for the grid.
	std::vector<int> map(baseSize);
	if (compact) {
		for (int i = 0; i < baseSize; ++i) map[i] = i;
		return map;
	}
	const int center = matrixSize / 2;
	const int half = baseSize / 2;
	for (int i = 0; i < half; ++i) {
		const int off = i + i / 15;
		map[half - 1 - i] = center - off - 1;
		map[half + i] = center + off + 1;
	}
	return map;
}

void DrawData(BitMatrix& matrix, const BitArray& bits, bool compact, int layers, const std::vector<int>& map)
{
	const int base = static_cast<int>(map.size());
	// Layers are drawn from the outside in, each two modules thick. Each of the four sides stops
	// two modules short of the layer's full width, where the next side begins, so no module is
	// written twice. A layer takes 8 * rowSize bits: 104 for a one-layer compact symbol, the same
	// as TotalBitsInLayers gives.
	for (int i = 0, o = 0; i < layers; ++i) {
		const int rowSize = 4 * (layers - i) + (compact ? 9 : 12);
		const int low = 2 * i, high = base - 1 - low;
		for (int j = 0; j < rowSize; ++j)
			for (int k = 0; k < 2; ++k) {
				if (bits.get(o + 2 * j + k)) matrix.set(map[low + k], map[low + j]);
				if (bits.get(o + 2 * rowSize + 2 * j + k)) matrix.set(map[low + j], map[high - k]);
				if (bits.get(o + 4 * rowSize + 2 * j + k)) matrix.set(map[high - k], map[high - j]);
				if (bits.get(o + 6 * rowSize + 2 * j + k)) matrix.set(map[high - j], map[low + k]);
			}
		o += 8 * rowSize;
	}
}

EncodedAztec EncodeRune(uint8_t value)
{
	BitArray message;
	message.appendBits(value, 8);
	message = GenerateCheckWords(message, 28, 4);
	BitArray pattern;
	// The 1010 pattern over every 4-bit word sets a rune apart from a compact mode message: the
	// detector gets valid check words only after removing it.
	for (int i = 0; i < 14; ++i) pattern.appendBits(0b10, 2);
	message.bitwiseXOR(pattern);

	EncodedAztec res;
	res.compactForm = true;
	res.symbolSize = 11;
	res.modules = BitMatrix(11);
	DrawModeMessage(res.modules, true, 11, message);
	DrawBullsEye(res.modules, 5, 5);
	return res;
}

} // namespace

int TotalBitsInLayers(int layers, bool compact) { return ((compact ? 88 : 112) + 16 * layers) * layers; }

// Indexes the table directly, so layers must lie in 0 to 32.
int CodewordBits(int layers) { return CODEWORD_BITS[layers]; }

// Splits the bits into words that are neither all zeros nor all ones. The result is a whole number
// of words, the last one filled up with ones.
BitArray StuffBits(const BitArray& bits, int wordSize)
{
	BitArray out;
	const int n = bits.size();
	out.reserve(n + n / (wordSize - 1) + wordSize);
	const int mask = (1 << wordSize) - 2;
	for (int i = 0; i < n; i += wordSize) {
		int word = 0;
		for (int j = 0; j < wordSize; ++j) word = (word << 1) | (i + j >= n || bits.get(i + j) ? 1 : 0);
		// When all bits but the last are equal, the last is replaced by its opposite and the real
		// one is read again as the start of the next word. With 6-bit words, 000000 becomes 000001
		// and then 011111, the second word being the leftover 0 and five filler ones.
		if ((word & mask) == mask) {
			out.appendBits(mask, wordSize);
			--i;
		} else if ((word & mask) == 0) {
			out.appendBits(word | 1, wordSize);
			--i;
		} else {
			out.appendBits(word, wordSize);
		}
	}
	return out;
}

// stuffedBits must be whole words, fewer than totalBits can hold; the remaining words become check
// words.
BitArray GenerateCheckWords(const BitArray& stuffedBits, int totalBits, int wordSize)
{
	const GenericGF& field = FieldForWordSize(wordSize);
	const int dataWords = stuffedBits.size() / wordSize;
	const int totalWords = totalBits / wordSize;
	std::vector<int> words = ToInts(stuffedBits, wordSize, dataWords);
	words.resize(totalWords, 0);
	ReedSolomonEncoder(field).encode(words, totalWords - dataWords);

	BitArray res;
	res.reserve(totalBits);
	// Bits that don't make up a whole word go in front as zeros: 104 bits in 6-bit words give 17
	// words after 2 zeros.
	res.appendBits(0, totalBits % wordSize);
	for (int w : words) res.appendBits(w, wordSize);
	return res;
}

// Both counts are stored less one, so compact symbols reach 4 layers and 64 words, full-range ones
// 32 layers and 2048 words. Two layers with 20 words in compact form give 01 010011.
BitArray GenerateModeMessage(bool compact, int layers, int dataWords)
{
	BitArray message;
	if (compact) {
		message.appendBits(layers - 1, 2);
		message.appendBits(dataWords - 1, 6);
		return GenerateCheckWords(message, 28, 4);
	}
	message.appendBits(layers - 1, 5);
	message.appendBits(dataWords - 1, 11);
	return GenerateCheckWords(message, 40, 4);
}

void DrawModeMessage(BitMatrix& matrix, bool compact, int matrixSize, const BitArray& modeMessage)
{
	const int c = matrixSize / 2;
	if (compact) {
		// The message runs clockwise from the top side, 7 bits a side, so the bottom and left
		// sides take their bits in reverse.
		for (int i = 0; i < 7; ++i) {
			const int p = c - 3 + i;
			if (modeMessage.get(i)) matrix.set(p, c - 5);
			if (modeMessage.get(i + 7)) matrix.set(c + 5, p);
			if (modeMessage.get(20 - i)) matrix.set(p, c + 5);
			if (modeMessage.get(27 - i)) matrix.set(c - 5, p);
		}
	} else {
		for (int i = 0; i < 10; ++i) {
			// i / 5 steps over the centre line, which belongs to the reference grid: offsets go
			// from -1 straight to +1.
			const int p = c - 5 + i + i / 5;
			if (modeMessage.get(i)) matrix.set(p, c - 7);
			if (modeMessage.get(i + 10)) matrix.set(c + 7, p);
			if (modeMessage.get(29 - i)) matrix.set(p, c + 7);
			if (modeMessage.get(39 - i)) matrix.set(c - 7, p);
		}
	}
}

void DrawBullsEye(BitMatrix& matrix, int center, int radius)
{
	for (int i = 0; i < radius; i += 2)
		for (int j = center - i; j <= center + i; ++j) {
			matrix.set(j, center - i);
			matrix.set(j, center + i);
			matrix.set(center - i, j);
			matrix.set(center + i, j);
		}
	// Orientation marks: three modules at the first corner, two at the next clockwise, one at the
	// third and none at the last. The detector tells rotation and mirroring from these.
	matrix.set(center - radius, center - radius);
	matrix.set(center - radius + 1, center - radius);
	matrix.set(center - radius, center - radius + 1);
	matrix.set(center + radius, center - radius);
	matrix.set(center + radius, center - radius + 1);
	matrix.set(center + radius, center + radius - 1);
}

void DrawReferenceGrid(BitMatrix& matrix)
{
	// Lines every 16 modules from the centre out to the border. The data layout skips exactly these rows and
	// columns; stopping earlier (at the last line the first 15-module step reaches) would leave the outermost
	// line of 12- and 27-layer symbols blank.
	const int size = matrix.width();
	const int c = size / 2;
	for (int j = 0; j <= c; j += 16)
		for (int k = c & 1; k < size; k += 2) {
			matrix.set(c - j, k);
			matrix.set(c + j, k);
			matrix.set(k, c - j);
			matrix.set(k, c + j);
		}
}

EncodedAztec Encoder::Encode(const std::string& data, int eccPercent, int layers, int eci, bool gs1)
{
	if (data.empty()) throw std::invalid_argument("Found empty contents");
	// A negative share would leave fewer check bits than the fixed minimum (or none at all).
	if (eccPercent < 0 || eccPercent > 100)
		throw std::invalid_argument("Illegal value for error correction percentage: " + std::to_string(eccPercent));
	if (layers == RUNE_LAYERS) {
		// A rune holds one 8-bit value and nothing else: an ECI or FLG(0) would be silently dropped, so the
		// byte would read back without its character set or GS1 meaning, and a longer text would be cut.
		if (eci >= 0) throw std::invalid_argument("A rune holds no ECI: use the character set ISO-8859-1");
		if (gs1) throw std::invalid_argument("A rune holds no GS1 data");
		if (data.size() != 1) throw std::invalid_argument("A rune holds exactly one byte");
		return EncodeRune(static_cast<uint8_t>(data[0]));
	}

	const BitArray bits = HighLevelEncoder::Encode(data, eci, gs1);
	// The requested share plus 11 fixed bits: 100 data bits at 23 percent ask for 34.
	const int eccBits = bits.size() * eccPercent / 100 + 11;
	const int totalSizeBits = bits.size() + eccBits;

	bool compact = false;
	int layerCount = 0;
	int totalBits = 0;
	int wordSize = 0;
	BitArray stuffed;
	if (layers != 0) {
		if (layers < -MAX_LAYERS_COMPACT || layers > MAX_LAYERS_FULL)
			throw std::invalid_argument("Illegal value for layers: " + std::to_string(layers));
		// Negative values ask for a compact symbol, so -3 means three compact layers.
		compact = layers < 0;
		layerCount = compact ? -layers : layers;
		totalBits = TotalBitsInLayers(layerCount, compact);
		wordSize = CODEWORD_BITS[layerCount];
		stuffed = StuffBits(bits, wordSize);
		const int usableBits = totalBits - totalBits % wordSize;
		if (stuffed.size() + eccBits > usableBits || (compact && stuffed.size() > wordSize * 64))
			throw std::invalid_argument("Data to large for user specified layer");
	} else {
		int i = 0;
		for (; i <= MAX_LAYERS_FULL; ++i) {
			// Tries compact 1 to 4, then full-range 4 to 32. Full-range 1 to 3 are left to
			// explicit requests: they are as wide as compact 2 to 4 but hold fewer bits, such as
			// 128 against 240 at 19 modules.
			compact = i < MAX_LAYERS_COMPACT;
			layerCount = compact ? i + 1 : i;
			totalBits = TotalBitsInLayers(layerCount, compact);
			// Stuffing can only lengthen the data, so a layer too small for the plain bits is
			// skipped before that work.
			if (totalSizeBits > totalBits) continue;
			// The stuffed bits depend only on the word size and are reused until it changes.
			if (wordSize != CODEWORD_BITS[layerCount]) {
				wordSize = CODEWORD_BITS[layerCount];
				stuffed = StuffBits(bits, wordSize);
			}
			const int usableBits = totalBits - totalBits % wordSize;
			if (compact && stuffed.size() > wordSize * 64) continue; // the mode message counts 64 words at most
			if (stuffed.size() + eccBits <= usableBits) break;
		}
		if (i > MAX_LAYERS_FULL) throw std::invalid_argument("Data too large for an Aztec code");
	}

	const BitArray messageBits = GenerateCheckWords(stuffed, totalBits, wordSize);
	const int dataWords = stuffed.size() / wordSize;
	const BitArray modeMessage = GenerateModeMessage(compact, layerCount, dataWords);

	const int baseSize = (compact ? 11 : 14) + 4 * layerCount;
	// Adds the centre line and a pair of lines for every further 15 data modules on each side: 12
	// layers give 62 + 1 + 4 = 67. The detector computes the same size from the layer count.
	const int size = compact ? baseSize : baseSize + 1 + 2 * ((baseSize / 2 - 1) / 15);
	EncodedAztec res;
	res.compactForm = compact;
	res.symbolSize = size;
	res.layerCount = layerCount;
	res.dataWordCount = dataWords;
	res.modules = BitMatrix(size);
	DrawData(res.modules, messageBits, compact, layerCount, CoordinateMap(compact, baseSize, size));
	DrawModeMessage(res.modules, compact, size, modeMessage);
	DrawBullsEye(res.modules, size / 2, compact ? 5 : 7);
	if (!compact) DrawReferenceGrid(res.modules);
	return res;
}

} // namespace Symbra::Aztec
