#pragma once

#include "Reader.h"

namespace Symbra::MaxiCode {

/// Reader of MaxiCode symbols in an image that holds one upright symbol and nothing else.
class Reader : public Symbra::Reader {
public:
	using Symbra::Reader::decode;
	using Symbra::Reader::Reader;

	Result decode(const BinaryBitmap& image) const override;
};

} // namespace Symbra::MaxiCode
