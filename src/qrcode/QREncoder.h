#pragma once

#include "BitMatrix.h"
#include "CharacterSet.h"
#include "qrcode/QRCodecMode.h"
#include "qrcode/QRErrorCorrectionLevel.h"
#include "qrcode/QRVersion.h"

#include <string>

namespace Symbra::QRCode {

/// A QR Code Model 2 symbol as produced by Encode.
struct EncodedSymbol {
	ErrorCorrectionLevel level = ErrorCorrectionLevel::NoLevel;
	CodecMode mode = CodecMode::Terminator;
	const Version* version = nullptr;
	int maskIndex = -1;
	BitMatrix modules; // the symbol without quiet zone, dark modules set
};

/// Encodes `content` in a single mode segment (numeric, alphanumeric, byte or Kanji) as a Model 2 symbol.
/// `encoding` selects the byte-mode character set (Unknown: ISO-8859-1 without ECI; Shift_JIS also allows
/// Kanji mode); `versionNumber` 0 (or an invalid number) picks the smallest version that fits; `maskPattern`
/// -1 picks the mask with the lowest penalty. Throws std::invalid_argument when the text cannot be encoded.
EncodedSymbol Encode(const std::wstring& content, ErrorCorrectionLevel ecLevel, CharacterSet encoding,
					 int versionNumber, bool useGs1Format, int maskPattern = -1);

} // namespace Symbra::QRCode
