// The Python module `symbra`: reading barcodes from NumPy arrays, PIL images and image files, and writing them
// as NumPy arrays, SVG documents and PIL images.
//
// Arrays are read in place through an ImageView with the array's strides; the interpreter lock is released
// while the library reads, so threads read in parallel. The enums and the small helpers that only shuffle
// Python objects (PIL conversion, file loading) are written in Python and run once when the module loads.

#include "BarcodeFormat.h"
#include "BitMatrix.h"
#include "BitMatrixIO.h"
#include "CharacterSet.h"
#include "MultiFormatWriter.h"
#include "ReadBarcode.h"
#include "Version.h"
#include "WritePolicy.h"

#include <pybind11/eval.h>
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace py = pybind11;
using namespace Symbra;

namespace {

// A format's Python name: its library name without the '-' ("EAN-13" -> EAN13, "Linear-Codes" -> LinearCodes).
std::string PythonName(BarcodeFormat format)
{
	// A '-' cannot stand in a Python attribute name, so BarcodeFormat.EAN-13 would parse as a
	// subtraction. Only the member name loses it; str() and from_str keep using the library's
	// spelling.
	std::string name = ToString(format);
	std::erase(name, '-');
	return name;
}

// Default pixels per module of write_barcode, and the bar height of linear symbols in modules.
constexpr int DEFAULT_SCALE_2D = 4;
constexpr int DEFAULT_SCALE_LINEAR = 2;
// Counted in modules, not pixels: WriteImage multiplies it by the scale, so the default linear
// image is 50 * 2 = 100 pixels high, while WriteSvg passes it on unscaled.
constexpr int LINEAR_HEIGHT = 50;
constexpr int MAX_SCALE = 100;
// The side limit and the pixel limit are both needed: 20000x20000 respects the first but has
// 400,000,000 pixels, far above the 67,108,864 of MAX_PIXELS, whereas a long, low linear symbol
// reaches the side limit first.
constexpr int MAX_SIDE = 20000;
constexpr long long MAX_PIXELS = 1LL << 26;

// The part written in Python. It receives _FORMAT_MEMBERS and the C++ helpers in the module's namespace.
const char* PYTHON_PART = R"PY(
import collections as _collections
import enum as _enum

BarcodeFormat = _enum.Flag("BarcodeFormat", _FORMAT_MEMBERS + [("Any", _ALL_FORMATS)], module="symbra",
                           qualname="BarcodeFormat")
BarcodeFormat.__doc__ = """Barcode symbologies, combinable with |. str() gives the library's name ("EAN-13")."""
BarcodeFormat.__str__ = lambda self: _format_name(self.value)
BarcodeFormat.from_str = classmethod(lambda cls, text: cls(_formats_from_str(text)))
BarcodeFormat.from_str.__func__.__doc__ = """The formats named in `text` ("QRCode, EAN-13", "Linear-Codes")."""

Binarizer = _enum.Enum("Binarizer", [("Hybrid", 0), ("Histogram", 1), ("Threshold127", 2), ("ZeroIsBlack", 3)],
                       module="symbra", qualname="Binarizer")
Binarizer.__doc__ = """How the image is turned into black and white before decoding."""

TextMode = _enum.Enum("TextMode", [("Decoded", 0), ("WithEci", 1), ("HumanReadable", 2), ("HexBytes", 3),
                                   ("EscapedControls", 4)], module="symbra", qualname="TextMode")
TextMode.__doc__ = """How Barcode.text renders the decoded bytes."""

Sequence = _collections.namedtuple("Sequence", "index size id", module="symbra")
Sequence.__doc__ = """Place of a symbol in a structured-append sequence: 0-based index, symbol count (-1: unknown)
and the sequence id."""


def _pil_to_array(img):
    """The pixels of a PIL image as a uint8 array of the shape (h, w) or (h, w, 3). Transparent pixels are shown on
    white paper and 16-bit samples scaled to 8 bits, as the library's own image loader does."""
    import numpy as np
    from PIL import Image
    mode = img.mode
    if mode in ("L", "RGB"):
        return np.asarray(img)
    if mode == "I" or mode.startswith("I;16"):
        a = np.asarray(img.convert("I") if mode != "I" else img).astype(np.int64)
        return ((np.clip(a, 0, 65535) * 255 + 32767) // 65535).astype(np.uint8)
    grey = mode in ("1", "L", "LA", "La", "F")
    if "A" in img.getbands() or "a" in img.getbands() or "transparency" in img.info:
        white = Image.new("RGBA", img.size, (255, 255, 255, 255))
        img = Image.alpha_composite(white, img.convert("RGBA"))
    return np.asarray(img.convert("L" if grey else "RGB"))


def _load_image_file(source):
    """The pixels of the image file at the path `source`, or held in the bytes `source`."""
    import io
    try:
        from PIL import Image
    except ImportError as e:
        raise ImportError("reading image files needs PIL (Debian: python3-pil)") from e
    data = isinstance(source, (bytes, bytearray, memoryview))
    try:
        with Image.open(io.BytesIO(source) if data else source) as img:
            img.load()
            return _pil_to_array(img)
    except (FileNotFoundError, PermissionError, IsADirectoryError):
        raise
    except Exception as e:  # PIL reports broken files with many exception types
        raise ValueError(f"cannot decode {'the image data' if data else repr(str(source))}: {e}") from e


def _pil_image_class():
    import sys
    pil = sys.modules.get("PIL.Image")
    return pil.Image if pil is not None else None


def to_pil(content, format, *, scale=None, size=None, margin=None, ecc=None, encoding=None, shape=None):
    """The symbol of write_barcode(...) as a greyscale PIL image (mode "L")."""
    from PIL import Image
    return Image.fromarray(write_barcode(content, format, scale=scale, size=size, margin=margin, ecc=ecc,
                                         encoding=encoding, shape=shape), "L")
)PY";

// The Python classes made by PYTHON_PART; they live as long as the interpreter (deliberately never released).
py::handle BARCODE_FORMAT, BINARIZER, TEXT_MODE, SEQUENCE, PIL_TO_ARRAY, LOAD_IMAGE_FILE, PIL_IMAGE_CLASS;

// A str from UTF-8 that may be malformed: decoded symbol data is arbitrary, so bad bytes become U+FFFD.
py::str Str(const std::string& s)
{
	// The length is passed explicitly, so zero bytes inside decoded data do not end the string
	// early.
	PyObject* o = PyUnicode_DecodeUTF8(s.data(), static_cast<Py_ssize_t>(s.size()), "replace");
	if (!o) throw py::error_already_set();
	// The decoder returned a new reference, which the str takes over; borrowing it here would leak
	// one object per call.
	return py::reinterpret_steal<py::str>(o);
}

std::string TypeName(py::handle o) { return py::str(py::type::handle_of(o).attr("__name__")).cast<std::string>(); }

// The value of a member of the Python enum `cls`, given as the member itself or by name.
int EnumValue(py::handle cls, py::handle value, const char* arg)
{
	// The number is cast straight to the C++ enum by ReadArgs::options, so the values listed in
	// PYTHON_PART must stay equal to those of the library's enums.
	if (py::isinstance(value, cls)) return value.attr("value").cast<int>();
	if (py::isinstance<py::str>(value)) {
		// The lookup is by exact member name: "Hybrid" is found, "hybrid" raises the ValueError
		// below. Joining the mapping iterates over its keys, so that message lists the accepted
		// names.
		auto members = cls.attr("__members__");
		if (members.contains(value)) return members[value].attr("value").cast<int>();
		throw py::value_error(std::string("unknown ") + arg + " '" + value.cast<std::string>() + "'; one of " +
							  py::str(py::str(", ").attr("join")(members)).cast<std::string>());
	}
	throw py::type_error(std::string(arg) + " must be a " + py::str(cls.attr("__name__")).cast<std::string>() +
						 " or its name, not " + TypeName(value));
}

// A set of formats given as a BarcodeFormat, a name list ("QRCode, EAN-13"), or an iterable of those.
BarcodeFormats FormatsOf(py::handle value)
{
	// None becomes the empty set, which read_barcodes documents as looking for all formats. An
	// iterable without items ends in the same empty set.
	if (value.is_none()) return {};
	// The value of a combined flag is already the union of its format bits, so one cast carries
	// EAN13 | QRCode over whole. This test comes before the iterable one because newer Python
	// versions can also iterate over a flag.
	if (py::isinstance(value, BARCODE_FORMAT)) return static_cast<BarcodeFormat>(value.attr("value").cast<int>());
	// A str is itself iterable, so it has to be handled before the loop below, which would
	// otherwise take "QRCode" apart into single letters.
	if (py::isinstance<py::str>(value)) return BarcodeFormatsFromString(value.cast<std::string>());
	// bytes are kept out because iterating over them gives ints, and the caller would get a
	// message about int instead of one about bytes.
	if (py::isinstance<py::iterable>(value) && !py::isinstance<py::bytes>(value)) {
		BarcodeFormats res;
		for (auto item : value) {
			// Checking the items before the recursive call limits it to one level: nested lists
			// are refused, and so is a None item, which FormatsOf would otherwise turn into an
			// empty set and silently ignore.
			if (!py::isinstance(item, BARCODE_FORMAT) && !py::isinstance<py::str>(item))
				throw py::type_error("formats must hold BarcodeFormat values or names, not " + TypeName(item));
			res |= FormatsOf(item);
		}
		return res;
	}
	throw py::type_error("formats must be a BarcodeFormat, a name list like \"QRCode,EAN-13\" or an iterable of "
						 "those, not " +
						 TypeName(value));
}

// Shared by the reader's charset and the writer's encoding; `arg` is the argument name shown in
// the messages.
CharacterSet CharsetOf(py::handle value, const char* arg)
{
	if (value.is_none()) return CharacterSet::Unknown;
	if (!py::isinstance<py::str>(value))
		throw py::type_error(std::string(arg) + " must be a character-set name like \"ISO-8859-1\", not " +
							 TypeName(value));
	auto name = value.cast<std::string>();
	CharacterSet cs = CharacterSetFromString(name);
	// Unknown is the result for None and also the parser's sign of failure. Because a given name
	// that parses to Unknown is refused here, callers may read Unknown as "not given".
	if (cs == CharacterSet::Unknown) throw py::value_error(std::string("unknown ") + arg + " '" + name + "'");
	return cs;
}

// The arguments of one read, still as Python objects. The callers fill this struct by position, so
// its field order must match their lists; swapping two of the neighbouring bools would compile and
// silently change their meaning.
struct ReadArgs {
	py::object formats = py::none();
	bool tryHarder = true, tryRotate = true, tryInvert = true, tryDownscale = true, pure = false;
	// Only charset starts as None here. binarizer and textMode are null objects until the caller
	// sets them, so both must be filled before options() is called.
	py::object binarizer, textMode, charset = py::none();
	int maxSymbols = 255;
	bool returnErrors = false;

