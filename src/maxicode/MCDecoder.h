#pragma once

#include "ByteArray.h"
#include "DecoderResult.h"
#include "Export.h"

#include <cstdint>
#include <span>

namespace Symbra {

class BitMatrix;
class Content;
struct SequenceInfo;

namespace MaxiCode {

/// Decodes the sampled 30 x 33 module grid of a MaxiCode symbol (black = dark module, odd rows offset by half
/// a module to the right). Every failure is reported as the Error of the result; nothing is thrown.
SB_EXPORT DecoderResult Decode(const BitMatrix& bits);

/// The same where `moduleDoubt` gives for each module (row by row, 30 x 33; empty: none known) how doubtful its
/// reading is, 0 (sure) ... 255: a Reed-Solomon block that does not correct as read is tried again with its most
/// doubtful codewords (by the sum of their bits' doubts) erased, keeping three check codewords of the block in
/// reserve (see ApplyErrorCorrection).
SB_EXPORT DecoderResult Decode(const BitMatrix& bits, std::span<const uint8_t> moduleDoubt);

/// The same with the modules set in `doubtfulModules` (30 x 33, or none) fully doubtful.
SB_EXPORT DecoderResult Decode(const BitMatrix& bits, const BitMatrix* doubtfulModules);

/// Which codewords of a range form a Reed-Solomon block: all of them, or those at an even or odd offset.
enum class ECBlock { All, Even, Odd };

/// Corrects the block of `dataCount` data and `ecCount` check codewords from `start` (with Even / Odd only
/// every second one, so half of each) and writes the corrected data codewords back. Returns false when the
/// block cannot be corrected or does not lie within `codewords`.
bool ApplyErrorCorrection(ByteArray& codewords, int start, int dataCount, int ecCount, ECBlock which);

/// The same where `doubtful` gives, for every codeword of `codewords`, how doubtful its reading is (0: sure;
/// empty: none known): a block that does not correct is tried again with its most doubtful codewords erased,
/// accepted only when three check codewords stay in reserve, an error outside the erasures counting as two
/// (2 errors + erasures <= check codewords - 3).
bool ApplyErrorCorrection(ByteArray& codewords, int start, int dataCount, int ecCount, ECBlock which,
						  std::span<const int> doubtful);

/// Decodes `count` message codewords from `start` of `data` (code sets A ... E) into `content`; a leading PAD
/// introduces the structured-append position, recorded in `sequence`. Throws a format Error for a numeric
/// shift value beyond nine digits and std::out_of_range when a function character runs past the data.
void DecodeCharacters(const ByteArray& data, int start, int count, Content& content, SequenceInfo& sequence);

/// The number formed by the data bits at the given 1-based positions, the first position most significant.
/// Positions beyond the data throw std::out_of_range.
unsigned ReadBitField(const ByteArray& data, std::span<const uint8_t> positions);

} // namespace MaxiCode
} // namespace Symbra
