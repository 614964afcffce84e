#pragma once

// Harnesses of the family decoders below the detectors (Data Matrix, Aztec, PDF417, MaxiCode), of the
// linear row readers on run-length rows and of the content rendering. Same contract as FuzzHarness.h:
// "" when the library behaved, else a description of the broken property.

#include "FuzzHarness.h"

#include "Content.h"
#include "DecoderResult.h"
#include "GS1.h"
#include "ResultPoint.h"
#include "aztec/AZDecoder.h"
#include "aztec/AZDetectorResult.h"
#include "aztec/AZEncoder.h"
#include "datamatrix/DMDecoder.h"
#include "datamatrix/DMVersion.h"
#include "maxicode/MCBitMatrixParser.h"
#include "maxicode/MCDecoder.h"
#include "oned/ODCodabarReader.h"
#include "oned/ODCode128Reader.h"
#include "oned/ODCode39Reader.h"
#include "oned/ODCode93Reader.h"
#include "oned/ODDataBarExpandedReader.h"
#include "oned/ODDXFilmEdgeReader.h"
#include "oned/ODDataBarLimitedReader.h"
#include "oned/ODDataBarReader.h"
#include "oned/ODITFReader.h"
#include "oned/ODMultiUPCEANReader.h"
#include "oned/ODRowReader.h"
#include "pdf417/PDFDecoder.h"
#include "pdf417/PDFScanningDecoder.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Symbra::Fuzz {

// The rest of the input as modules, row by row, 8 per byte, most significant bit first; missing ones are light.
inline BitMatrix ReadModules(ByteReader& in, int width, int height)
{
	BitMatrix bits(width, height);
	size_t bit = 0;
	for (int y = 0; y < height; ++y)
		for (int x = 0; x < width; ++x, ++bit)
			if (bit / 8 < in.size() && (in.data()[bit / 8] >> (7 - bit % 8)) & 1) bits.set(x, y);
	return bits;
}

// A decoder's result: nothing thrown, every rendering works, a valid result has content.
inline std::string CheckDecoderResult(const char* decoder, const std::function<DecoderResult()>& decode)
{
	DecoderResult res;
	try {
		res = decode();
	} catch (const std::exception& e) {
		return std::string(decoder) + " threw: " + e.what();
	}
	return CheckRendering([&] {
		for (auto mode : {TextMode::Decoded, TextMode::WithEci, TextMode::HumanReadable, TextMode::HexBytes,
						  TextMode::EscapedControls})
			(void)res.content.text(mode);
		(void)res.content.bytesECI();
		(void)res.content.type();
	});
}

// ---------------------------------------------------------------------------------------------------------
// DataMatrix::Decode on a module matrix.
//
// Layout: size byte (below 240: one of the 48 symbol sizes; else width and height bytes follow), then the
// modules.

inline std::string FuzzDMDecode(const uint8_t* data, size_t size)
{
	ByteReader in(data, size);
	const uint8_t sizeByte = in.u8();
	int width, height;
	if (sizeByte < 240) {
		const auto& v = DataMatrix::VERSION_TABLE[sizeByte % 48];
		width = v.symbolColumns, height = v.symbolRows;
	} else {
		width = 1 + in.u8();
		height = 1 + in.u8();
	}
	const BitMatrix bits = ReadModules(in, width, height);
	return CheckDecoderResult("DataMatrix::Decode", [&] { return DataMatrix::Decode(bits); });
}

// ---------------------------------------------------------------------------------------------------------
// Aztec::Decode on a detector result.
//
// Layout: flags (compact, reader programming, mirrored, rune, free size, free data word count), layer byte,
// data word count (2 bytes), rune number byte, free size byte; then the modules. Without the free flags the
// symbol size follows from the layers and the data word count lies within the symbol's capacity.

inline int AztecSymbolSize(bool compact, int layers)
{
	const int base = (compact ? 11 : 14) + 4 * layers;
	return compact ? base : base + 1 + 2 * ((base / 2 - 1) / 15);
}

