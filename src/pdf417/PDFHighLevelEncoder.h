#pragma once

#include "CharacterSet.h"
#include "pdf417/PDFCompaction.h"

#include <cstddef>
#include <string>
#include <vector>

namespace Symbra::Pdf417 {

class HighLevelEncoder {
public:
	/// Longer texts are refused at once ("Encoded message contains to many code words, message too big").
	static constexpr size_t MAX_MESSAGE_LENGTH = 1000000;

	/// The data codewords of `msg` (without the length descriptor): an ECI designator first when
	/// `encoding` is not ISO-8859-1, then text, byte and numeric compaction as `compaction` asks.
	/// Throws std::invalid_argument when the text cannot be encoded.
	static std::vector<int> EncodeHighLevel(const std::wstring& msg, Compaction compaction, CharacterSet encoding);
};

} // namespace Symbra::Pdf417
