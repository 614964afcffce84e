#pragma once

#include <string>

namespace Symbra {

class BitArray;

namespace OneD::DataBar {

/// The GS1 element string (group separators between fields of variable length) that the data bits of a
/// DataBar Expanded symbol encode; empty when the bits cannot be decoded.
std::string DecodeExpandedBits(const BitArray& bits);

} // namespace OneD::DataBar
} // namespace Symbra
