#pragma once

#include "ByteArray.h"
#include "DecoderResult.h"
#include "Export.h"
#include "qrcode/QRErrorCorrectionLevel.h"

namespace Symbra {

class BitMatrix;
class BitSource;

namespace QRCode {

class Version;

/// Decodes a sampled module grid of a QR Code (Model 1 or 2), Micro QR Code or rMQR Code symbol. Every
/// failure is reported as the Error of the result; nothing is thrown.
SB_EXPORT DecoderResult Decode(const BitMatrix& bits);

/// As Decode(bits), where the set modules of `unreliable` (of the same size) may be wrong (washed out by a
/// bright spot): a block that does not decode as read is corrected with the codewords holding them as erasures.
DecoderResult Decode(const BitMatrix& bits, const BitMatrix& unreliable);

/// As Decode(bits) (with `unreliable` as in Decode(bits, unreliable) where not null), for a caller that drops
/// symbols with errors: gives up at the first block that does not correct, with the checksum error and without
/// the rest of the content.
DecoderResult DecodeCorrected(const BitMatrix& bits, const BitMatrix* unreliable = nullptr);

/// Parses the data codewords (after error correction) of a symbol of `version` into its content. Fills
/// content, ecLevelName, symbolVersion, sequence and error of the result.
DecoderResult DecodeBitStream(ByteArray&& bytes, const Version& version, ErrorCorrectionLevel ecLevel);

/// True when the stream has no more bits or the next terminator's worth of bits (or what is left of
/// them) are all zero.
bool IsEndOfStream(const BitSource& bits, const Version& version);

} // namespace QRCode
} // namespace Symbra