	// Turns the Python values into reader options and raises TypeError or ValueError for bad ones.
	// It works on Python objects, so it has to run while the interpreter lock is held.
	ReaderOptions options() const
	{
		if (maxSymbols < 0 || maxSymbols > 255)
			throw py::value_error("max_symbols must be from 0 to 255 (0: no limit), got " + std::to_string(maxSymbols));
		return ReaderOptions()
			.setEnabledFormats(FormatsOf(formats))
			.setSearchHard(tryHarder)
			.setScanRotated(tryRotate)
			.setScanInverted(tryInvert)
			.setUseDownscale(tryDownscale)
			.setPureSymbol(pure)
			.setBinarizerKind(static_cast<Binarizer>(EnumValue(BINARIZER, binarizer, "binarizer")))
			.setDefaultTextMode(static_cast<TextMode>(EnumValue(TEXT_MODE, textMode, "text_mode")))
			.setFallbackCharset(CharsetOf(charset, "charset"))
			.setMaxSymbols(maxSymbols)
			.setKeepInvalid(returnErrors);
	}
};

// An image to read: the view and the Python object that owns its pixels (kept alive for the read).
struct Input {
	py::object owner;
	ImageView view;
};

// A view of a uint8 array of the shape (h, w) or (h, w, channels) with 1, 3 or 4 channels (grey, RGB, RGBA with
// the alpha ignored), with the array's strides. Only a layout the view cannot describe is copied: channels that
// are not adjacent bytes, or strides beyond the range of int.
Input ArrayInput(py::array array)
{
	// Kind and size are tested together: bool and int8 arrays also have one-byte items, but their
	// kinds are 'b' and 'i', so they are refused rather than read as grey levels.
	auto dtype = array.dtype();
	if (dtype.kind() != 'u' || dtype.itemsize() != 1)
		throw py::type_error("image must be an array of uint8, not " + py::str(dtype).cast<std::string>());
	const auto ndim = array.ndim();
	// shape(2) exists only for three dimensions. Other arrays count as one channel here, and the
	// ndim test below refuses those that are not two-dimensional.
	const py::ssize_t channels = ndim == 3 ? array.shape(2) : 1;
	if ((ndim != 2 && ndim != 3) || (channels != 1 && channels != 3 && channels != 4))
		throw py::value_error("image must have the shape (height, width) or (height, width, channels) with 1, 3 or 4 "
							  "channels, not " +
							  py::str(array.attr("shape")).cast<std::string>());
	const py::ssize_t h = array.shape(0), w = array.shape(1);
	// The range is symmetric on purpose of sign: negative strides, as in the flipped array
	// a[::-1], are accepted and need no copy.
	auto fitsInt = [](py::ssize_t s) { return s >= -INT_MAX && s <= INT_MAX; };
	// For example a[:, :, ::-1] has a channel stride of -1 and is copied, as is a planar image
	// whose colours lie in separate blocks. The copy replaces `array`, so the pointer and the
	// strides must be read after this step; height and width do not change.
	if ((channels > 1 && array.strides(2) != 1) || !fitsInt(array.strides(0)) || !fitsInt(array.strides(1)))
		array = py::module_::import("numpy").attr("ascontiguousarray")(array);
	// Four channels become RGBX, so a pixel still takes four bytes while the last one is not used
	// as colour.
	const ImageFormat format = channels == 1 ? ImageFormat::Lum : channels == 3 ? ImageFormat::RGB : ImageFormat::RGBX;
	// Sizes above 65535 go on as 65536, which the reader refuses with its own message before reading a pixel.
	auto side = [](py::ssize_t n) { return static_cast<int>(std::min<py::ssize_t>(n, 65536)); };
	// Taken after the possible copy above, so that it points into the array which is returned as
	// the owner.
	const auto* data = static_cast<const uint8_t*>(array.data());
	ImageView view(data ? data : reinterpret_cast<const uint8_t*>(""), side(w), side(h), format,
				   static_cast<int>(array.strides(0)), static_cast<int>(array.strides(1)));
	// Moving the array hands over the reference to the Python object and leaves the pixels where
	// they are, so the pointer inside the view stays valid for as long as the owner is held.
	return {std::move(array), view};
}

// A zero stride means "default" to ImageView; an array whose rows (or pixels) all share one address (made with
// numpy.broadcast_to) is copied instead, so that the view describes it exactly.
py::array WithoutZeroStrides(py::array array)
{
	// Only the row and pixel axes matter here, since ArrayInput checks the channel stride itself.
	// An axis of length 1 is never stepped along, so its zero stride is harmless. A row broadcast
	// to (100, 200) has the strides (0, 1) and is copied to (200, 1). Arrays with fewer than two
	// axes pass through and are refused by ArrayInput.
	for (py::ssize_t i = 0; i < std::min<py::ssize_t>(array.ndim(), 2); ++i)
		if (array.strides(i) == 0 && array.shape(i) > 1)
			return py::module_::import("numpy").attr("ascontiguousarray")(array);
	return array;
}

// Sorts the accepted kinds of image into one Input. The order of the tests matters, because some
// objects would match more than one of them.
Input ImageInput(py::handle image)
{
	if (py::isinstance<py::array>(image))
		return ArrayInput(WithoutZeroStrides(py::reinterpret_borrow<py::array>(image)));
	// A memoryview of one dimension holds the bytes of a file; one of more dimensions holds pixels.
	const bool pixelView = py::isinstance<py::memoryview>(image) && image.attr("ndim").cast<int>() > 1;
	// Paths and file contents go through the Python loader, which decodes them with PIL and
	// returns a uint8 array. One-dimensional memoryviews belong here; those with more dimensions
	// are left for the array conversion below.
	if (py::isinstance<py::str>(image) || py::hasattr(image, "__fspath__") || py::isinstance<py::bytes>(image) ||
		py::isinstance<py::bytearray>(image) || (py::isinstance<py::memoryview>(image) && !pixelView))
		return ArrayInput(LOAD_IMAGE_FILE(image));
	// The class is looked up among the modules already loaded, so reading plain arrays does not
	// import PIL. This test must precede the array protocol below, which PIL images offer as well:
	// there a palette image would deliver its indices instead of its colours.
	if (py::handle pil = PIL_IMAGE_CLASS(); !pil.is_none() && py::isinstance(image, pil))
		return ArrayInput(PIL_TO_ARRAY(image));
	// asarray may share the memory of the source object and keep its strides, so the result needs
	// the same zero-stride check as an array passed in directly.
	if (pixelView || py::hasattr(image, "__array_interface__") || py::hasattr(image, "__array__"))
		return ArrayInput(WithoutZeroStrides(py::module_::import("numpy").attr("asarray")(image)));
	throw py::type_error("image must be a NumPy array, a PIL image, a path or the bytes of an image file, not " +
						 TypeName(image));
}

py::list ReadImage(py::handle image, const ReadArgs& args)
{
	const ReaderOptions options = args.options(); // checked first: the image may be a file to decode
	// Declared outside the unlocked block below: the owner keeps the pixels alive during the read,
	// and its Python reference is dropped only after the interpreter lock is held again.
	const Input input = ImageInput(image);
	// Plain C++ results, filled without the lock and turned into Python objects once it is back.
	std::vector<Result> results;
	{
		// Until the closing brace no Python object may be touched. The destructor takes the lock
		// back, also when ReadBarcodes throws, so the exception can be translated into a Python
		// one.
		py::gil_scoped_release unlocked;
		results = ReadBarcodes(input.view, options);
	}
	py::list res;
	for (auto& r : results)
		if (r.format() != BarcodeFormat::None) // pure mode returns an empty result when it finds nothing
			res.append(py::cast(std::move(r)));
	return res;
}

// ---- writing ----

bool IsLinear(BarcodeFormat format) { return BarcodeFormats(BarcodeFormat::LinearCodes).testFlag(format); }

// The arguments of one symbol to write, filled by position like ReadArgs. None in an optional
// field means that the caller did not give it.
struct WriteArgs {
	py::object content, format;
	py::object scale = py::none(), size = py::none(), margin = py::none(), ecc = py::none(), encoding = py::none(),
			   shape = py::none();
};

// Unlike FormatsOf, this accepts neither None nor an iterable, since a symbol is drawn in exactly
// one format.
BarcodeFormat SingleFormat(py::handle value)
{
	BarcodeFormats formats;
	if (py::isinstance(value, BARCODE_FORMAT))
		formats = static_cast<BarcodeFormat>(value.attr("value").cast<int>());
	else if (py::isinstance<py::str>(value))
		formats = BarcodeFormatsFromString(value.cast<std::string>());
	else
		throw py::type_error("format must be a BarcodeFormat or its name, not " + TypeName(value));
	// This refuses the empty set as well as unions such as "EAN-13,QRCode" or LinearCodes, and it
	// guarantees that begin() below has an element to return.
	if (formats.count() != 1) throw py::value_error("format must name one format, not '" + ToString(formats) + "'");
	return *formats.begin();
}

int IntArg(py::handle value, const char* arg, int lo, int hi)
{
	// Anything with __index__ (int, numpy.int64, ...) but bool, which would be a mistake here.
	PyObject* index = py::isinstance<py::bool_>(value) ? nullptr : PyNumber_Index(value.ptr());
	// A null index has two causes: a bool, for which no call was made, or a failed conversion,
	// which leaves a Python exception pending. That one is cleared so that the TypeError with the
	// argument's name takes its place.
	if (!index) {
		PyErr_Clear();
		throw py::type_error(std::string(arg) + " must be an int, not " + TypeName(value));
	}
	// PyNumber_Index returned a new reference; taking it over frees it on each way out, including
	// the throw below.
	const auto number = py::reinterpret_steal<py::int_>(index);
	int overflow = 0;
	// An integer too large for long long, such as 10**30, sets `overflow` and returns -1. The flag
	// is therefore tested first, and the message prints the Python number rather than v.
	const long long v = PyLong_AsLongLongAndOverflow(number.ptr(), &overflow);
	if (overflow || v < lo || v > hi)
		throw py::value_error(std::string(arg) + " must be from " + std::to_string(lo) + " to " + std::to_string(hi) +
							  ", got " + py::str(py::handle(number)).cast<std::string>());
	// Lossless, because v now lies between the two int limits.
	return static_cast<int>(v);
}

// Writes the content of `a` in the one format it names, at the given output size in pixels (0: one per module).
class Encoder {
public:
	// Checks all arguments before anything is drawn and stores them as settings and content.
	// Afterwards the object does not change, so operator() can be called several times with
	// different sizes, as WriteImage does.
	explicit Encoder(const WriteArgs& a)
	{
		const BarcodeFormat format = _settings.format = SingleFormat(a.format);
		const bool linear = IsLinear(format);
		const std::string name = ToString(format);
		// Without an ecc argument the setting keeps its initial value, which leaves the strength
		// to the format's default.
		if (!a.ecc.is_none()) {
			if (py::isinstance<py::str>(a.ecc)) {
				auto s = a.ecc.cast<std::string>();
				auto level = QRCodeEccLevel(s);
				if (!level)
					throw py::value_error("ecc must be 0-8 or, for QRCode, one of 'L', 'M', 'Q', 'H'; got '" + s + "'");
				// Tested after the letter itself, so an unknown string gets the general message,
				// while 'H' for another format gets the one that points to the numbers 0-8.
				if (format != BarcodeFormat::QRCode)
					throw py::value_error("ecc '" + s + "': the letters L, M, Q and H are QRCode levels; use 0-8 for " +
										  name);
				_settings.ecc = *level;
			} else {
				_settings.ecc = IntArg(a.ecc, "ecc", 0, 8);
			}
		}
		if (!a.margin.is_none()) _settings.margin = IntArg(a.margin, "margin", 0, 1000);
		if (!a.shape.is_none()) {
			if (format != BarcodeFormat::DataMatrix)
				throw py::value_error("shape applies to DataMatrix only, not " + name);
			auto s = py::isinstance<py::str>(a.shape) ? a.shape.cast<std::string>() : std::string();
			for (const auto& [shapeName, shape] : SYMBOL_SHAPE_NAMES)
				if (s == shapeName) _settings.shape = shape;
			// The loop sets the shape only on a match, so a shape still unset means that the name
			// is unknown or the argument was not a str.
			if (!_settings.shape)
				throw py::value_error("shape must be 'any', 'square' or 'rectangle', not " +
									  py::repr(a.shape).cast<std::string>());
		}
		const CharacterSet encoding = CharsetOf(a.encoding, "encoding");
		// Checked before the content is looked at, so a linear format refuses an encoding for str
		// and bytes alike.
		if (encoding != CharacterSet::Unknown && linear)
			throw py::value_error("encoding applies to 2D formats only; " + name + " has no character sets");

		if (py::isinstance<py::str>(a.content)) {
			// The cast delivers the str as UTF-8; the requested encoding, or Unknown when none was
			// given, travels along with it.
			_content = TextContent(format, a.content.cast<std::string>(), encoding);
		} else if (py::isinstance<py::bytes>(a.content) || py::isinstance<py::bytearray>(a.content)) {
			if (linear) throw py::value_error(name + " cannot carry arbitrary bytes; pass a str");
			// An encoding describes how text is turned into bytes. For content that is already
			// bytes it could have no effect, so it is refused rather than ignored.
			if (encoding != CharacterSet::Unknown)
				throw py::value_error("bytes are written unchanged and take no encoding");
			_content = BytesContent(std::string(py::bytes(a.content)));
		} else {
			throw py::type_error("content must be a str or bytes, not " + TypeName(a.content));
		}
	}

