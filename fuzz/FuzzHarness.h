#pragma once

// Harness code shared by the libFuzzer targets in fuzz/ and by the regression tests in test/ that replay
// the inputs the fuzzers found. Each function takes the raw fuzzer bytes, runs one part of the library
// on them and returns an empty string when everything behaved, or a description of the broken property.
// Crashes, leaks and undefined behaviour are left to the sanitizers.

#include "BitMatrix.h"
#include "CharacterSet.h"
#include "ImageView.h"
#include "ReadBarcode.h"
#include "TextEncoder.h"
#include "Utf.h"
#include "eci/zueci.h"
#include "qrcode/QRDecoder.h"
#include "qrcode/QREncoder.h"
#include "qrcode/QRErrorCorrectionLevel.h"
#include "qrcode/QRVersion.h"
#include "qrcode/QRWriter.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

namespace Symbra::Fuzz {

// Reads the fuzzer bytes front to back; past the end every read gives 0.
class ByteReader {
	const uint8_t* _p;
	size_t _n;

public:
	ByteReader(const uint8_t* data, size_t size)
		: _p(data)
		, _n(size)
	{
	}

	uint8_t u8()
	{
		if (!_n) return 0;
		--_n;
		return *_p++;
	}
	uint16_t u16()
	{
		uint16_t lo = u8();
		return static_cast<uint16_t>(lo | (u8() << 8));
	}
	const uint8_t* data() const { return _p; }
	size_t size() const { return _n; }
};

inline bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// Renders everything a caller may ask a result for; text rendering must not throw for decoded content.
template<typename Fn>
std::string CheckRendering(Fn&& render)
{
	try {
		render();
	} catch (const std::exception& e) {
		return std::string("rendering threw: ") + e.what();
	} catch (const Error& e) {
		return "rendering threw the error " + ToString(e);
	}
	return {};
}

// ---------------------------------------------------------------------------------------------------------
// ReadBarcodes on a fuzzer-made image.
//
// Layout: width (2 bytes), height (2), format/stride byte, rotation byte, option flags (2), kinds byte
// (binarizer, text mode, add-on policy), downscale factor, downscale limit, maximum symbols, required line
// count, enabled formats (3), fallback character set; the rest are the pixels, repeated cyclically to fill
// the buffer (all 0 when none are given).

inline constexpr int READ_MAX_SIDE = 384;
inline constexpr size_t READ_HEADER_SIZE = 17;

inline std::string FuzzReadBarcodes(const uint8_t* data, size_t size)
{
	ByteReader in(data, size);
	const int width = 1 + in.u16() % READ_MAX_SIDE;
	const int height = 1 + in.u16() % READ_MAX_SIDE;

	const uint8_t formatByte = in.u8();
	static constexpr ImageFormat FORMATS[] = {ImageFormat::Lum, ImageFormat::RGB, ImageFormat::BGR, ImageFormat::RGBX,
											  ImageFormat::Lum, ImageFormat::RGB, ImageFormat::Lum, ImageFormat::None};
	const ImageFormat format = FORMATS[formatByte & 7];
	const int extraPix = (formatByte >> 3) & 3; // padding bytes after each pixel
	const int extraRow = (formatByte >> 5) * 3; // padding bytes after each row
	const int degrees = (in.u8() & 3) * 90;

	const uint16_t flags = in.u16();
	const uint8_t kinds = in.u8();
	const uint8_t factorByte = in.u8();
	const uint8_t limitByte = in.u8();
	const uint8_t maxSymbols = in.u8();
	const uint8_t lineCount = in.u8();
	const uint32_t formatBits = in.u8() | (in.u8() << 8) | (in.u8() << 16);
	const uint8_t charsetByte = in.u8();

	ReaderOptions options;
	options.setSearchHard(flags & 0x001)
		.setScanRotated(flags & 0x002)
		.setScanInverted(flags & 0x004)
		.setUseDownscale(flags & 0x008)
		.setPureSymbol(flags & 0x010)
		.setCode39FullAscii(flags & 0x020)
		.setCheckCode39Digit(flags & 0x040)
		.setCheckItfDigit(flags & 0x080)
		.setKeepCodabarStartStop(flags & 0x100)
		.setKeepInvalid(flags & 0x200)
		.setBinarizerKind(static_cast<Binarizer>(kinds & 3))
		.setDefaultTextMode(static_cast<TextMode>(((kinds >> 2) & 7) % 5))
		.setAddOnPolicy(static_cast<AddOnPolicy>((kinds >> 5) % 3))
		// mostly valid factors, sometimes any value of the 3-bit field
		.setDownscaleFactor((factorByte & 0x80) ? (factorByte & 7) : 2 + factorByte % 3)
		.setDownscaleLimit(limitByte * 4)
		.setMaxSymbols(maxSymbols)
		.setRequiredLineCount(lineCount % 5)
		.setEnabledFormats(BarcodeFormats(static_cast<BarcodeFormat>(formatBits & 0xFFFFF)))
		.setFallbackCharset(static_cast<CharacterSet>(charsetByte % static_cast<int>(CharacterSet::CharsetCount)));

	const int pixStride = std::max(1, PixStride(format)) + extraPix;
	const int rowStride = width * pixStride + extraRow;
	std::vector<uint8_t> buffer(static_cast<size_t>(rowStride) * height);
	if (in.size())
		for (size_t i = 0; i < buffer.size(); ++i) buffer[i] = in.data()[i % in.size()];

	std::vector<Result> results;
	int viewWidth = 0, viewHeight = 0;
	try {
		ImageView image(buffer.data(), width, height, format, rowStride, pixStride);
		const ImageView view = image.rotated(degrees);
		viewWidth = view.width(), viewHeight = view.height();
		results = ReadBarcodes(view, options);
	} catch (const std::invalid_argument& e) {
		const std::string msg = e.what();
		if (format == ImageFormat::None && msg == "Invalid image format") return {};
		if (msg == "Invalid ReaderOptions::downscaleFactor") return {};
		return "ReadBarcodes threw invalid_argument: " + msg;
	} catch (const std::exception& e) {
		return std::string("ReadBarcodes threw: ") + e.what();
	}

	if (options.pureSymbol() && results.size() != 1) return "pure mode must return exactly one result";
	if (!options.pureSymbol() && options.maxSymbols() && results.size() > static_cast<size_t>(options.maxSymbols()))
		return "more results than maxSymbols";
	for (const auto& r : results) {
		if (!options.keepInvalid() && !options.pureSymbol() && !r.isValid()) return "invalid result not dropped";
		if (r.isValid())
			for (const auto& p : r.position())
				if (p.x < 0 || p.x > viewWidth || p.y < 0 || p.y > viewHeight) // corners may lie on the edge
					return "result position (" + std::to_string(p.x) + "," + std::to_string(p.y) +
						   ") outside the image";
		auto err = CheckRendering([&] {
			for (auto mode : {TextMode::Decoded, TextMode::WithEci, TextMode::HumanReadable, TextMode::HexBytes,
							  TextMode::EscapedControls})
				(void)r.text(mode);
			(void)r.text();
			(void)r.bytesECI();
		});
		if (!err.empty()) return err;
	}
	return {};
}

// ---------------------------------------------------------------------------------------------------------
// QRCode::Decode on a fuzzer-made module matrix.
//
// Layout: symbol type byte (QR, Micro QR, rMQR, or any size), version byte (for "any size": width and height
// bytes), then the modules row by row, 8 per byte, most significant bit first; missing modules are light.

enum class QRSymbolType : uint8_t { Model2, Micro, rMQR, AnySize };

inline std::string FuzzQRDecode(const uint8_t* data, size_t size)
{
	ByteReader in(data, size);
	const auto type = static_cast<QRSymbolType>(in.u8() % 4);
	int width = 0, height = 0;
	switch (type) {
	case QRSymbolType::Model2:
		width = height = 17 + 4 * (1 + in.u8() % 40);
		break;
	case QRSymbolType::Micro:
		width = height = 9 + 2 * (1 + in.u8() % 4);
		break;
	case QRSymbolType::rMQR: {
		auto s = QRCode::Version::SymbolSize(1 + in.u8() % 32, QRCode::Type::rMQR);
		width = s.x, height = s.y;
		break;
	}
	case QRSymbolType::AnySize:
		width = 1 + in.u8();
		height = 1 + in.u8();
		break;
	}
	if (width <= 0 || height <= 0) return "no valid size for the symbol type";

	BitMatrix bits(width, height);
	size_t bit = 0;
	for (int y = 0; y < height; ++y)
		for (int x = 0; x < width; ++x, ++bit)
			if (bit / 8 < in.size() && (in.data()[bit / 8] >> (7 - bit % 8)) & 1) bits.set(x, y);

	// The modules marked unreliable (as the grey-level resampling of a symbol under a bright spot marks them):
	// every module whose bit in the input after the grid's bits is set.
	BitMatrix unreliable(width, height);
	for (int y = 0; y < height; ++y)
		for (int x = 0; x < width; ++x, ++bit)
			if (bit / 8 < in.size() && (in.data()[bit / 8] >> (7 - bit % 8)) & 1) unreliable.set(x, y);

	DecoderResult res, withErasures;
	try {
		res = QRCode::Decode(bits);
		withErasures = QRCode::Decode(bits, unreliable);
	} catch (const std::exception& e) {
		return std::string("Decode threw: ") + e.what();
	}
	// Erasures are used only for blocks that do not decode as read: a symbol that decodes reads the same.
	if (res.isValid() && (!withErasures.isValid() || withErasures.content.bytes != res.content.bytes))
		return "a symbol that decodes reads otherwise with unreliable modules";
	return CheckRendering([&] {
		(void)withErasures.content.text(TextMode::HumanReadable);
		for (auto mode : {TextMode::Decoded, TextMode::WithEci, TextMode::HumanReadable, TextMode::HexBytes,
						  TextMode::EscapedControls})
			(void)res.content.text(mode);
	});
}

// ---------------------------------------------------------------------------------------------------------
// The ECI transcoding engine in both directions.
//
// Layout: ECI selector, flags, replacement selector (2 more bytes for a free value); the rest is the source.

inline int FuzzEciNumber(uint8_t b)
{
	static constexpr int SPECIAL[] = {170, 899, 14, 19, 36, -1, 1000, -2147483647 - 1};
	return b < 248 ? b % 36 : SPECIAL[b - 248];
}

// The ECIs whose bytes and code points map one to one, so that a conversion there and back is the identity.
inline bool IsBijectiveEci(int eci)
{
	return (eci >= 0 && eci <= 18) || (eci >= 21 && eci <= 27) || (eci >= 33 && eci <= 35) || eci == 170 || eci == 899;
}

inline bool IsValidUtf8(const std::vector<unsigned char>& s)
{
	int len = 0;
	static const unsigned char empty = 0;
	const unsigned char* src = s.empty() ? &empty : s.data();
	std::vector<unsigned char> out(std::max<size_t>(s.size(), 1));
	return zueci_utf8_to_eci(26, src, static_cast<int>(s.size()), out.data(), &len) == ZUECI_SUCCESS;
}

inline std::string FuzzZueci(const uint8_t* data, size_t size)
{
	ByteReader in(data, size);
	const int eci = FuzzEciNumber(in.u8());
	const unsigned flags = in.u8();
	const uint8_t replSel = in.u8();
	const unsigned freeRepl = in.u16();
	static constexpr unsigned REPLACEMENTS[] = {0, 0xFFFD, '?', 1, 0xD7FF, 0xE000, 0xFFFF, 0xD800, 0xDFFF, 0x10000};
	const unsigned repl = replSel < 200 ? REPLACEMENTS[replSel % 10] : freeRepl;

	// Source at the end of its own allocation, so that over-reads are caught.
	const std::vector<unsigned char> src(in.data(), in.data() + in.size());
	static const unsigned char empty = 0;
	const unsigned char* srcp = src.empty() ? &empty : src.data();
	const int srcLen = static_cast<int>(src.size());

	// ECI -> UTF-8: the length function is exact and agrees on the status.
	{
		int len = -1;
		const int st1 = zueci_dest_len_utf8(eci, srcp, srcLen, repl, flags, &len);
		if (st1 < ZUECI_ERROR) {
			if (len < 0) return "dest_len_utf8 gave a negative length";
			std::vector<unsigned char> dest(std::max(len, 1));
			int outLen = -1;
			const int st2 = zueci_eci_to_utf8(eci, srcp, srcLen, repl, flags, dest.data(), &outLen);
			if (st2 != st1)
				return "eci_to_utf8 status " + std::to_string(st2) + " differs from dest_len_utf8 status " +
					   std::to_string(st1);
			if (outLen != len)
				return "eci_to_utf8 wrote " + std::to_string(outLen) + " bytes, dest_len_utf8 said " +
					   std::to_string(len);
			dest.resize(outLen);
			if (!IsValidUtf8(dest)) return "eci_to_utf8 produced invalid UTF-8";
			if (st2 == ZUECI_SUCCESS && flags == 0 && IsBijectiveEci(eci)) {
				int backLen = 0;
				const int bound = srcLen * 4 + 4; // generous: checked separately below
				std::vector<unsigned char> back(bound);
				static const unsigned char none = 0;
				const int st3 = zueci_utf8_to_eci(eci, dest.empty() ? &none : dest.data(),
												  static_cast<int>(dest.size()), back.data(), &backLen);
				if (st3 != ZUECI_SUCCESS) return "re-encoding decoded text failed with " + std::to_string(st3);
				back.resize(backLen);
				if (back != src) return "decode then encode is not the identity";
			}
		} else {
			int outLen = -1;
			std::vector<unsigned char> dest(4 * src.size() + 16);
			const int st2 = zueci_eci_to_utf8(eci, srcp, srcLen, repl, flags, dest.data(), &outLen);
			if (st2 != st1)
				return "eci_to_utf8 status " + std::to_string(st2) + " differs from dest_len_utf8 status " +
					   std::to_string(st1);
		}
	}

	// UTF-8 -> ECI: the length function gives an upper bound.
	{
		int bound = -1;
		const int st1 = zueci_dest_len_eci(eci, srcp, srcLen, &bound);
		if (st1 >= ZUECI_ERROR) {
			int outLen = 0;
			std::vector<unsigned char> dest(4 * src.size() + 16);
			const int st2 = zueci_utf8_to_eci(eci, srcp, srcLen, dest.data(), &outLen);
			if (st2 != st1) return "utf8_to_eci accepted what dest_len_eci rejected";
			return {};
		}
		if (bound < 0) return "dest_len_eci gave a negative length";
		std::vector<unsigned char> dest(std::max(bound, 1));
		int outLen = -1;
		const int st2 = zueci_utf8_to_eci(eci, srcp, srcLen, dest.data(), &outLen);
		if (st2 < ZUECI_ERROR) {
			if (st2 != ZUECI_SUCCESS) return "utf8_to_eci returned a warning";
			if (outLen < 0 || outLen > bound)
				return "utf8_to_eci wrote " + std::to_string(outLen) + " bytes, dest_len_eci bound " +
					   std::to_string(bound);
			if (!IsValidUtf8(src)) return "utf8_to_eci accepted invalid UTF-8";
			dest.resize(outLen);
			if (IsBijectiveEci(eci)) {
				int len = -1;
				if (zueci_dest_len_utf8(eci, dest.empty() ? srcp : dest.data(), outLen, 0, 0, &len) != ZUECI_SUCCESS)
					return "encoded bytes do not decode";
				std::vector<unsigned char> back(std::max(len, 1));
				int backLen = -1;
				zueci_eci_to_utf8(eci, dest.empty() ? srcp : dest.data(), outLen, 0, 0, back.data(), &backLen);
				back.resize(backLen);
				if (back != src) return "encode then decode is not the identity";
			}
		} else if (st2 == ZUECI_ERROR_INVALID_UTF8) {
			if (IsValidUtf8(src)) return "utf8_to_eci rejected valid UTF-8";
		} else if (st2 != ZUECI_ERROR_INVALID_DATA) {
			return "utf8_to_eci failed with unexpected status " + std::to_string(st2);
		}
	}
	return {};
}

// ---------------------------------------------------------------------------------------------------------
// QRCode::Writer with random settings.
//
// Layout: level, encoding, version, mask, quiet zone, width, height, switches (GS1, wide-string overload);
// the rest is the text (UTF-8 bytes, at most WRITE_MAX_TEXT of them).

inline constexpr size_t WRITE_MAX_TEXT = 3000;

inline bool IsWriterMessage(const std::string& m)
{
	static const char* const EXACT[] = {"Found empty contents",
										"Requested dimensions are invalid",
										"Requested quiet zone is invalid",
										"Unexpected charcode",
										"Data too big",
										"Data too big for requested version",
										"Invalid mask pattern",
										"Invalid error correction level",
										"Invalid size: width * height is too big"};
	for (auto e : EXACT)
		if (m == e) return true;
	return m.find(" is bigger than ") != std::string::npos;
}

inline std::string FuzzQRWriter(const uint8_t* data, size_t size)
{
	using namespace QRCode;
	ByteReader in(data, size);
	const auto level = static_cast<ErrorCorrectionLevel>(in.u8() % 5);
	const auto encoding = static_cast<CharacterSet>(in.u8() % static_cast<int>(CharacterSet::CharsetCount));
	const int version = in.u8() % 42;
	const int mask = static_cast<int>(in.u8() % 10) - 1;
	const uint8_t qzByte = in.u8();
	const int quietZone = qzByte < 240 ? qzByte % 12 - 1 : (qzByte & 1 ? 0x7FFFFFFF : -0x7FFFFFFF - 1);
	const int width = static_cast<int>(in.u8()) - 16;
	const int height = static_cast<int>(in.u8()) - 16;
	const uint8_t switches = in.u8();
	const bool gs1 = switches & 1;
	const bool wide = switches & 2;
	const std::string text(reinterpret_cast<const char*>(in.data()), std::min(in.size(), WRITE_MAX_TEXT));

	Writer writer;
	writer.setLevel(level).setEncoding(encoding).setVersionNumber(version).setMask(mask).setQuietZone(quietZone).setGs1(
		gs1);

	BitMatrix out;
	try {
		out = wide ? writer.encode(FromUtf8(text), width, height) : writer.encode(text, width, height);
	} catch (const std::invalid_argument& e) {
		if (IsWriterMessage(e.what())) return {};
		return std::string("writer threw invalid_argument: ") + e.what();
	} catch (const std::exception& e) {
		return std::string("writer threw: ") + e.what();
	}

	// The writer succeeded: the same settings encode a symbol that the output shows and that decodes back.
	const std::wstring content = FromUtf8(text);
	EncodedSymbol symbol;
	try {
		symbol = Encode(content, level, encoding, version, gs1, mask);
	} catch (const std::exception& e) {
		return std::string("Encode failed after the writer succeeded: ") + e.what();
	}
	const int dim = symbol.modules.width();
	if (out.width() < std::max(width, dim + 2 * quietZone) || out.height() < std::max(height, dim + 2 * quietZone))
		return "output smaller than the symbol with its quiet zone";

	int left = 0, top = 0, bw = 0, bh = 0;
	if (!out.findBoundingBox(left, top, bw, bh)) return "output has no dark module";
	if (bw != bh || bw % dim) return "symbol in the output is not square or not a whole number of modules";
	const int scale = bw / dim;
	BitMatrix sampled(dim, dim);
	for (int y = 0; y < dim; ++y)
		for (int x = 0; x < dim; ++x)
			if (out.get(left + x * scale, top + y * scale)) sampled.set(x, y);
	for (int y = 0; y < dim; ++y)
		for (int x = 0; x < dim; ++x)
			if (sampled.get(x, y) != symbol.modules.get(x, y)) return "output differs from the encoded symbol";

	DecoderResult res = Decode(sampled);
	if (!res.isValid()) return "written symbol does not decode: " + res.error.message();
	if (!gs1) {
		const CharacterSet cs = encoding == CharacterSet::Unknown ? CharacterSet::ISO8859_1 : encoding;
		std::string expected;
		if (symbol.mode == CodecMode::Byte || symbol.mode == CodecMode::Kanji) {
			TextEncoder::GetBytes(content, symbol.mode == CodecMode::Kanji ? CharacterSet::Shift_JIS : cs, expected);
		} else {
			expected = ToUtf8(content);
		}
		if (std::string(res.content.bytes.begin(), res.content.bytes.end()) != expected)
			return "decoded bytes differ from the written text";
	}
	return {};
}

} // namespace Symbra::Fuzz
