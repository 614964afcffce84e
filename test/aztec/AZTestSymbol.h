#pragma once

// A small encoder for tests: builds the module grid of an Aztec symbol (compact, full-range or rune) from a
// hand-made character-mode bit stream, with bit stuffing, Reed-Solomon check words, mode message, bullseye,
// orientation marks and reference grid, so that detector and decoder can be tested on exact bit streams.

#include "BitMatrix.h"
#include "GenericGF.h"
#include "ReedSolomonEncoder.h"
#include "TestBits.h"
#include "aztec/AZDetectorResult.h"
#include "aztec/AZEncoder.h"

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

/// Cuts bits into stuffed words of wordSize bits (the product's bit stuffing).
inline std::vector<int> Stuff(const std::vector<bool>& bits, int wordSize)
{
	BitArray in;
	for (bool b : bits) in.appendBit(b);
	const BitArray out = StuffBits(in, wordSize);
	return ToInts(out, wordSize, out.size() / wordSize);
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

/// Places the bullseye, the orientation marks and (full-range) the reference grid, as the encoder draws them.
inline void DrawFinder(BitMatrix& m, bool compact, [[maybe_unused]] int layers)
{
	if (!compact) DrawReferenceGrid(m);
	DrawBullsEye(m, m.width() / 2, compact ? 5 : 7);
}

/// Writes the 28 (compact) or 40 (full) mode message bits (4-bit words) as the encoder does.
inline void DrawModeMessage(BitMatrix& m, bool compact, const std::vector<int>& words)
{
	BitArray bits;
	for (int w : words) bits.appendBits(w, 4);
	Aztec::DrawModeMessage(m, compact, m.width(), bits);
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