	BarcodeFormat format() const { return _settings.format; }

	// Draws the stored symbol. An invalid_argument from the writer, raised for instance for
	// content the format cannot hold, reaches Python as a ValueError with the writer's own
	// message.
	BitMatrix operator()(int width, int height) const
	{
		try {
			return WriteSymbol(_settings, _content, width, height);
		} catch (const std::invalid_argument& e) {
			throw py::value_error(e.what());
		}
	}

private:
	WriteSettings _settings;
	WriteContent _content;
};

// Black 0, white 255.
py::array_t<uint8_t> GreyArray(const BitMatrix& matrix)
{
	const auto grey = ToMatrix<uint8_t>(matrix, 0, 255);
	// The shape is (rows, columns), so height comes first. Without a base object pybind11 copies
	// the data, which is why the array may outlive the local `grey`.
	return py::array_t<uint8_t>({static_cast<py::ssize_t>(grey.height()), static_cast<py::ssize_t>(grey.width())},
								grey.data());
}

py::array_t<uint8_t> WriteImage(const WriteArgs& a)
{
	// Built first, so errors in the format, the content or the symbol settings are reported before
	// those in scale and size.
	const Encoder encode(a);
	const bool linear = IsLinear(encode.format());
	if (!a.scale.is_none() && !a.size.is_none()) throw py::value_error("scale and size exclude each other");
	// 2D symbols are scaled here, quiet zone included: given an output size, the writers keep their quiet zone in
	// pixels, so it would shrink to a fraction of its modules. Linear writers scale the quiet zone with the bars
	// and let them fill the height.
	if (!a.size.is_none()) {
		// A two-letter str also passes as a sequence of length 2, but IntArg then refuses its
		// first item as a width that is not an int.
		if (!py::isinstance<py::sequence>(a.size) || py::len(a.size) != 2)
			throw py::type_error("size must be a (width, height) pair, not " + py::repr(a.size).cast<std::string>());
		auto size = py::reinterpret_borrow<py::sequence>(a.size);
		const int w = IntArg(size[0], "width", 1, MAX_SIDE), h = IntArg(size[1], "height", 1, MAX_SIDE);
		// 8000x8000 has 64,000,000 pixels and passes; 20000x5000 has 100,000,000 and is refused
		// although both sides are within MAX_SIDE.
		if (static_cast<long long>(w) * h > MAX_PIXELS)
			throw py::value_error("size " + std::to_string(w) + "x" + std::to_string(h) + " has more than " +
								  std::to_string(MAX_PIXELS) + " pixels");
		BitMatrix modules = encode(0, linear ? 1 : 0); // one pixel per module, with the quiet zone
		// Inflate gets a copy because the size of `modules` is still needed for the error message
		// below. Its margin is 0 since the modules already include the quiet zone.
		BitMatrix matrix = linear ? encode(w, h) : Inflate(modules.copy(), w, h, 0);
		// A result larger than requested shows that the symbol does not fit even at one pixel per
		// module, so the message names the module size as the minimum.
		if (matrix.width() > w || matrix.height() > h)
			throw py::value_error("size " + std::to_string(w) + "x" + std::to_string(h) + " is too small: this " +
								  ToString(encode.format()) + " symbol needs at least " +
								  std::to_string(modules.width()) + "x" + std::to_string(modules.height()) + " pixels");
		return GreyArray(matrix);
	}
	const int scale =
		a.scale.is_none() ? (linear ? DEFAULT_SCALE_LINEAR : DEFAULT_SCALE_2D) : IntArg(a.scale, "scale", 1, MAX_SCALE);
	// One row is enough for a linear symbol here, because only its width in modules is used.
	BitMatrix modules = encode(0, linear ? 1 : 0);
	const long long w = static_cast<long long>(modules.width()) * scale;
	// A linear symbol takes its height from the constant, not from the single row drawn above.
	// With the default scales, a 2D symbol of 29x29 modules becomes 116x116 pixels, and a linear
	// one 113 modules wide becomes 226x100.
	const long long h = static_cast<long long>(linear ? LINEAR_HEIGHT : modules.height()) * scale;
	// Checked before the full image is drawn: 201 modules at scale 100 would be 20100 pixels wide
	// and are refused. Passing this test also means that both sides fit the int casts below.
	if (w > MAX_SIDE || h > MAX_SIDE || w * h > MAX_PIXELS)
		throw py::value_error("the image would be " + std::to_string(w) + "x" + std::to_string(h) +
							  " pixels, too large; use a smaller scale");
	// Linear symbols are drawn again at the final size so that the bars fill the height. For 2D
	// symbols both sides are exact multiples of the module counts, so each module becomes a square
	// of `scale` pixels.
	return GreyArray(linear ? encode(static_cast<int>(w), static_cast<int>(h))
							: Inflate(std::move(modules), static_cast<int>(w), static_cast<int>(h), 0));
}

std::string WriteSvg(const WriteArgs& a)
{
	const Encoder encode(a);
	// The width 0 asks for one unit per module; an SVG can be enlarged without loss, so no scale
	// is applied.
	return ToSVG(encode(0, IsLinear(encode.format()) ? LINEAR_HEIGHT : 0));
}

// ---- results ----

py::object FormatObject(BarcodeFormat format) { return BARCODE_FORMAT(static_cast<int>(format)); }

py::tuple Position(const Result& r)
{
	py::tuple res(4);
	// Each corner becomes an (x, y) tuple, in the order in which the result stores them.
	for (int i = 0; i < 4; ++i) res[i] = py::make_tuple(r.position()[i].x, r.position()[i].y);
	return res;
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
	// Covers the kind of an Error that reports no failure, so the function returns a string for
	// any value.
	default:
		return "None";
	}
}

} // namespace

