#pragma once

#include "BitArray.h"
#include "BitMatrix.h"

#include <string>

namespace Symbra::Aztec {

/// An Aztec symbol as drawn by Encoder::Encode.
struct EncodedAztec {
	bool compactForm = false;
	int symbolSize = 0;    ///< modules per side
	int layerCount = 0;    ///< data layers, 0 for a rune
	int dataWordCount = 0; ///< data codewords (the rest of the layers are check words)
	BitMatrix modules;     ///< dark modules set, no quiet zone
};

class Encoder {
public:
	static constexpr int DEFAULT_EC_PERCENT = 33;
	static constexpr int RUNE_LAYERS = 255;

	/// Encodes data (bytes) with at least eccPercent percent of the data bits (plus 11 bits) as error
	/// correction. layers: 0 chooses the smallest symbol, 1..32 a full-range and -1..-4 a compact symbol of
	/// that many layers, 255 a rune holding the single byte of data (no ECI, no GS1). gs1 starts the data with
	/// FLG(0); an eci of 0..999999 starts it with that ECI designator (-1: none).
	/// Throws std::invalid_argument when the data is empty or does not fit, or for impossible settings.
	static EncodedAztec Encode(const std::string& data, int eccPercent, int layers, int eci = -1, bool gs1 = false);
};

/// Number of bits the data layers of a symbol hold.
int TotalBitsInLayers(int layers, bool compact);

/// Codeword size in bits for a symbol of the given layers (0: the 4-bit words of the mode message).
int CodewordBits(int layers);

/// Cuts bits into codewords of wordSize bits with bit stuffing: a word whose first wordSize - 1 bits are all
/// equal gets the opposite bit last and the bit it replaces starts the next word; missing bits at the end are 1.
BitArray StuffBits(const BitArray& bits, int wordSize);

/// The data words of stuffedBits followed by Reed-Solomon check words filling totalBits, preceded by
/// totalBits mod wordSize zero bits. Throws std::invalid_argument for a word size without a field.
BitArray GenerateCheckWords(const BitArray& stuffedBits, int totalBits, int wordSize);

/// The 28 (compact) or 40 (full-range) bits of the mode message with its check words.
BitArray GenerateModeMessage(bool compact, int layers, int dataWords);

/// Writes the mode message around the bullseye of a symbol of the given size.
void DrawModeMessage(BitMatrix& matrix, bool compact, int matrixSize, const BitArray& modeMessage);

/// Sets the dark rings of the bullseye (radius 5 or 7) and the orientation marks around centre (c, c).
void DrawBullsEye(BitMatrix& matrix, int center, int radius);

/// Sets the reference grid of a full-range symbol: every other module of the rows and columns 0, 16, 32, ...
/// modules away from the centre.
void DrawReferenceGrid(BitMatrix& matrix);

} // namespace Symbra::Aztec