inline std::string FuzzAztecDecode(const uint8_t* data, size_t size)
{
	ByteReader in(data, size);
	const uint8_t flags = in.u8();
	const bool compact = flags & 1, readerProgramming = flags & 2, mirrored = flags & 4, rune = flags & 8;
	const bool freeSize = flags & 16, freeWords = flags & 32;
	const uint8_t layerByte = in.u8();
	const uint16_t wordsValue = in.u16();
	const uint8_t runeNumber = in.u8();
	const uint8_t sizeByte = in.u8();

	int layers = rune ? 0 : compact ? 1 + layerByte % 4 : 1 + layerByte % 32;
	int dataWords = 0;
	if (!rune) {
		const int capacity = Aztec::TotalBitsInLayers(layers, compact) / Aztec::CodewordBits(layers);
		dataWords = freeWords ? wordsValue : 1 + wordsValue % capacity;
	}
	const int side = freeSize ? 1 + sizeByte : AztecSymbolSize(compact, layers);
	BitMatrix bits = ReadModules(in, side, side);
	Aztec::DetectorResult detected(Symbra::DetectorResult(std::move(bits), {}), compact, dataWords, layers,
								   readerProgramming, mirrored, rune ? runeNumber : -1);
	return CheckDecoderResult("Aztec::Decode", [&] { return Aztec::Decode(detected); });
}

// ---------------------------------------------------------------------------------------------------------
// PDF417 codeword decoding: DecodeCodewords (error correction, then the bit-stream decoder), the erasure
// variant, and the bit-stream decoder alone.
//
// Layout: selector byte (bits 0-1: which function; bit 2: codewords taken modulo 929), error-correction
// level byte, erasure count byte; then the codewords, 2 bytes each.

inline std::string FuzzPDFCodewords(const uint8_t* data, size_t size)
{
	ByteReader in(data, size);
	const uint8_t selector = in.u8();
	const int numEC = 1 << (1 + in.u8() % 9);
	const int erasureCount = in.u8();
	std::vector<int> codewords;
	while (in.size() >= 2) {
		const int v = in.u16();
		codewords.push_back(selector & 4 ? v % 929 : v);
	}
	switch (selector & 3) {
	case 0:
		return CheckDecoderResult("Pdf417::DecodeCodewords", [&] { return Pdf417::DecodeCodewords(codewords, numEC); });
	case 1: {
		if (codewords.empty()) return {};
		std::vector<int> erasures;
		for (int i = 0; i < erasureCount; ++i)
			erasures.push_back(static_cast<int>((i * 7919u + erasureCount) % codewords.size()));
		for (auto& c : codewords) c %= 929; // the scanning decoder passes only table values here
		return CheckDecoderResult("Pdf417::DecodeWithErasures",
								  [&] { return Pdf417::DecodeWithErasures(codewords, numEC, erasures); });
	}
	default:
		if (codewords.empty()) return {};
		for (auto& c : codewords) c %= 929;
		return CheckDecoderResult("Pdf417::Decode", [&] { return Pdf417::Decode(codewords); });
	}
}

// ---------------------------------------------------------------------------------------------------------
// Pdf417::ScanningDecoder::Decode on a bit matrix with fuzzer-made guard corners.
//
// Layout: width and height (2 bytes each, 1..512), presence byte for the four corners (top left, bottom left,
// top right, bottom right), their x and y (2 bytes each, in quarter pixels), minimum and maximum codeword
// width bytes; then the pixels, 8 per byte.

inline constexpr int PDF_SCAN_MAX_SIDE = 512;

inline std::string FuzzPDFScanning(const uint8_t* data, size_t size)
{
	ByteReader in(data, size);
	const int width = 1 + in.u16() % PDF_SCAN_MAX_SIDE;
	const int height = 1 + in.u16() % PDF_SCAN_MAX_SIDE;
	const uint8_t present = in.u8();
	Nullable<ResultPoint> corners[4];
	for (int i = 0; i < 4; ++i) {
		const double x = in.u16() / 4.0 - 8, y = in.u16() / 4.0 - 8;
		if (present & (1 << i)) corners[i] = ResultPoint(x, y);
	}
	const int minWidth = in.u8();
	const int maxWidth = in.u8();
	const BitMatrix bits = ReadModules(in, width, height);
	return CheckDecoderResult("Pdf417::ScanningDecoder::Decode", [&] {
		return Pdf417::ScanningDecoder::Decode(bits, corners[0], corners[1], corners[2], corners[3], minWidth,
											   maxWidth);
	});
}

// ---------------------------------------------------------------------------------------------------------
// MaxiCode::Decode on the 30 x 33 module grid.
//
// Layout: the modules (4 bytes per row, 30 of the 32 bits used, as zint --dump writes them).

