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
// X(type, name, SetterName)
#define SB_READER_OPTIONS_FIELDS(X)                                                                                    \
	X(bool, searchHard, SearchHard)                                                                                    \
	X(bool, scanRotated, ScanRotated)                                                                                  \
	X(bool, scanInverted, ScanInverted)                                                                                \
	X(bool, useDownscale, UseDownscale)                                                                                \
	X(bool, pureSymbol, PureSymbol)                                                                                    \
	X(bool, code39FullAscii, Code39FullAscii)                                                                          \
	X(bool, checkCode39Digit, CheckCode39Digit)                                                                        \
	X(bool, checkItfDigit, CheckItfDigit)                                                                              \
	X(bool, keepCodabarStartStop, KeepCodabarStartStop)                                                                \
	X(bool, keepInvalid, KeepInvalid)                                                                                  \
	X(int, downscaleFactor, DownscaleFactor)                                                                           \
	X(AddOnPolicy, addOnPolicy, AddOnPolicy)                                                                           \
	X(Binarizer, binarizerKind, BinarizerKind)                                                                         \
	X(TextMode, defaultTextMode, DefaultTextMode)                                                                      \
	X(CharacterSet, fallbackCharset, FallbackCharset)                                                                  \
	X(int, requiredLineCount, RequiredLineCount)                                                                       \
	X(int, maxSymbols, MaxSymbols)                                                                                     \
	X(int, downscaleLimit, DownscaleLimit)                                                                             \
	X(BarcodeFormats, enabledFormats, EnabledFormats)

// Read accessor `NAME()` and chainable setter `setSETTER(value)` (on lvalues and temporaries) of a field stored
// in the member `_NAME`.
#define SB_READER_OPTIONS_PROPERTY(CLASS, TYPE, NAME, SETTER)                                                          \
	constexpr TYPE NAME() const noexcept { return static_cast<TYPE>(_##NAME); }                                        \
	constexpr CLASS& set##SETTER(TYPE v)& noexcept                                                                     \
	{                                                                                                                  \
		_##NAME = static_cast<decltype(_##NAME)>(v);                                                                   \
		return *this;                                                                                                  \
	}                                                                                                                  \
	constexpr CLASS&& set##SETTER(TYPE v)&& noexcept { return std::move(set##SETTER(v)); }

/// Settings of a read call. A small value record of bit-fields; every field has an accessor of its name and a
/// chainable setter: ReaderOptions().setEnabledFormats(BarcodeFormat::QRCode).setSearchHard(false).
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

#define SB_READER_OPTIONS_ACCESSORS(TYPE, NAME, SETTER) SB_READER_OPTIONS_PROPERTY(ReaderOptions, TYPE, NAME, SETTER)
	SB_READER_OPTIONS_FIELDS(SB_READER_OPTIONS_ACCESSORS)
#undef SB_READER_OPTIONS_ACCESSORS

	/// True if `formats` shares a format with the enabled ones, or if none are enabled (which means all).
	constexpr bool hasFormat(BarcodeFormats formats) const noexcept
	{
		return _enabledFormats.testFlags(formats) || _enabledFormats.empty();
	}
};

} // namespace Symbra
