#pragma once

// A small encoder for tests: builds the module grid of an Aztec symbol (compact, full-range or rune) from a
// hand-made character-mode bit stream, with bit stuffing, Reed-Solomon check words, mode message, bullseye,
// orientation marks and reference grid, so that detector and decoder can be tested on exact bit streams.

#include "BitMatrix.h"
#include "GenericGF.h"
#include "ReedSolomonEncoder.h"
#include "TestBits.h"
#include "aztec/AZDetectorResult.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace Symbra::Aztec::Testing {

using Symbra::Testing::ParseHexSymbol;

/// The shared bit stream with Aztec's UPPER characters.
struct BitStream : Symbra::Testing::BitStream {
	BitStream& put(int value, int count)
	{
		Symbra::Testing::BitStream::put(value, count);
		return *this;
	}
	/// Appends each character of text as an UPPER (A-Z, space) code; other characters are not allowed.
	BitStream& upper(const std::string& text)
	{
		for (char c : text) put(c == ' ' ? 1 : c - 'A' + 2, 5);
		return *this;
	}
};

inline int WordSize(int layers) { return layers <= 2 ? 6 : layers <= 8 ? 8 : layers <= 22 ? 10 : 12; }

inline const GenericGF& Field(int wordSize)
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
	default:
		return GenericGF::AztecData12();
	}
}

/// Cuts bits into words of wordSize bits with bit stuffing: a word whose first wordSize - 1 bits are all equal
/// gets the opposite bit last, and the bit it replaces starts the next word. Missing bits at the end are 1.
inline std::vector<int> Stuff(const std::vector<bool>& bits, int wordSize)
{
	std::vector<int> words;
	const int n = static_cast<int>(bits.size());
	const int mask = (1 << wordSize) - 2;
	for (int i = 0; i < n; i += wordSize) {
		int word = 0;
		for (int j = 0; j < wordSize; ++j) word = (word << 1) | (i + j >= n || bits[i + j] ? 1 : 0);
		if ((word & mask) == mask) {
			words.push_back(mask);
			--i;
		} else if ((word & mask) == 0) {
			words.push_back(word | 1);
			--i;
		} else {
			words.push_back(word);
		}
	}
	return words;
}

inline std::vector<int> WithCheckWords(std::vector<int> words, int checkWords, int wordSize)
{
	words.resize(words.size() + checkWords, 0);
	ReedSolomonEncoder(Field(wordSize)).encode(words, checkWords);
	return words;
}

struct Symbol {
	BitMatrix grid;
	bool compact = true;
	int layers = 0;
	int dataWords = 0;
	std::vector<int> codewords; ///< all codewords of the data layers, data first

	/// The detector result the decoder expects for this symbol (rune: layers 0).
	DetectorResult detectorResult(int runeNumber = -1) const
	{
		return DetectorResult(Symbra::DetectorResult(grid.copy(), {}), compact, dataWords, layers, false, false,
							  runeNumber);
	}
};

/// Places the bullseye, the orientation marks and (full-range) the reference grid.
inline void DrawFinder(BitMatrix& m, bool compact, int layers)
{
	const int size = m.width();
	const int c = size / 2;
	const int r = compact ? 5 : 7;
	if (!compact) {
		const int base = 14 + 4 * layers;
		for (int i = 0, j = 0; i < base / 2 - 1; i += 15, j += 16)
			for (int k = c & 1; k < size; k += 2) {
				m.set(c - j, k);
				m.set(c + j, k);
				m.set(k, c - j);
				m.set(k, c + j);
			}
	}
	for (int y = c - r + 1; y < c + r; ++y)
		for (int x = c - r + 1; x < c + r; ++x) {
			const int d = std::max(std::abs(x - c), std::abs(y - c));
			m.set(x, y, d % 2 == 0);
		}
	for (auto [x, y] : {std::pair{c - r, c - r},
						{c - r + 1, c - r},
						{c - r, c - r + 1},
						{c + r, c - r},
						{c + r, c - r + 1},
						{c + r, c + r - 1}})
		m.set(x, y);
}

/// Writes the 28 (compact) or 40 (full) mode message bits, most significant first, clockwise from the top
/// left of the mode message ring.
inline void DrawModeMessage(BitMatrix& m, bool compact, const std::vector<int>& words)
{
	std::vector<bool> bits;
	for (int w : words)
		for (int i = 3; i >= 0; --i) bits.push_back((w >> i) & 1);
	const int c = m.width() / 2;
	if (compact) {
		for (int i = 0; i < 7; ++i) {
			const int p = c - 3 + i;
			m.set(p, c - 5, bits[i]);
			m.set(c + 5, p, bits[i + 7]);
			m.set(p, c + 5, bits[20 - i]);
			m.set(c - 5, p, bits[27 - i]);
		}
	} else {
		for (int i = 0; i < 10; ++i) {
			const int p = c - 5 + i + i / 5;
			m.set(p, c - 7, bits[i]);
			m.set(c + 7, p, bits[i + 10]);
			m.set(p, c + 7, bits[29 - i]);
			m.set(c - 7, p, bits[39 - i]);
		}
	}
}