// The order of the steps matters: the helper functions and format list come first, then the Python
// part runs, then the handles are filled from it, and last come the functions whose default
// arguments are members of the new enums.
PYBIND11_MODULE(symbra, m)
{
	m.doc() = "Reading and writing barcodes: read_barcodes() finds the symbols in an image (a NumPy array, a PIL "
			  "image, a path or the bytes of an image file); write_barcode() draws one as a NumPy array.";
	m.attr("__version__") = Version();

	// This helper and the next one stay in the module after loading, because BarcodeFormat.__str__
	// and from_str look them up by name each time they are called.
	m.def("_format_name", [](int value) { return ToString(BarcodeFormats(static_cast<BarcodeFormat>(value))); });
	// Returns the formats as one plain bit mask, from which from_str builds the flag. For two
	// formats it is the bitwise or of their values.
	m.def("_formats_from_str", [](const std::string& text) {
		int bits = 0;
		for (BarcodeFormat f : BarcodeFormatsFromString(text)) bits |= static_cast<int>(f);
		return bits;
	});
	// The members of BarcodeFormat: every single format, the two sets, and Any for all single formats.
	py::list members;
	int allFormats = 0;
	for (int bit = 0; bit < BarcodeFormats::BitCount(); ++bit) {
		const auto format = static_cast<BarcodeFormat>(1u << bit);
		// A bit without a name belongs to no format; it gets no member and does not count towards
		// Any.
		if (ToString(format).empty()) continue;
		members.append(py::make_tuple(PythonName(format), static_cast<int>(format)));
		allFormats |= static_cast<int>(format);
	}
	// Added after the single formats. Their values have several bits, so in the flag they act as
	// names for a combination of the members above.
	for (auto set : {BarcodeFormat::LinearCodes, BarcodeFormat::MatrixCodes})
		members.append(py::make_tuple(PythonName(set), static_cast<int>(set)));
	m.attr("_FORMAT_MEMBERS") = members;
	m.attr("_ALL_FORMATS") = allFormats;
	// Running in the module's own namespace makes the classes and functions attributes of the
	// module. It also lets to_pil find write_barcode, which is defined further down, because the
	// name is looked up only when to_pil is called.
	py::exec(PYTHON_PART, m.attr("__dict__"));
	// The two lists were needed only while the enum was being built, so they do not remain visible
	// in the module.
	py::delattr(m, "_FORMAT_MEMBERS");
	py::delattr(m, "_ALL_FORMATS");
	// release() gives up the owning object without lowering the reference count, so the plain
	// handle stays valid. An owning static object would instead drop its reference during program
	// exit, when the interpreter may already be gone.
	BARCODE_FORMAT = py::object(m.attr("BarcodeFormat")).release();
	BINARIZER = py::object(m.attr("Binarizer")).release();
	TEXT_MODE = py::object(m.attr("TextMode")).release();
	SEQUENCE = py::object(m.attr("Sequence")).release();
	PIL_TO_ARRAY = py::object(m.attr("_pil_to_array")).release();
	LOAD_IMAGE_FILE = py::object(m.attr("_load_image_file")).release();
	PIL_IMAGE_CLASS = py::object(m.attr("_pil_image_class")).release();

	// Registering the type is what allows py::cast(r.error()) in the Barcode properties below to
	// make a Python object of it.
	py::class_<Error>(m, "Error", "What went wrong while decoding a symbol (a value, not an exception).")
		.def_property_readonly(
			"kind", [](const Error& e) { return ErrorKindName(e.kind()); }, "'Format', 'Checksum' or 'Unsupported'.")
		.def_property_readonly(
			"message", [](const Error& e) { return Str(e.message()); }, "Details, may be empty.")
		.def("__str__", [](const Error& e) { return Str(ToString(e)); })
		.def("__repr__", [](const Error& e) {
			// Python's own repr adds the quotes and escapes, so control characters in a message
			// stay readable.
			return "Error(kind=" + py::repr(py::str(ErrorKindName(e.kind()))).cast<std::string>() +
				   ", message=" + py::repr(Str(e.message())).cast<std::string>() + ")";
		});

	// No constructor is exposed: Python code receives these objects from the read functions and
	// cannot build one.
	py::class_<Result>(m, "Barcode", "A symbol found in an image.")
		.def_property_readonly(
			"format", [](const Result& r) { return FormatObject(r.format()); }, "The symbology, a BarcodeFormat.")
		.def_property_readonly(
			"text", [](const Result& r) { return Str(r.text()); }, "The content as text, in the read's text_mode.")
		.def_property_readonly(
			"bytes",
			[](const Result& r) {
				// The length is given explicitly because decoded bytes may contain zeros, which
				// would otherwise end the data.
				return py::bytes(reinterpret_cast<const char*>(r.bytes().data()), r.bytes().size());
			},
			"The decoded bytes, without ECI designators.")
		.def_property_readonly("position", &Position,
							   "The four corners ((x, y) pixel coordinates): top-left, top-right, bottom-right, "
							   "bottom-left of the symbol as it reads.")
		.def_property_readonly("orientation", &Result::orientation,
							   "Reading direction in degrees: 0 upright, 90 turned a quarter turn clockwise.")
		.def_property_readonly(
			"symbology_identifier", [](const Result& r) { return Str(r.symbologyIdentifier()); },
			"The symbology identifier (\"]Q1\"), '' when the symbology has none.")
		.def_property_readonly(
			"ec_level", [](const Result& r) { return Str(r.ecLevel()); },
			"Error-correction level as the symbology names it.")
		.def_property_readonly(
			"version", [](const Result& r) { return Str(r.version()); },
			"Symbol version, '' when the symbology has none.")
		.def_property_readonly("is_mirrored", &Result::isMirrored, "The symbol was read mirrored.")
		.def_property_readonly("is_inverted", &Result::isInverted, "The symbol was read light on dark.")
		.def_property_readonly(
			"sequence",
			[](const Result& r) -> py::object {
				// None only if both numbers are negative. A symbol with a known index but an
				// unknown count still gets a Sequence, with -1 as its size.
				if (r.sequenceIndex() < 0 && r.sequenceSize() < 0) return py::none();
				return SEQUENCE(r.sequenceIndex(), r.sequenceSize(), Str(r.sequenceId()));
			},
			"Its place in a structured-append sequence (a Sequence), or None.")
		.def_property_readonly(
			"error", [](const Result& r) -> py::object { return r.error() ? py::cast(r.error()) : py::none(); },
			"The decoding error (an Error; only with return_errors=True), or None.")
		.def_property_readonly("valid", &Result::isValid, "Decoded without error.")
		.def("__repr__", [](const Result& r) {
			std::string s = "Barcode(format=" + py::str(FormatObject(r.format())).cast<std::string>() +
							", text=" + py::repr(Str(r.text())).cast<std::string>() +
							", position=" + py::repr(Position(r)).cast<std::string>();
			if (r.error()) s += ", error=" + py::repr(py::cast(r.error())).cast<std::string>();
			return s + ")";
		});

	// Default arguments are evaluated once, when the functions are defined, so the enum handles
	// must be filled by now.
	const py::object hybrid = BINARIZER.attr("Hybrid"), humanReadable = TEXT_MODE.attr("HumanReadable");
	// The shared body of read_barcodes and read_barcode. Its parameters follow the fields of
	// ReadArgs, as the braced list below relies on that order.
	auto read = [](py::handle image, py::object formats, bool tryHarder, bool tryRotate, bool tryInvert,
				   bool tryDownscale, bool pure, py::object binarizer, py::object textMode, py::object charset,
				   int maxSymbols, bool returnErrors) {
		return ReadImage(image, {formats, tryHarder, tryRotate, tryInvert, tryDownscale, pure, binarizer, textMode,
								 charset, maxSymbols, returnErrors});
	};
// The argument list shared by the two read functions. Names are matched to the lambda parameters
// by position, so a new option has to be added at the same place in ReadArgs, in the lambdas and
// here, and also in _read_seconds, which spells out its own list because of `repeat`.
#define SB_READ_ARGS                                                                                                   \
	py::arg("image"), py::kw_only(),                                                                                   \
		py::arg("formats") = py::none(), py::arg("try_harder") = true, py::arg("try_rotate") = true,                   \
		py::arg("try_invert") = true, py::arg("try_downscale") = true, py::arg("pure") = false,                        \
		py::arg("binarizer") = hybrid, py::arg("text_mode") = humanReadable, py::arg("charset") = py::none(),          \
		py::arg("max_symbols") = 255, py::arg("return_errors") = false

	m.def("read_barcodes", read, SB_READ_ARGS,
		  R"(Finds and decodes the barcodes in `image`; returns a list of Barcode in the order found.

image: a NumPy uint8 array of the shape (h, w) grey, (h, w, 3) RGB or (h, w, 4) RGBA (alpha ignored), with any
    strides (read in place, not copied); a PIL image; a path (str or os.PathLike) or the bytes of an image file.
formats: the formats to look for (a BarcodeFormat, a name list like "QRCode,EAN-13" or an iterable); None: all.
try_harder: spend more effort on hard images. try_rotate: also look for turned linear symbols.
try_invert: also look for light-on-dark symbols. try_downscale: also read reduced copies of large images.
pure: the image holds exactly one upright symbol with a quiet zone (faster).
binarizer, text_mode: a Binarizer and TextMode (or their names). charset: the character set of bytes
    without an ECI designator (e.g. "ISO-8859-1", "SJIS"); None: guessed.
max_symbols: stop after this many symbols (0-255, 0: no limit).
return_errors: also return symbols that failed to decode, with their error.

Raises TypeError or ValueError for bad arguments. The interpreter lock is released while reading.)");
	m.def(
		"read_barcode",
		[read](py::handle image, py::object formats, bool tryHarder, bool tryRotate, bool tryInvert, bool tryDownscale,
			   bool pure, py::object binarizer, py::object textMode, py::object charset, int, bool returnErrors) {
			// max_symbols is accepted because the argument list is shared, but the unnamed
			// parameter is not used: the limit passed on is 1, so the search can end at the first
			// symbol.
			py::list found = read(image, formats, tryHarder, tryRotate, tryInvert, tryDownscale, pure, binarizer,
								  textMode, charset, 1, returnErrors);
			// The list is tested first because found[0] would raise on an empty one. Both branches
			// are wrapped in py::object since the conditional needs a common type.
			return found.empty() ? py::object(py::none()) : py::object(found[0]);
		},
		SB_READ_ARGS, "Like read_barcodes(...), but returns only the first barcode found, or None.");
	m.def(
		"_read_seconds",
		[](py::handle image, int repeat, py::object formats, bool tryHarder, bool tryRotate, bool tryInvert,
		   bool tryDownscale, bool pure, py::object binarizer, py::object textMode, py::object charset, int maxSymbols,
		   bool returnErrors) {
			// The image and the options are converted before the clock starts, so decoding a file
			// or copying an array does not count towards the time.
			const Input input = ImageInput(image);
			const ReaderOptions options = ReadArgs{formats,   tryHarder, tryRotate, tryInvert,  tryDownscale, pure,
												   binarizer, textMode,  charset,   maxSymbols, returnErrors}
											  .options();
			// Released once for all repeats and before the clock starts. The elapsed time is a
			// plain double, so nothing after this line needs the lock; `input` is destroyed only
			// after it has been taken back.
			py::gil_scoped_release unlocked;
			auto start = std::chrono::steady_clock::now();
			// The results are dropped at once, so building Python objects is not part of the
			// measurement. With a repeat of 0 or less the loop does not run.
			for (int i = 0; i < repeat; ++i) ReadBarcodes(input.view, options);
			return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
		},
		py::arg("image"), py::arg("repeat"), py::kw_only(), py::arg("formats") = py::none(),
		py::arg("try_harder") = true, py::arg("try_rotate") = true, py::arg("try_invert") = true,
		py::arg("try_downscale") = true, py::arg("pure") = false, py::arg("binarizer") = hybrid,
		py::arg("text_mode") = humanReadable, py::arg("charset") = py::none(), py::arg("max_symbols") = 255,
		py::arg("return_errors") = false,
		"Seconds that `repeat` reads of `image` take in C++ alone (for benchmarks: the same view and options as "
		"read_barcodes).");
#undef SB_READ_ARGS

	m.def(
		"write_barcode",
		[](py::object content, py::object format, py::object scale, py::object size, py::object margin, py::object ecc,
		   py::object encoding, py::object shape) {
			// The braced list fills WriteArgs by position and must follow its field order.
			return WriteImage({content, format, scale, size, margin, ecc, encoding, shape});
		},
		py::arg("content"), py::arg("format"), py::kw_only(), py::arg("scale") = py::none(),
		py::arg("size") = py::none(), py::arg("margin") = py::none(), py::arg("ecc") = py::none(),
		py::arg("encoding") = py::none(), py::arg("shape") = py::none(),
		R"(Draws `content` as a barcode of `format`; returns a uint8 array of the shape (h, w), 0 black, 255 white.

content: a str, or bytes (2D formats) written unchanged. Text beyond ISO-8859-1 is written as UTF-8 with an
    ECI designator unless `encoding` names a character set.
format: one BarcodeFormat (or its name) that can be written.
scale: pixels per module (1-100; default 4, linear formats 2 with bars 50 modules high).
size: (width, height) in pixels instead of scale; the symbol is scaled by the largest whole number that fits
    and centred (linear formats: the bars fill the height).
margin: quiet zone in modules (linear formats: both sides together); None: the format's own.
ecc: error-correction strength 0-8 (QRCode also 'L', 'M', 'Q', 'H'); None: the format's default.
encoding: character set of the encoded text (2D formats), e.g. "UTF-8", "Shift_JIS".
shape: DataMatrix only: 'any', 'square' or 'rectangle'.

Raises TypeError or ValueError for bad arguments and for content the format cannot hold.)");
	m.def(
		"to_svg",
		[](py::object content, py::object format, py::object margin, py::object ecc, py::object encoding,
		   py::object shape) {
			// The two None values stand in the places of scale and size, which to_svg does not
			// offer.
			return WriteSvg({content, format, py::none(), py::none(), margin, ecc, encoding, shape});
		},
		py::arg("content"), py::arg("format"), py::kw_only(), py::arg("margin") = py::none(),
		py::arg("ecc") = py::none(), py::arg("encoding") = py::none(), py::arg("shape") = py::none(),
		"The symbol of write_barcode(...) as an SVG document, one unit per module (linear formats 50 units high).");
}
