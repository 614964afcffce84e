#pragma once

#include "BarcodeFormat.h"
#include "CharacterSet.h"

#include <cstdint>
#include <utility>

namespace Symbra {

/// The binarizer used to turn the luminance image into black and white.
enum class Binarizer : unsigned char {
	Hybrid = 0,       ///< local averages over blocks (HybridBinarizer)
	Histogram = 1,    ///< one threshold per row or image from the histogram (GlobalHistogramBinarizer)
	Threshold127 = 2, ///< fixed threshold 127 on the green channel (ThresholdBinarizer)
	ZeroIsBlack = 3,  ///< only 0 is black (ThresholdBinarizer)
};

/// How Result::text() renders the decoded bytes.
enum class TextMode : unsigned char {
	Decoded = 0,         ///< the bytes transcoded to UTF-8, no interpretation
	WithEci = 1,         ///< like Decoded, with ECI marks and the symbology identifier
	HumanReadable = 2,   ///< GS1 and ISO 15434 data interpreted, control characters escaped for binary content
	HexBytes = 3,        ///< the raw bytes as hexadecimal
	EscapedControls = 4, ///< like Decoded, with control characters escaped
};

/// Handling of the add-on symbols of EAN/UPC.
enum class AddOnPolicy : unsigned char {
	Skip = 0,      ///< add-ons are not read
	Optional = 1,  ///< an add-on is read when present
	Mandatory = 2, ///< symbols without add-on are rejected
};

// The fields of the reader options, shared by ReaderOptions and DecodeHints:
// X(type, name, SetterName, largest value of a whole-number field (0 for the others))
#define SB_READER_OPTIONS_FIELDS(X)                                                                                    \
	X(bool, searchHard, SearchHard, 0)                                                                                 \
	X(bool, scanRotated, ScanRotated, 0)                                                                               \
	X(bool, scanInverted, ScanInverted, 0)                                                                             \
	X(bool, useDownscale, UseDownscale, 0)                                                                             \
	X(bool, pureSymbol, PureSymbol, 0)                                                                                 \
	X(bool, code39FullAscii, Code39FullAscii, 0)                                                                       \
	X(bool, checkCode39Digit, CheckCode39Digit, 0)                                                                     \
	X(bool, checkItfDigit, CheckItfDigit, 0)                                                                           \
	X(bool, keepCodabarStartStop, KeepCodabarStartStop, 0)                                                             \
	X(bool, keepInvalid, KeepInvalid, 0)                                                                               \
	X(int, downscaleFactor, DownscaleFactor, 7)                                                                        \
	X(AddOnPolicy, addOnPolicy, AddOnPolicy, 0)                                                                        \
	X(Binarizer, binarizerKind, BinarizerKind, 0)                                                                      \
	X(TextMode, defaultTextMode, DefaultTextMode, 0)                                                                   \
	X(CharacterSet, fallbackCharset, FallbackCharset, 0)                                                               \
	X(int, requiredLineCount, RequiredLineCount, 255)                                                                  \
	X(int, maxSymbols, MaxSymbols, 255)                                                                                \
	X(int, downscaleLimit, DownscaleLimit, 65535)                                                                      \
	X(BarcodeFormats, enabledFormats, EnabledFormats, 0)

namespace Detail {

// Whole-number options live in small fields: a value outside 0…largest is clamped to that range rather than
// stored modulo the field's width (300 symbols must not become 44, nor 256 "no limit").
constexpr int ClampOption(int v, int largest) noexcept { return v < 0 ? 0 : v > largest ? largest : v; }

template<typename T>
constexpr T ClampOption(T v, int) noexcept
{
	return v;
}

} // namespace Detail

// Read accessor `NAME()` and chainable setter `setSETTER(value)` (on lvalues and temporaries) of a field stored
// in the member `_NAME`.
#define SB_READER_OPTIONS_PROPERTY(CLASS, TYPE, NAME, SETTER, LARGEST)                                                 \
	constexpr TYPE NAME() const noexcept { return static_cast<TYPE>(_##NAME); }                                        \
	constexpr CLASS& set##SETTER(TYPE v)& noexcept                                                                     \
	{                                                                                                                  \
		_##NAME = static_cast<decltype(_##NAME)>(Detail::ClampOption(v, LARGEST));                                     \
		return *this;                                                                                                  \
	}                                                                                                                  \
	constexpr CLASS&& set##SETTER(TYPE v)&& noexcept { return std::move(set##SETTER(v)); }

/// Settings of a read call. A small value record of bit-fields; every field has an accessor of its name and a
/// chainable setter: ReaderOptions().setEnabledFormats(BarcodeFormat::QRCode).setSearchHard(false).
///
/// The whole-number setters never throw and never wrap: a value below 0 is stored as 0 and a value above the
/// field's range as its largest value. The ranges are 0–255 for `maxSymbols` (0: no limit) and
/// `requiredLineCount`, 0–65535 for `downscaleLimit` and 0–7 for `downscaleFactor`, of which only 2–4 are usable:
/// a read with another factor and downscaling on throws "Invalid ReaderOptions::downscaleFactor".
///
// clang-format off
/// | accessor / setter | default | meaning |
/// |---|---|---|
/// | `enabledFormats()` / `setEnabledFormats(BarcodeFormats)` | empty (all) | formats to look for; fewer formats, less work |
/// | `searchHard()` / `setSearchHard(bool)` | true | spend more effort: more scan lines and candidate patterns per image, and a last attempt on a sharpened copy of an image where nothing was found, for strongly blurred symbols (off: faster, may miss small, damaged or blurred symbols) |
/// | `scanRotated()` / `setScanRotated(bool)` | true | linear codes and PDF417 are also scanned turned a quarter turn, Data Matrix also searched turned (QR Code and Aztec are found at any angle regardless) |
/// | `scanInverted()` / `setScanInverted(bool)` | true | read every pass a second time light on dark, for the QR family, Data Matrix and Aztec (the other readers look for dark symbols only; about doubles the work unless `maxSymbols` is reached first) |
/// | `useDownscale()` / `setUseDownscale(bool)` | true | also read reduced copies of images larger than `downscaleLimit` (finds large, blurred symbols; each copy adds 1/factor² of the work) |
/// | `downscaleLimit()` / `setDownscaleLimit(int)` | 500 | pixels: images wider or higher than this get reduced copies |
/// | `downscaleFactor()` / `setDownscaleFactor(int)` | 3 | each reduced copy is 1/factor of the previous one (2, 3 or 4) |
/// | `pureSymbol()` / `setPureSymbol(bool)` | false | the image holds exactly one upright, unrotated symbol with a quiet zone: no search, fastest |
/// | `binarizerKind()` / `setBinarizerKind(Binarizer)` | Hybrid | how gray becomes black and white (see Binarizer) |
/// | `defaultTextMode()` / `setDefaultTextMode(TextMode)` | HumanReadable | what Result::text() returns (see TextMode) |
/// | `fallbackCharset()` / `setFallbackCharset(CharacterSet)` | Unknown (guess) | character set of bytes that have no ECI |
/// | `maxSymbols()` / `setMaxSymbols(int)` | 255 | stop after this many symbols (0: no limit) |
/// | `requiredLineCount()` / `setRequiredLineCount(int)` | 2 | rows a linear symbol must be read on identically before it counts |
/// | `keepInvalid()` / `setKeepInvalid(bool)` | false | also return symbols that were found but not decoded, with Result::error() set |
/// | `addOnPolicy()` / `setAddOnPolicy(AddOnPolicy)` | Skip | EAN/UPC 2- and 5-digit add-ons |
/// | `code39FullAscii()` / `setCode39FullAscii(bool)` | true | decode the Code 39 full-ASCII pairs ("+A" is "a") when the text holds them |
/// | `checkCode39Digit()` / `setCheckCode39Digit(bool)` | false | require (and strip) a Code 39 mod-43 check character |
/// | `checkItfDigit()` / `setCheckItfDigit(bool)` | false | require a valid ITF mod-10 check digit |
/// | `keepCodabarStartStop()` / `setKeepCodabarStartStop(bool)` | true | keep the Codabar start and stop characters in the text |
// clang-format on
///
/// A ReaderOptions is a small value (8 bytes plus the format set): pass it by value, share it between threads.
///
/// @code
/// // Only QR Codes and Data Matrix, upright, dark on light, at most one per image: the quickest search.
/// auto fast = Symbra::ReaderOptions()
/// 				.setEnabledFormats(Symbra::BarcodeFormat::QRCode | Symbra::BarcodeFormat::DataMatrix)
/// 				.setScanRotated(false)
/// 				.setScanInverted(false)
/// 				.setMaxSymbols(1);
///
/// // Labels with GS1 data: keep the raw text with the group separators, not "(01)..."
/// Symbra::ReaderOptions gs1;
/// gs1.setEnabledFormats(Symbra::BarcodeFormats(Symbra::BarcodeFormat::Code128) | Symbra::BarcodeFormat::DataMatrix);
/// gs1.setDefaultTextMode(Symbra::TextMode::Decoded);
///
/// // Formats given by name, e.g. from a configuration file (throws std::invalid_argument for unknown names).
/// auto named = Symbra::ReaderOptions().setEnabledFormats(Symbra::BarcodeFormatsFromString("EAN-13, UPC-A"));
/// @endcode
class ReaderOptions {
protected:
	uint32_t _searchHard : 1;
	uint32_t _scanRotated : 1;
	uint32_t _scanInverted : 1;
	uint32_t _useDownscale : 1;
	uint32_t _pureSymbol : 1;
	uint32_t _code39FullAscii : 1;
	uint32_t _checkCode39Digit : 1;
	uint32_t _checkItfDigit : 1;
	uint32_t _keepCodabarStartStop : 1;
	uint32_t _keepInvalid : 1;
	uint32_t _downscaleFactor : 3;
	uint32_t _addOnPolicy : 2;
	uint32_t _binarizerKind : 2;
	uint32_t _defaultTextMode : 3;
	uint32_t _fallbackCharset : 6;
	uint8_t _requiredLineCount;
	uint8_t _maxSymbols;
	uint16_t _downscaleLimit;
	BarcodeFormats _enabledFormats;

public:
	/// The defaults listed above: every format, search hard, rotated, inverted and downscaled passes on.
	constexpr ReaderOptions()
		: _searchHard(1)
		, _scanRotated(1)
		, _scanInverted(1)
		, _useDownscale(1)
		, _pureSymbol(0)
		, _code39FullAscii(1)
		, _checkCode39Digit(0)
		, _checkItfDigit(0)
		, _keepCodabarStartStop(1)
		, _keepInvalid(0)
		, _downscaleFactor(3)
		, _addOnPolicy(static_cast<uint32_t>(AddOnPolicy::Skip))
		, _binarizerKind(static_cast<uint32_t>(Binarizer::Hybrid))
		, _defaultTextMode(static_cast<uint32_t>(TextMode::HumanReadable))
		, _fallbackCharset(static_cast<uint32_t>(CharacterSet::Unknown))
		, _requiredLineCount(2)
		, _maxSymbols(255)
		, _downscaleLimit(500)
		, _enabledFormats()
	{
	}

#define SB_READER_OPTIONS_ACCESSORS(TYPE, NAME, SETTER, LARGEST)                                                       \
	SB_READER_OPTIONS_PROPERTY(ReaderOptions, TYPE, NAME, SETTER, LARGEST)
	SB_READER_OPTIONS_FIELDS(SB_READER_OPTIONS_ACCESSORS)
#undef SB_READER_OPTIONS_ACCESSORS

	/// True if `formats` shares a format with the enabled ones, or if none are enabled (which means all).
	constexpr bool hasFormat(BarcodeFormats formats) const noexcept
	{
		return _enabledFormats.testFlags(formats) || _enabledFormats.empty();
	}
};

} // namespace Symbra