/// A symbol of `layers` layers with the given codewords (data words first, then check words; as many as the
/// layers hold) of which the first dataWords are data.
inline Symbol Place(std::vector<int> codewords, int dataWords, bool compact, int layers, bool readerInit = false)
{
	Symbol s;
	s.compact = compact;
	s.layers = layers;
	s.dataWords = dataWords;
	s.codewords = std::move(codewords);
	const int w = WordSize(layers);
	const int totalBits = layers * ((compact ? 88 : 112) + 16 * layers);

	std::vector<bool> bits(totalBits % w, false);
	for (int cw : s.codewords)
		for (int i = w - 1; i >= 0; --i) bits.push_back((cw >> i) & 1);
	bits.resize(totalBits, false);

	const int base = (compact ? 11 : 14) + 4 * layers;
	const int size = compact ? base : base + 1 + 2 * ((base / 2 - 1) / 15);
	std::vector<int> map(base);
	const int c = size / 2;
	for (int i = 0; i < base / 2; ++i) {
		const int off = compact ? i : i + i / 15;
		map[base / 2 - 1 - i] = c - off - 1;
		map[base / 2 + i] = c + off + 1;
	}
	if (compact)
		for (int i = 0; i < base; ++i) map[i] = i;

	s.grid = BitMatrix(size);
	for (int i = 0, o = 0; i < layers; ++i) {
		const int rowSize = 4 * (layers - i) + (compact ? 9 : 12);
		for (int j = 0; j < rowSize; ++j)
			for (int k = 0; k < 2; ++k) {
				s.grid.set(map[2 * i + k], map[2 * i + j], bits[o + 2 * j + k]);
				s.grid.set(map[2 * i + j], map[base - 1 - 2 * i - k], bits[o + 2 * rowSize + 2 * j + k]);
				s.grid.set(map[base - 1 - 2 * i - k], map[base - 1 - 2 * i - j], bits[o + 4 * rowSize + 2 * j + k]);
				s.grid.set(map[base - 1 - 2 * i - j], map[2 * i + k], bits[o + 6 * rowSize + 2 * j + k]);
			}
		o += 8 * rowSize;
	}

	const int dw = dataWords - 1;
	std::vector<int> mode;
	if (compact) {
		const int v = ((layers - 1) << 6) | dw | (readerInit ? 0x20 : 0);
		mode = WithCheckWords({v >> 4, v & 15}, 5, 4);
	} else {
		const int v = ((layers - 1) << 11) | dw | (readerInit ? 0x400 : 0);
		mode = WithCheckWords({v >> 12, (v >> 8) & 15, (v >> 4) & 15, v & 15}, 6, 4);
	}
	DrawModeMessage(s.grid, compact, mode);
	DrawFinder(s.grid, compact, layers);
	return s;
}

/// The number of codewords that `layers` layers hold.
inline int CodewordCount(bool compact, int layers)
{
	return layers * ((compact ? 88 : 112) + 16 * layers) / WordSize(layers);
}

/// A symbol holding the given data words, with all remaining codewords used for error correction.
inline Symbol MakeSymbolFromWords(const std::vector<int>& words, bool compact, int layers, bool readerInit = false)
{
	const int n = CodewordCount(compact, layers);
	const int dataWords = static_cast<int>(words.size());
	return Place(WithCheckWords(words, n - dataWords, WordSize(layers)), dataWords, compact, layers, readerInit);
}

/// A symbol of `layers` layers holding `data` (the character-mode bit stream).
inline Symbol MakeSymbol(const BitStream& data, bool compact, int layers, bool readerInit = false)
{
	return MakeSymbolFromWords(Stuff(data.bits, WordSize(layers)), compact, layers, readerInit);
}

/// An 11 x 11 rune of the given value.
inline Symbol MakeRune(int value)
{
	Symbol s;
	s.grid = BitMatrix(11);
	auto mode = WithCheckWords({(value >> 4) & 15, value & 15}, 5, 4);
	for (int& m : mode) m ^= 0b1010;
	DrawModeMessage(s.grid, true, mode);
	DrawFinder(s.grid, true, 0);
	return s;
}

/// The symbol scaled to `module` pixels per module with a quiet zone of `quiet` modules.
inline BitMatrix Render(const BitMatrix& grid, int module, int quiet)
{
	const int size = (grid.width() + 2 * quiet) * module;
	BitMatrix res(size, (grid.height() + 2 * quiet) * module);
	for (int y = 0; y < grid.height(); ++y)
		for (int x = 0; x < grid.width(); ++x)
			if (grid.get(x, y)) res.setRegion((x + quiet) * module, (y + quiet) * module, module, module);
	return res;
}

} // namespace Symbra::Aztec::Testing
