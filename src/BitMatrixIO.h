#pragma once

#include "BitMatrix.h"
#include "Export.h"

#include <string>
#include <string_view>

namespace Symbra {

/// Plain text: one character per module, a line feed after each row. With printAsCString each row is
/// wrapped in double quotes and ends in the two characters backslash and n before its line feed.
SB_EXPORT std::string ToString(const BitMatrix& matrix, char one = 'X', char zero = ' ', bool addSpace = true,
							   bool printAsCString = false);

/// Compact UTF-8 text: two rows per line drawn with half-block characters.
SB_EXPORT std::string ToString(const BitMatrix& matrix, bool inverted);

/// An SVG document with one unit square per set module.
SB_EXPORT std::string ToSVG(const BitMatrix& matrix);

/// Reads the plain text form back: equal-length lines, each ending in a line feed; a module is set where
/// its character equals one.
SB_EXPORT BitMatrix ParseBitMatrix(std::string_view str, char one = 'X', bool expectSpace = true);

/// Writes a binary 8-bit greymap (black modules 0, white 255) with quietZone white modules on each side.
/// A file that cannot be opened is silently not written.
SB_EXPORT void SaveAsPBM(const BitMatrix& matrix, const std::string& filename, int quietZone = 0);

} // namespace Symbra