inline std::string FuzzMaxiCodeDecode(const uint8_t* data, size_t size)
{
	BitMatrix bits(MaxiCode::MATRIX_WIDTH, MaxiCode::MATRIX_HEIGHT);
	for (int y = 0; y < MaxiCode::MATRIX_HEIGHT; ++y)
		for (int x = 0; x < MaxiCode::MATRIX_WIDTH; ++x) {
			const size_t byte = static_cast<size_t>(y) * 4 + x / 8;
			if (byte < size && (data[byte] >> (7 - x % 8)) & 1) bits.set(x, y);
		}
	return CheckDecoderResult("MaxiCode::Decode", [&] { return MaxiCode::Decode(bits); });
}

// ---------------------------------------------------------------------------------------------------------
// The linear row readers on run-length rows, called the way the linear reader calls them: every row forward
// and reversed, one decoding state per reader kept over all rows.
//
// Layout: reader selector (below ROW_READER_COUNT: that reader alone, else all), option flags, row count byte;
// then per row its element count byte and the elements, 1 byte each (0: 2 bytes follow). The first and last
// element of a row are its quiet zones.

// Add new row readers to the end of this list (the selector byte of existing seeds keeps its meaning).
inline std::vector<std::unique_ptr<OneD::RowReader>> MakeRowReaders(const ReaderOptions& opts)
{
	std::vector<std::unique_ptr<OneD::RowReader>> readers;
	readers.emplace_back(new OneD::MultiUPCEANReader(opts));
	readers.emplace_back(new OneD::Code39Reader(opts));
	readers.emplace_back(new OneD::Code93Reader(opts));
	readers.emplace_back(new OneD::Code128Reader(opts));
	readers.emplace_back(new OneD::ITFReader(opts));
	readers.emplace_back(new OneD::CodabarReader(opts));
	readers.emplace_back(new OneD::DataBarReader(opts));
	readers.emplace_back(new OneD::DataBarExpandedReader(opts));
	readers.emplace_back(new OneD::DataBarLimitedReader(opts));
	readers.emplace_back(new OneD::DXFilmEdgeReader(opts));
	return readers;
}

inline constexpr int ROW_READER_MAX_ROWS = 8;

inline std::string FuzzRowReaders(const uint8_t* data, size_t size)
{
	ByteReader in(data, size);
	const uint8_t selector = in.u8();
	const uint8_t flags = in.u8();
	const int rowCount = 1 + in.u8() % ROW_READER_MAX_ROWS;

	ReaderOptions opts;
	opts.setSearchHard(flags & 1)
		.setCode39FullAscii(flags & 2)
		.setCheckCode39Digit(flags & 4)
		.setCheckItfDigit(flags & 8)
		.setKeepCodabarStartStop(flags & 16)
		.setKeepInvalid(flags & 32)
		.setAddOnPolicy(static_cast<AddOnPolicy>((flags >> 6) % 3));
	auto readers = MakeRowReaders(opts);
	const size_t first = selector < readers.size() ? selector : 0;
	const size_t last = selector < readers.size() ? selector + 1 : readers.size();
	std::vector<std::unique_ptr<OneD::RowReader::DecodingState>> states(readers.size());

	// All rows first: they span the same width, as the rows of an image do (the trailing quiet zones grow).
	std::vector<RunRow> rows(rowCount);
	int width = 0;
	for (auto& row : rows) {
		const int count = in.u8();
		for (int i = 0; i < count; ++i) {
			int v = in.u8();
			if (v == 0) v = in.u16();
			// only the quiet zones may be empty
			row.push_back(static_cast<uint16_t>(i == 0 || v > 0 ? v : 1));
		}
		if (row.size() % 2 == 0) row.push_back(0); // a row ends in a space
		if (row.size() < 3) row = {0, 1, 0};
		int sum = 0;
		for (auto v : row) sum += v;
		width = std::max(width, sum);
	}
	for (auto& row : rows) {
		int sum = 0;
		for (auto v : row) sum += v;
		const int pad = std::min(width - sum, 0xFFFF - row.back());
		row.back() = static_cast<uint16_t>(row.back() + pad);
	}

	for (int rowNumber = 0; rowNumber < rowCount; ++rowNumber) {
		RunRow& row = rows[rowNumber];
		for (bool upsideDown : {false, true}) {
			if (upsideDown) std::reverse(row.begin(), row.end());
			for (size_t r = first; r < last; ++r) {
				PatternView next(row);
				int calls = 0;
				do {
					Result result;
					try {
						result = readers[r]->decodePattern(rowNumber, next, states[r]);
					} catch (const std::exception& e) {
						return std::string("decodePattern threw: ") + e.what();
					}
					// the caller only advances the view and extends it to the row end
					if (next.count != 0 && (next.begin() < row.data() || next.begin() > row.data() + row.size()))
						return "decodePattern left the view outside the row";
					if (result.isValid() || result.error()) {
						for (auto& p : result.position())
							if (p.x < 0 || p.x > width || p.y < 0 || p.y >= rowCount)
								return "result position outside the rows: " + ToString(result.format()) + " " +
									   std::to_string(p.x) + "," + std::to_string(p.y);
						auto err = CheckRendering([&] {
							for (auto mode : {TextMode::Decoded, TextMode::WithEci, TextMode::HumanReadable,
											  TextMode::HexBytes, TextMode::EscapedControls})
								(void)result.text(mode);
						});
						if (!err.empty()) return err;
					}
					if (!(flags & 1)) break;
					if (next.count != 0) {
						next.advance(next.indexInRow() % 2 == 0 ? 2 : 1);
						next.extendToRowEnd();
					}
					if (++calls > 2 * static_cast<int>(row.size()) + 4) return "decodePattern does not advance";
				} while (next.count != 0);
			}
		}
	}
	return {};
}

