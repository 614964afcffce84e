#pragma once

// Harnesses of the writers: arbitrary text, settings and sizes. A writer either throws std::invalid_argument
// (its documented refusal) or writes a symbol that reads back to the text: through ReadBarcodes on the
// rendered matrix, whose results must lie inside the image, and, for Data Matrix, Aztec and PDF417, through
// the family decoder after up to the correctable number of codeword errors have been put into the symbol.

#include "FuzzHarness.h"

#include "../test/pdf417/PDFTestSymbol.h"
#include "MultiFormatWriter.h"
#include "aztec/AZDecoder.h"
#include "aztec/AZDetector.h"
#include "aztec/AZDetectorResult.h"
#include "aztec/AZEncoder.h"
#include "aztec/AZWriter.h"
#include "datamatrix/DMDecoder.h"
#include "datamatrix/DMVersion.h"
#include "datamatrix/DMWriter.h"
#include "oned/ODCodabarWriter.h"
#include "oned/ODCode128Writer.h"
#include "oned/ODCode39Reader.h"
#include "oned/ODCode39Writer.h"
#include "oned/ODCode93Writer.h"
#include "oned/ODEAN13Writer.h"
#include "oned/ODEAN8Writer.h"
#include "oned/ODITFWriter.h"
#include "oned/ODUPCAWriter.h"
#include "oned/ODUPCEWriter.h"
#include "oned/ODWriterHelper.h"
#include "pdf417/PDFDecoder.h"
#include "pdf417/PDFHighLevelEncoder.h"
#include "pdf417/PDFScanningDecoder.h"
#include "pdf417/PDFWriter.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace Symbra::Fuzz {

using Bytes4 = std::array<uint8_t, 4>;

inline constexpr size_t WRITE_MAX_TEXT_2D = 1200;
inline constexpr size_t WRITE_MAX_TEXT_LINEAR = 120;

// Runs a writer: "" and `out` set on success, "" and `out` empty on a refusal, else the fault.
inline std::string RunWriter(const char* name, const std::function<BitMatrix()>& write, BitMatrix& out)
{
	try {
		out = write();
	} catch (const std::invalid_argument& e) {
		if (!*e.what()) return std::string(name) + " threw invalid_argument without a message";
		out = BitMatrix();
		return {};
	} catch (const std::exception& e) {
		return std::string(name) + " threw: " + e.what();
	}
	if (out.width() <= 0 || out.height() <= 0) return std::string(name) + " returned an empty matrix";
	return {};
}

// The matrix as a luminance image with a white border, read with ReadBarcodes for one format (pure mode
// first, then scanning). Checks that every result lies inside the image.
struct ReadBack {
	bool found = false;
	std::string text;  // TextMode::Decoded
	std::string bytes; // raw bytes
	std::string error; // a broken property
};

inline ReadBack ReadMatrix(const BitMatrix& m, BarcodeFormat format, bool code39FullAscii = true)
{
	ReadBack rb;
	const int border = 16 + m.width() / 8;
	const int w = m.width() + 2 * border, h = m.height() + 2 * border;
	std::vector<uint8_t> lum(static_cast<size_t>(w) * h, 255);
	for (int y = 0; y < m.height(); ++y)
		for (int x = 0; x < m.width(); ++x)
			if (m.get(x, y)) lum[static_cast<size_t>(y + border) * w + x + border] = 0;
	for (bool pure : {true, false}) {
		const auto results = ReadBarcodes(ImageView(lum.data(), w, h, ImageFormat::Lum),
										  ReaderOptions()
											  .setEnabledFormats(format)
											  .setPureSymbol(pure)
											  .setCode39FullAscii(code39FullAscii)
											  .setScanRotated(!pure) // the PDF417 writer may turn the symbol
											  .setScanInverted(false));
		for (const auto& r : results)
			for (const auto& p : r.position())
				if (p.x < 0 || p.x > w || p.y < 0 || p.y > h) { // corners may lie on the edge
					rb.error = "result position (" + std::to_string(p.x) + "," + std::to_string(p.y) +
							   ") outside the " + std::to_string(w) + "x" + std::to_string(h) + " image";
					return rb;
				}
		for (const auto& r : results)
			if (r.isValid()) {
				rb.found = true;
				rb.text = r.text(TextMode::Decoded);
				rb.bytes.assign(r.bytes().begin(), r.bytes().end());
				return rb;
			}
	}
	return rb;
}

