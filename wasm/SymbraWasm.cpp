// The WebAssembly binding: reading and writing for the JavaScript wrapper (wasm/js/api.js), which checks the
// arguments, copies the pixels into the module's memory and frees them again. Everything here catches what the
// library throws and returns it as a plain {exception, kind} object, so that no C++ exception reaches JavaScript
// (an uncaught one would leak its memory and leave the module in an unknown state).

#include "BarcodeFormat.h"
#include "BitMatrix.h"
#include "BitMatrixIO.h"
#include "CharacterSet.h"
#include "Content.h"
#include "ReadBarcode.h"
#include "Version.h"
#include "WritePolicy.h"

#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <malloc.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

using emscripten::val;
using namespace Symbra;

namespace {

// Bar height of linear symbols in modules, and the largest image writeBarcode draws.
constexpr int LINEAR_HEIGHT = 50;
constexpr int MAX_SIDE = 20000;
constexpr long long MAX_PIXELS = 1LL << 26;

val Failure(const char* kind, const std::string& message)
{
	val res = val::object();
	res.set("exception", message);
	res.set("kind", std::string(kind));
	return res;
}

// Runs `f`, turning every exception into a Failure object.
template<typename F>
val Guarded(F&& f)
{
	try {
		return f();
	} catch (const std::invalid_argument& e) {
		return Failure("argument", e.what());
	} catch (const std::out_of_range& e) {
		return Failure("range", e.what());
	} catch (const std::exception& e) {
		return Failure("internal", e.what());
	} catch (...) {
		return Failure("internal", "unknown exception");
	}
}

val Point(PointT<int> p)
{
	val o = val::object();
	o.set("x", p.x);
	o.set("y", p.y);
	return o;
}

// A copy of `bytes` as a Uint8Array that owns its memory (not a view into the module's heap).
val Bytes(const uint8_t* data, size_t size)
{
	return val::global("Uint8Array").new_(emscripten::typed_memory_view(size, data));
}

const char* ErrorKindName(Error::Kind kind)
{
	switch (kind) {
	case Error::Format:
		return "Format";
	case Error::Checksum:
		return "Checksum";
	case Error::Unsupported:
		return "Unsupported";
	default:
		return "None";
	}
}

val ResultObject(const Result& r)
{
	val o = val::object();
	o.set("format", ToString(r.format()));
	// Rendering can fail for content in a character set the transcoder refuses; the bytes stay available.
	std::string text, textError;
	try {
		text = r.text();
	} catch (const std::exception& e) {
		textError = e.what();
	}
	o.set("text", text);
	o.set("bytes", Bytes(r.bytes().data(), r.bytes().size()));
	val position = val::object();
	position.set("topLeft", Point(r.position().topLeft()));
	position.set("topRight", Point(r.position().topRight()));
	position.set("bottomRight", Point(r.position().bottomRight()));
	position.set("bottomLeft", Point(r.position().bottomLeft()));
	o.set("position", position);
	o.set("orientation", r.orientation());
	o.set("symbologyIdentifier", r.symbologyIdentifier());
	o.set("ecLevel", r.ecLevel());
	o.set("version", r.version());
	o.set("contentType", ToString(r.contentType()));
	o.set("hasECI", r.hasECI());
	o.set("isMirrored", r.isMirrored());
	o.set("isInverted", r.isInverted());
	o.set("lineCount", r.lineCount());
	if (r.isPartOfSequence()) {
		val seq = val::object();
		seq.set("index", r.sequenceIndex());
		seq.set("size", r.sequenceSize());
		seq.set("id", r.sequenceId());
		o.set("sequence", seq);
	} else {
		o.set("sequence", val::null());
	}
	if (r.error()) {
		val err = val::object();
		err.set("kind", std::string(ErrorKindName(r.error().kind())));
		err.set("message", r.error().message());
		o.set("error", err);
	} else if (!textError.empty()) {
		val err = val::object();
		err.set("kind", std::string("Unsupported"));
		err.set("message", textError);
		o.set("error", err);
	} else {
		o.set("error", val::null());
	}
	return o;
}

// `opts` holds every field, already checked by the wrapper (names, ranges, types).
ReaderOptions Options(const val& opts)
{
	ReaderOptions o;
	o.setEnabledFormats(BarcodeFormatsFromString(opts["formats"].as<std::string>()))
		.setSearchHard(opts["tryHarder"].as<bool>())
		.setScanRotated(opts["tryRotate"].as<bool>())
		.setScanInverted(opts["tryInvert"].as<bool>())
		.setUseDownscale(opts["tryDownscale"].as<bool>())
		.setPureSymbol(opts["isPure"].as<bool>())
		.setBinarizerKind(static_cast<Binarizer>(opts["binarizer"].as<int>()))
		.setDefaultTextMode(static_cast<TextMode>(opts["textMode"].as<int>()))
		.setMaxSymbols(opts["maxSymbols"].as<int>())
		.setKeepInvalid(opts["returnErrors"].as<bool>());
	const auto charset = opts["charset"].as<std::string>();
	if (!charset.empty()) {
		const CharacterSet cs = CharacterSetFromString(charset);
		if (cs == CharacterSet::Unknown) throw std::invalid_argument("unknown charset '" + charset + "'");
		o.setFallbackCharset(cs);
	}
	return o;
}

constexpr ImageFormat IMAGE_FORMATS[] = {ImageFormat::Lum, ImageFormat::RGB, ImageFormat::RGBX, ImageFormat::BGR};

// Reads the pixels at `pixels` in the module's memory (owned by the caller, who frees them).
val Read(uintptr_t pixels, int width, int height, int rowStride, int format, val opts)
{
	return Guarded([&] {
		if (format < 0 || format >= static_cast<int>(std::size(IMAGE_FORMATS)))
			throw std::invalid_argument("unknown image format");
		const ReaderOptions options = Options(opts);
		const ImageView view(reinterpret_cast<const uint8_t*>(pixels), width, height, IMAGE_FORMATS[format], rowStride);
		const std::vector<Result> results = ReadBarcodes(view, options);
		val list = val::array();
		for (const auto& r : results)
			if (r.format() != BarcodeFormat::None) list.call<void>("push", ResultObject(r));
		val res = val::object();
		res.set("results", list);
		return res;
	});
}

bool IsLinear(BarcodeFormat format) { return BarcodeFormats(BarcodeFormat::LinearCodes).testFlag(format); }

// The symbol of `text`: an SVG document (one unit per module) and its pixels at `scale`, 0 black, 255 white.
val Write(std::string text, std::string formatName, int scale, int margin, int ecc, std::string encoding)
{
	return Guarded([&] {
		const BarcodeFormats formats = BarcodeFormatsFromString(formatName);
		if (formats.count() != 1) throw std::invalid_argument("format must name one format, not '" + formatName + "'");
		WriteSettings settings;
		settings.format = *formats.begin();
		settings.ecc = ecc;
		settings.margin = margin;
		const bool linear = IsLinear(settings.format);
		CharacterSet cs = CharacterSet::Unknown;
		if (!encoding.empty()) {
			cs = CharacterSetFromString(encoding);
			if (cs == CharacterSet::Unknown) throw std::invalid_argument("unknown encoding '" + encoding + "'");
			if (linear)
				throw std::invalid_argument("encoding applies to 2D formats only; " + ToString(settings.format) +
											" has no character sets");
		}
		const WriteContent content = TextContent(settings.format, text, cs);
		BitMatrix modules = WriteSymbol(settings, content, 0, linear ? LINEAR_HEIGHT : 0);
		const long long w = static_cast<long long>(modules.width()) * scale;
		const long long h = static_cast<long long>(modules.height()) * scale;
		if (w > MAX_SIDE || h > MAX_SIDE || w * h > MAX_PIXELS)
			throw std::invalid_argument("the image would be " + std::to_string(w) + "x" + std::to_string(h) +
										" pixels, too large; use a smaller scale");
		val res = val::object();
		res.set("svg", ToSVG(modules));
		const BitMatrix pixels = Inflate(std::move(modules), static_cast<int>(w), static_cast<int>(h), 0);
		const auto grey = ToMatrix<uint8_t>(pixels, 0, 255);
		res.set("width", grey.width());
		res.set("height", grey.height());
		res.set("grey", Bytes(grey.data(), static_cast<size_t>(grey.width()) * grey.height()));
		return res;
	});
}

// Bytes the allocator has handed out and not got back: a read that frees everything leaves it unchanged.
double AllocatedBytes() { return static_cast<double>(mallinfo().uordblks); }

std::string LibraryVersion() { return Version(); }

} // namespace

EMSCRIPTEN_BINDINGS(symbra)
{
	emscripten::function("_read", &Read);
	emscripten::function("_write", &Write);
	emscripten::function("_allocatedBytes", &AllocatedBytes);
	emscripten::function("_version", &LibraryVersion);
}