// ---------------------------------------------------------------------------------------------------------
// Content rendering: bytes with character-set marks (ECI numbers, also unknown and invalid ones), symbology
// identifiers and fallback sets through every text mode; the GS1 and ISO 15434 interpreters on raw bytes.
//
// Layout: identifier byte (code, modifier, ECI offset), flags (AI kind, fallback set given), fallback set
// byte, mark count byte, then per mark its selector (top two bits: explicit ECI, non-ECI switch, character set,
// explicit ECI) and the number of bytes before it; the rest are the bytes.

inline std::string FuzzContentRender(const uint8_t* data, size_t size)
{
	ByteReader in(data, size);
	static constexpr char CODES[] = {0, 'C', 'd', 'e', 'E', 'F', 'I', 'L', 'Q', 'U', 'X', 'z', 'G', 'A', 'd', 'Q'};
	SymbologyIdentifier id;
	const uint8_t idByte = in.u8();
	id.code = CODES[idByte & 15];
	id.modifier = static_cast<char>('0' + (idByte >> 4) % 8);
	id.eciOffset = static_cast<int8_t>((idByte >> 7) * 3);
	const uint8_t flags = in.u8();
	id.aiKind = static_cast<AiKind>(flags % 3);
	const uint8_t charsetByte = in.u8();
	const int markCount = in.u8() % 8;

	// Marks are recorded, as the decoders do, at the end of the bytes appended so far.
	Content content;
	content.identifier = id;
	if (flags & 4)
		content.fallbackCharset = static_cast<CharacterSet>(charsetByte % static_cast<int>(CharacterSet::CharsetCount));
	std::vector<std::pair<int, uint8_t>> marks;
	for (int i = 0; i < markCount; ++i) {
		const uint8_t sel = in.u8();
		marks.emplace_back(sel, in.u8());
	}
	const std::string_view raw(reinterpret_cast<const char*>(in.data()), in.size());
	size_t pos = 0;
	for (auto [sel, length] : marks) {
		const size_t n = std::min<size_t>(length, raw.size() - pos);
		content.append(raw.substr(pos, n));
		pos += n;
		switch (sel >> 6) {
		case 2:
			content.switchEncoding(static_cast<CharacterSet>(sel % static_cast<int>(CharacterSet::CharsetCount)));
			break;
		case 1:
			content.switchEncoding(ECI(std::max(-1, FuzzEciNumber(static_cast<uint8_t>(sel)))), false);
			break;
		default: {
			// decoders record ECI numbers read from the symbol (never negative) or -1 (unknown)
			const int eci = std::max(-1, FuzzEciNumber(static_cast<uint8_t>(sel)));
			content.switchEncoding(ECI(eci), eci >= 0);
		}
		}
	}
	content.append(raw.substr(pos));

	auto err = CheckRendering([&] {
		for (auto mode : {TextMode::Decoded, TextMode::WithEci, TextMode::HumanReadable, TextMode::HexBytes,
						  TextMode::EscapedControls})
			(void)content.text(mode);
		(void)content.render(true);
		(void)content.bytesECI();
		(void)content.type();
		(void)content.guessEncoding();
		(void)content.utfW();
		(void)HRIFromGS1(raw);
		(void)HRIFromISO15434(raw);
	});
	return err;
}

} // namespace Symbra::Fuzz
