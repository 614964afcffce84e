#pragma once

#include "CustomData.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Symbra::Pdf417 {

/// The Macro PDF417 control block of a symbol (structured append), attached to every PDF417 DecoderResult.
class DecoderResultExtra : public CustomData {
public:
	int segmentIndex = -1;         ///< position in the sequence; -1 without a macro block
	std::string fileId;            ///< each file id codeword as three decimal digits
	std::vector<int> optionalData; ///< raw codewords of the optional fields
	bool lastSegment = false;      ///< a terminator (922) was read
	int segmentCount = -1;         ///< optional field 1
	std::string sender;            ///< optional field 3
	std::string addressee;         ///< optional field 4
	std::string fileName;          ///< optional field 0
	int64_t fileSize = -1;         ///< optional field 5
	int64_t timestamp = -1;        ///< optional field 2, the number as encoded
	int checksum = -1;             ///< optional field 6
	int approxWidth = -1;          ///< estimated pixel width of the codeword columns (row indicators included)
};

} // namespace Symbra::Pdf417
