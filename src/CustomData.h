#pragma once

namespace Symbra {

/// Base of decoder-specific data attached to a DecoderResult (e.g. the PDF417 macro fields).
class CustomData {
public:
	virtual ~CustomData() = default;
};

} // namespace Symbra
