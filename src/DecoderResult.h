#pragma once

#include "Content.h"
#include "CustomData.h"
#include "Error.h"
#include "StructuredAppend.h"

#include <memory>
#include <string>
#include <utility>

namespace Symbra {

/// What a decoder produced from a sampled symbol.
class DecoderResult {
public:
	Content content;
	std::string ecLevelName;           ///< error-correction level as the symbology names it
	int lineCount = 0;                 ///< scan lines that produced it (linear codes)
	int symbolVersion = 0;             ///< 0 = none
	SequenceInfo sequence;             ///< structured-append position
	bool mirrored = false;             ///< read mirrored
	bool readerProgramming = false;    ///< carries the reader-initialisation marker
	Error error;                       ///< why decoding failed, if it did
	std::shared_ptr<CustomData> extra; ///< decoder-specific data

	DecoderResult() = default;
	DecoderResult(Error error)
		: error(std::move(error))
	{
	}
	DecoderResult(Content&& content)
		: content(std::move(content))
	{
	}

	DecoderResult(const DecoderResult&) = delete;
	DecoderResult& operator=(const DecoderResult&) = delete;
	DecoderResult(DecoderResult&&) noexcept = default;
	DecoderResult& operator=(DecoderResult&&) noexcept = default;

	/// Content and no error.
	bool isValid() const { return !content.empty() && error.kind() == Error::None; }
};

} // namespace Symbra