// GS1 text that starts with a separator writes FNC1 twice, which reads as FNC1 in second position (an
// application indicator): such a symbol does not read back as written.
inline bool Gs1StartsWithSeparator(bool gs1, const std::wstring& text)
{
	return gs1 && !text.empty() && text[0] == 0x1D;
}

inline std::string MatrixSize(const BitMatrix& m)
{
	return std::to_string(m.width()) + "x" + std::to_string(m.height());
}

inline bool IsAscii(const std::string& s)
{
	return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The bytes a 2D writer puts into the symbol for `text` in `cs` (Unknown: ISO-8859-1); false when they
// cannot be predicted here.
inline bool ExpectedBytes(const std::string& text, CharacterSet cs, std::string& bytes)
{
	if (cs == CharacterSet::BINARY) return false;
	try {
		TextEncoder::GetBytes(FromUtf8(text), cs == CharacterSet::Unknown ? CharacterSet::ISO8859_1 : cs, bytes);
	} catch (const std::exception&) {
		return false;
	}
	return true;
}

// A size on a small scale: mostly 0 (the smallest), sometimes a few hundred pixels, rarely negative.
inline int FuzzSize(uint8_t b, int step) { return b < 8 ? -static_cast<int>(b) : b < 128 ? 0 : (b - 128) * step; }

// A quiet zone / margin: -1 (default) .. 10, or an extreme value.
inline int FuzzQuiet(uint8_t b)
{
	return b < 240 ? b % 12 - 1 : b < 248 ? 0x7FFFFFFF - (b & 7) : -0x7FFFFFFF - 1 + (b & 7);
}

inline CharacterSet FuzzCharset(uint8_t b)
{
	return static_cast<CharacterSet>(b % static_cast<int>(CharacterSet::CharsetCount));
}

// Picks `count` distinct positions among `n` from the fuzzer bytes.
inline std::vector<int> PickPositions(ByteReader& in, int count, int n)
{
	std::vector<int> picked;
	if (n <= 0) return picked;
	for (int i = 0; i < count && static_cast<int>(picked.size()) < n; ++i) {
		int p = in.u16() % n;
		while (std::find(picked.begin(), picked.end(), p) != picked.end()) p = (p + 1) % n;
		picked.push_back(p);
	}
	return picked;
}

// ---------------------------------------------------------------------------------------------------------
// DataMatrix::Writer.
//
// Layout: shape, min width, min height, max width, max height (0: -1, else 8..), quiet zone, encoding,
// width, height, switches (GS1, wide overload), error count, 4 bytes of error positions (2 each); then the
// text.

inline std::string DMWithErrors(const BitMatrix& symbol, ByteReader& errors, int errorCount, const std::string& expect)
{
	const auto* v = DataMatrix::VersionForDimensions(symbol.height(), symbol.width());
	if (!v) return "written symbol has no Data Matrix size";
	// Each flipped module of a data region changes at most one codeword of one block.
	const int count = std::min(errorCount, v->ecPerBlock / 2);
	const int areaW = v->dataAreaWidth(), areaH = v->dataAreaHeight();
	BitMatrix bad = symbol.copy();
	for (int p : PickPositions(errors, count, areaW * areaH)) {
		const int cx = p % areaW, cy = p / areaW;
		const int x = cx / v->regionColumns * (v->regionColumns + 2) + 1 + cx % v->regionColumns;
		const int y = cy / v->regionRows * (v->regionRows + 2) + 1 + cy % v->regionRows;
		bad.flip(x, y);
	}
	const DecoderResult res = DataMatrix::Decode(bad);
	if (!res.isValid()) return "symbol with " + std::to_string(count) + " module errors does not decode";
	if (std::string(res.content.bytes.begin(), res.content.bytes.end()) != expect)
		return "symbol with module errors decodes to other bytes";
	return {};
}

inline std::string FuzzDMWriter(const uint8_t* data, size_t size)
{
	ByteReader in(data, size);
	const auto shape = static_cast<DataMatrix::SymbolShape>(in.u8() % 3);
	int bounds[4];
	for (auto& b : bounds) {
		const uint8_t v = in.u8();
		b = v == 0 ? -1 : v < 8 ? v : 8 + (v - 8) % 140;
	}
	const int quietZone = FuzzQuiet(in.u8());
	const CharacterSet encoding = FuzzCharset(in.u8());
	const int width = FuzzSize(in.u8(), 2), height = FuzzSize(in.u8(), 2);
	const uint8_t switches = in.u8();
	const bool gs1 = switches & 1, wide = switches & 2;
	const int errorCount = in.u8();
	const Bytes4 positions = {in.u8(), in.u8(), in.u8(), in.u8()};
	const std::string text(reinterpret_cast<const char*>(in.data()), std::min(in.size(), WRITE_MAX_TEXT_2D));

	DataMatrix::Writer writer;
	writer.setShape(shape)
		.setMinSize(bounds[0], bounds[1])
		.setMaxSize(bounds[2], bounds[3])
		.setQuietZone(quietZone)
		.setEncoding(encoding)
		.setGs1(gs1);
	BitMatrix out;
	auto err = RunWriter(
		"DataMatrix::Writer",
		[&] { return wide ? writer.encode(FromUtf8(text), width, height) : writer.encode(text, width, height); }, out);
	if (!err.empty() || out.empty()) return err;

	if (Gs1StartsWithSeparator(gs1, FromUtf8(text))) return {};
	const BitMatrix symbol = writer.setQuietZone(0).encode(FromUtf8(text), 0, 0);
	const ReadBack rb = ReadMatrix(out, BarcodeFormat::DataMatrix);
	if (!rb.error.empty()) return rb.error;
	if (!rb.found) return "written Data Matrix does not read back (" + MatrixSize(out) + ")";
	std::string expect;
	if (gs1 || !ExpectedBytes(text, encoding, expect)) expect = rb.bytes;
	if (rb.bytes != expect) return "Data Matrix reads back other bytes";
	ByteReader errors(positions.data(), positions.size());
	return DMWithErrors(symbol, errors, errorCount, expect);
}

// ---------------------------------------------------------------------------------------------------------
// Aztec::Writer.
//
// Layout: encoding, ECC percent, layers, quiet zone, width, height, switches (GS1, wide overload), error
// count, 4 bytes of error positions; then the text.

inline std::string AztecWithErrors(const BitMatrix& symbol, ByteReader& errors, int errorCount,
								   const std::string& expect)
{
	// the detector wants the light ring around the symbol
	Aztec::DetectorResult det = Aztec::Detect(Inflate(symbol.copy(), 0, 0, 2), true, false);
	if (!det.isValid()) return "written Aztec symbol is not detected";
	if (det.runeNumber >= 0) return {};
	const int wordBits = Aztec::CodewordBits(det.layerCount);
	const int total = Aztec::TotalBitsInLayers(det.layerCount, det.compactForm) / wordBits;
	const int count = std::min(errorCount, (total - det.dataBlockCount) / 2);
	// Flip modules of the data layers only: outside the bullseye and mode message, off the reference grid.
	const int n = det.bits().width(), c = n / 2, core = det.compactForm ? 5 : 7;
	std::vector<int> cells;
	for (int y = 0; y < n; ++y)
		for (int x = 0; x < n; ++x)
			if (std::max(std::abs(x - c), std::abs(y - c)) > core &&
				(det.compactForm || ((x - c) % 16 != 0 && (y - c) % 16 != 0)))
				cells.push_back(y * n + x);
	BitMatrix bad = det.bits().copy();
	for (int p : PickPositions(errors, count, static_cast<int>(cells.size()))) bad.flip(cells[p] % n, cells[p] / n);
	Aztec::DetectorResult corrupted(Symbra::DetectorResult(std::move(bad), {}), det.compactForm, det.dataBlockCount,
									det.layerCount, det.readerProgramming, false, -1);
	const DecoderResult res = Aztec::Decode(corrupted);
	if (!res.isValid()) return "Aztec symbol with " + std::to_string(count) + " module errors does not decode";
	if (std::string(res.content.bytes.begin(), res.content.bytes.end()) != expect)
		return "Aztec symbol with module errors decodes to other bytes";
	return {};
}

inline std::string FuzzAztecWriter(const uint8_t* data, size_t size)
{
	ByteReader in(data, size);
	const CharacterSet encoding = FuzzCharset(in.u8());
	const uint8_t eccByte = in.u8();
	const int eccPercent = eccByte < 240 ? eccByte % 101 : static_cast<int>(eccByte) - 248;
	const uint8_t layerByte = in.u8();
	const int layers = layerByte < 240 ? layerByte % 37 - 4 : layerByte < 248 ? 255 : static_cast<int>(layerByte);
	const int quietZone = FuzzQuiet(in.u8());
	const int width = FuzzSize(in.u8(), 2), height = FuzzSize(in.u8(), 2);
	const uint8_t switches = in.u8();
	const bool gs1 = switches & 1, wide = switches & 2;
	const int errorCount = in.u8();
	const Bytes4 positions = {in.u8(), in.u8(), in.u8(), in.u8()};
	const std::string text(reinterpret_cast<const char*>(in.data()), std::min(in.size(), WRITE_MAX_TEXT_2D));

	Aztec::Writer writer;
	writer.setEncoding(encoding).setEccPercent(eccPercent).setLayers(layers).setQuietZone(quietZone).setGs1(gs1);
	BitMatrix out;
	auto err = RunWriter(
		"Aztec::Writer",
		[&] { return wide ? writer.encode(FromUtf8(text), width, height) : writer.encode(text, width, height); }, out);
	if (!err.empty() || out.empty()) return err;

	if (Gs1StartsWithSeparator(gs1, FromUtf8(text))) return {};
	const BitMatrix symbol = writer.setQuietZone(0).encode(FromUtf8(text), 0, 0);
	const ReadBack rb = ReadMatrix(out, BarcodeFormat::Aztec);
	if (!rb.error.empty()) return rb.error;
	if (!rb.found) return "written Aztec symbol does not read back (" + MatrixSize(out) + ")";
	std::string expect;
	if (layers == 255) {
		// A rune holds one byte value and no ECI or FNC1; it reads back as the value's three-digit number.
		const bool plain =
			encoding == CharacterSet::ISO8859_1 || encoding == CharacterSet::ASCII || encoding == CharacterSet::Unknown;
		if (gs1 || !plain || !ExpectedBytes(text, encoding, expect) || expect.size() != 1)
			return "Aztec::Writer wrote a rune that cannot hold the text";
		const int value = static_cast<uint8_t>(expect[0]);
		expect = {static_cast<char>('0' + value / 100), static_cast<char>('0' + value / 10 % 10),
				  static_cast<char>('0' + value % 10)};
	} else if (gs1 || !ExpectedBytes(text, encoding, expect)) {
		expect = rb.bytes;
	}
	if (rb.bytes != expect) return "Aztec symbol reads back other bytes";
	ByteReader errors(positions.data(), positions.size());
	return AztecWithErrors(symbol, errors, errorCount, expect);
}

// ---------------------------------------------------------------------------------------------------------
// Pdf417::Writer.
//
// Layout: encoding, error-correction level, compaction, compact switch, dimension bytes (min and max
// columns and rows), margin, width, height, switches (wide overload), error count, 4 bytes of error
// positions; then the text.

inline std::string FuzzPDFWriter(const uint8_t* data, size_t size)
{
	ByteReader in(data, size);
	const CharacterSet encoding = FuzzCharset(in.u8());
	const int ecLevel = static_cast<int>(in.u8() % 12) - 2;
	const auto compaction = static_cast<Pdf417::Compaction>(in.u8() % 4);
	const bool compact = in.u8() & 1;
	int dims[4];
	for (auto& d : dims) d = static_cast<int>(in.u8()) - 2;
	const int margin = FuzzQuiet(in.u8());
	const int width = FuzzSize(in.u8(), 4), height = FuzzSize(in.u8(), 4);
	const bool wide = in.u8() & 1;
	const int errorCount = in.u8();
	const Bytes4 positions = {in.u8(), in.u8(), in.u8(), in.u8()};
	const std::string text(reinterpret_cast<const char*>(in.data()), std::min(in.size(), WRITE_MAX_TEXT_2D / 2));

	Pdf417::Writer writer;
	try {
		writer.setDimensions(dims[0], dims[1], dims[2], dims[3]);
	} catch (const std::invalid_argument&) {
	} catch (const std::exception& e) {
		return std::string("setDimensions threw: ") + e.what();
	}
	writer.setErrorCorrectionLevel(ecLevel)
		.setCompaction(compaction)
		.setCompact(compact)
		.setEncoding(encoding)
		.setMargin(margin);
	BitMatrix out;
	auto err = RunWriter(
		"Pdf417::Writer",
		[&] { return wide ? writer.encode(FromUtf8(text), width, height) : writer.encode(text, width, height); }, out);
	if (!err.empty() || out.empty()) return err;

	const ReadBack rb = ReadMatrix(out, BarcodeFormat::PDF417);
	if (!rb.error.empty()) return rb.error;
	if (!rb.found) return "written PDF417 symbol does not read back (" + MatrixSize(out) + ")";
	std::string expect;
	if (!ExpectedBytes(text, encoding, expect)) expect = rb.bytes;
	if (rb.bytes != expect) return "PDF417 symbol reads back other bytes";

	// The same codewords with up to the correctable number of errors decode to the same bytes.
	std::vector<int> cw;
	try {
		cw = Pdf417::HighLevelEncoder::EncodeHighLevel(
			FromUtf8(text), compaction, encoding == CharacterSet::Unknown ? CharacterSet::ISO8859_1 : encoding);
	} catch (const std::invalid_argument&) {
		return {};
	}
	cw.insert(cw.begin(), static_cast<int>(cw.size()) + 1);
	const int level = ecLevel < 0 ? 2 : ecLevel;
	const int ecCount = 1 << (level + 1);
	if (cw.size() + ecCount > 928) return {};
	const auto ec = Pdf417::Testing::ErrorCorrection(cw, ecCount);
	cw.insert(cw.end(), ec.begin(), ec.end());
	ByteReader errors(positions.data(), positions.size());
	const int count = std::min(errorCount, ecCount / 2);
	for (int p : PickPositions(errors, count, static_cast<int>(cw.size()))) cw[p] = (cw[p] + 1 + p) % 929;
	const DecoderResult res = Pdf417::DecodeCodewords(cw, ecCount);
	if (!res.isValid()) return "PDF417 codewords with " + std::to_string(count) + " errors do not decode";
	if (std::string(res.content.bytes.begin(), res.content.bytes.end()) != expect)
		return "PDF417 codewords with errors decode to other bytes";
	return {};
}

// ---------------------------------------------------------------------------------------------------------
// The linear writers.
//
// Layout: writer selector, quiet zone, width, height, switches (wide overload); then the text.

inline constexpr BarcodeFormat LINEAR_WRITER_FORMATS[] = {
	BarcodeFormat::Codabar, BarcodeFormat::Code39, BarcodeFormat::Code93, BarcodeFormat::Code128, BarcodeFormat::EAN8,
	BarcodeFormat::EAN13,   BarcodeFormat::ITF,    BarcodeFormat::UPCA,   BarcodeFormat::UPCE};

template<typename Text>
BitMatrix WriteLinear(BarcodeFormat format, int quietZone, const Text& text, int width, int height)
{
	switch (format) {
	case BarcodeFormat::Codabar:
		return OneD::CodabarWriter().setQuietZone(quietZone).encode(text, width, height);
	case BarcodeFormat::Code39:
		return OneD::Code39Writer().setQuietZone(quietZone).encode(text, width, height);
	case BarcodeFormat::Code93:
		return OneD::Code93Writer().setQuietZone(quietZone).encode(text, width, height);
	case BarcodeFormat::Code128:
		return OneD::Code128Writer().setQuietZone(quietZone).encode(text, width, height);
	case BarcodeFormat::EAN8:
		return OneD::EAN8Writer().setQuietZone(quietZone).encode(text, width, height);
	case BarcodeFormat::EAN13:
		return OneD::EAN13Writer().setQuietZone(quietZone).encode(text, width, height);
	case BarcodeFormat::ITF:
		return OneD::ITFWriter().setQuietZone(quietZone).encode(text, width, height);
	case BarcodeFormat::UPCA:
		return OneD::UPCAWriter().setQuietZone(quietZone).encode(text, width, height);
	default:
		return OneD::UPCEWriter().setQuietZone(quietZone).encode(text, width, height);
	}
}

// Whether a Codabar text brings its own start and stop characters (A-D, or T, N, * and E for them), which the
// writer keeps; otherwise it adds "A" at both ends.
inline bool CodabarHasStartStop(const std::string& text)
{
	return text.size() >= 2 && std::string_view("ABCDTN*E").find(text[0]) != std::string_view::npos;
}

// Whether a linear symbol written from `text` was read back as `read`: EAN/UPC add the check digit,
// Codabar reads its start and stop characters, Code 128 turns characters 241-244 into functions.
inline bool LinearReadsBack(BarcodeFormat format, const std::string& text, const std::string& read)
{
	switch (format) {
	case BarcodeFormat::EAN8:
	case BarcodeFormat::EAN13:
	case BarcodeFormat::UPCA:
	case BarcodeFormat::UPCE:
		return read.rfind(text, 0) == 0 && read.size() <= text.size() + 1;
	case BarcodeFormat::Codabar: {
		if (read.size() < 2) return false;
		const std::string middle = CodabarHasStartStop(text) ? text.substr(1, text.size() - 2) : text;
		return read.substr(1, read.size() - 2) == middle;
	}
	case BarcodeFormat::Code128:
		if (FromUtf8(text).find_first_of(L"\u00f1\u00f2\u00f3\u00f4") != std::wstring::npos) return true;
		return read == text;
	default:
		return read == text;
	}
}

inline std::string CheckLinearReadBack(BarcodeFormat format, const BitMatrix& out, const std::string& text)
{
	// The Codabar reader wants two data characters at least (shorter finds are too often false ones).
	if (format == BarcodeFormat::Codabar && static_cast<int>(text.size()) - (CodabarHasStartStop(text) ? 2 : 0) < 2)
		return {};
	// Plain Code 39 text is read without the full-ASCII interpretation, which would join pairs like "+A".
	const bool plain39 = format == BarcodeFormat::Code39 &&
						 text.find_first_not_of("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%") == std::string::npos;
	const ReadBack rb = ReadMatrix(out, format, !plain39);
	if (!rb.error.empty()) return rb.error;
	const bool hasFnc = format == BarcodeFormat::Code128 &&
						FromUtf8(text).find_first_of(L"\u00f1\u00f2\u00f3\u00f4") != std::wstring::npos;
	if (!rb.found && hasFnc) return {}; // function characters alone carry no content
	if (!rb.found) return "written " + ToString(format) + " symbol does not read back (" + MatrixSize(out) + ")";
	if (format == BarcodeFormat::Code39 && !plain39 && rb.text != text) {
		// A last character that happens to be the mod-43 check of the others is taken for a check digit; the
		// shift pairs before it then no longer decode. The raw characters still decode to the text.
		const ReadBack raw = ReadMatrix(out, format, false);
		if (raw.found && OneD::DecodeCode39AndCode93FullASCII(raw.text, "$%/+") == text) return {};
	}
	if (!LinearReadsBack(format, text, rb.text)) return ToString(format) + " reads back \"" + rb.text + "\"";
	return {};
}

inline std::string FuzzLinearWriter(const uint8_t* data, size_t size)
{
	ByteReader in(data, size);
	const BarcodeFormat format = LINEAR_WRITER_FORMATS[in.u8() % std::size(LINEAR_WRITER_FORMATS)];
	const int quietZone = FuzzQuiet(in.u8());
	const int width = FuzzSize(in.u8(), 4), height = static_cast<int>(in.u8()) - 4;
	const bool wide = in.u8() & 1;
	const std::string text(reinterpret_cast<const char*>(in.data()), std::min(in.size(), WRITE_MAX_TEXT_LINEAR));
	// the wide overload gets the text up to the first invalid UTF-8 sequence
	const std::string written = wide ? ToUtf8(FromUtf8(text)) : text;

	BitMatrix out;
	auto err = RunWriter(
		ToString(format).c_str(),
		[&] {
			return wide ? WriteLinear(format, quietZone, FromUtf8(text), width, height)
						: WriteLinear(format, quietZone, text, width, height);
		},
		out);
	if (!err.empty() || out.empty()) return err;
	return CheckLinearReadBack(format, out, written);
}

// ---------------------------------------------------------------------------------------------------------
// MultiFormatWriter.
//
// Layout: format selector, ECC level, margin, encoding, width, height, switches (wide overload); then the text.

inline std::string FuzzMultiFormatWriter(const uint8_t* data, size_t size)
{
	ByteReader in(data, size);
	static constexpr BarcodeFormat FORMATS[] = {
		BarcodeFormat::QRCode,  BarcodeFormat::Aztec,       BarcodeFormat::PDF417,   BarcodeFormat::DataMatrix,
		BarcodeFormat::Codabar, BarcodeFormat::Code39,      BarcodeFormat::Code93,   BarcodeFormat::Code128,
		BarcodeFormat::EAN8,    BarcodeFormat::EAN13,       BarcodeFormat::ITF,      BarcodeFormat::UPCA,
		BarcodeFormat::UPCE,    BarcodeFormat::MicroQRCode, BarcodeFormat::MaxiCode, BarcodeFormat::None};
	const BarcodeFormat format = FORMATS[in.u8() % std::size(FORMATS)];
	const int eccLevel = static_cast<int>(in.u8() % 12) - 2;
	const int margin = FuzzQuiet(in.u8());
	const CharacterSet encoding = FuzzCharset(in.u8());
	const int width = FuzzSize(in.u8(), 2), height = FuzzSize(in.u8(), 2);
	const bool wide = in.u8() & 1;
	const bool linear = BarcodeFormats(BarcodeFormat::LinearCodes).testFlag(format);
	const std::string text(reinterpret_cast<const char*>(in.data()),
						   std::min(in.size(), linear ? WRITE_MAX_TEXT_LINEAR : WRITE_MAX_TEXT_2D / 2));

	const std::string written = wide ? ToUtf8(FromUtf8(text)) : text;
	MultiFormatWriter writer(format);
	writer.setEccLevel(eccLevel).setMargin(margin).setEncoding(encoding);
	BitMatrix out;
	auto err = RunWriter(
		"MultiFormatWriter",
		[&] { return wide ? writer.encode(FromUtf8(text), width, height) : writer.encode(text, width, height); }, out);
	if (!err.empty() || out.empty()) return err;
	if (linear) return CheckLinearReadBack(format, out, written);

	const ReadBack rb = ReadMatrix(out, format);
	if (!rb.error.empty()) return rb.error;
	if (!rb.found) return "written " + ToString(format) + " symbol does not read back (" + MatrixSize(out) + ")";
	// ASCII text reads back as it is whatever the character set; other text when an ECI says how.
	if ((IsAscii(written) || encoding == CharacterSet::UTF8) && rb.text != written)
		return ToString(format) + " reads back other text";
	return {};
}

} // namespace Symbra::Fuzz
