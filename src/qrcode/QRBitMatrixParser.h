#pragma once

#include "ByteArray.h"
#include "qrcode/QRFormatInformation.h"
#include "qrcode/QRVersion.h"

namespace Symbra {

class BitMatrix;

namespace QRCode {

/// The version of `type` whose size is the size of `bitMatrix`, nullptr if there is none. The version
/// information bits are not read: the detector has already used them to size the grid.
const Version* ReadVersion(const BitMatrix& bitMatrix, Type type);

/// Reads and decodes the format information of a sampled symbol; the symbol type follows from the size
/// (Micro QR, rMQR, else QR Code) and, for QR Code, from the mask of the best match.
FormatInformation ReadFormatInformation(const BitMatrix& bitMatrix);

/// Reads the unmasked codewords in placement order; empty if the symbol does not hold exactly
/// version.totalCodewordCount() codewords.
ByteArray ReadCodewords(const BitMatrix& bitMatrix, const Version& version, const FormatInformation& formatInfo);

} // namespace QRCode
} // namespace Symbra
