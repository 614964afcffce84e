#pragma once

#include "Reader.h"

namespace Symbra::MaxiCode {

/// Reader of MaxiCode symbols in an image that holds one upright symbol and nothing else.
class Reader : public Symbra::Reader {
public:
	using Symbra::Reader::Reader;
	using Symbra::Reader::decode;

	Result decode(const BinaryBitmap& image) const override;
};

} // namespace Symbra::MaxiCode
