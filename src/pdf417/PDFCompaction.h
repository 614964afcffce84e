#pragma once

#include "../Export.h"

namespace Symbra::Pdf417 {

/// How the high-level encoder turns text into data codewords: Auto mixes text, byte and numeric
/// compaction by the runs it finds; the others force one compaction for the whole text.
enum class Compaction { Auto = 0, Text = 1, Byte = 2, Numeric = 3 };

} // namespace Symbra::Pdf417
