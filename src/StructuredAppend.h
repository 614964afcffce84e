#pragma once

#include "Export.h"

#include <string>

namespace Symbra {

/// Position of a symbol in a structured-append sequence.
struct SequenceInfo {
	int segmentIndex = -1; ///< 0-based position in the sequence; -1: not part of a sequence
	int segmentCount = -1; ///< number of symbols in the sequence; -1: unknown
	std::string groupId;   ///< identifier shared by the symbols of one sequence
};

} // namespace Symbra
