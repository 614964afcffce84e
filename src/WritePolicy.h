#pragma once

// How the command-line tool and the Python module turn what the user gives them into a symbol: the character set
// a text or a byte string is written in, the Data Matrix shape and the QR Code level letters. Inline, so that the
// tool can use it with the shared library, which exports only MultiFormatWriter and the writers.

#include "BarcodeFormat.h"
#include "BitMatrix.h"
#include "CharacterSet.h"
#include "MultiFormatWriter.h"
#include "datamatrix/DMWriter.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace Symbra {

/// UTF-8 text for a writer and the character set to encode it in (Unknown: the writer's default).
struct WriteContent {
	std::string text;
	CharacterSet encoding = CharacterSet::Unknown;
};

/// The UTF-8 `text` to write in `format`, in `encoding` when one is given. Without one, a 2D format gets text
/// holding characters beyond ISO-8859-1 (its default) as UTF-8, marked with an ECI designator so that readers
/// know; linear formats have no character sets.
inline WriteContent TextContent(BarcodeFormat format, std::string_view text,
								CharacterSet encoding = CharacterSet::Unknown)
{
	// U+0100 and above take a lead byte of 0xC4 or more.
	const bool latin1 =
		std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0xC4; });
	if (encoding == CharacterSet::Unknown && !latin1 && !BarcodeFormats(BarcodeFormat::LinearCodes).testFlag(format))
		encoding = CharacterSet::UTF8;
	return {std::string(text), encoding};
}

/// `bytes` to be written unchanged (2D formats). Each byte becomes the character of the same value, which the
/// writers encode as that ISO-8859-1 byte; ISO-8859-1 lacks 0x80-0x9F, so bytes holding those are marked as
/// binary data (ECI 899) instead, which passes every value unchanged.
inline WriteContent BytesContent(std::string_view bytes)
{
	WriteContent res;
	res.text.reserve(bytes.size());
	for (char c : bytes) {
		const auto b = static_cast<unsigned char>(c);
		if (b < 0x80) {
			res.text += c;
		} else {
			res.text += static_cast<char>(0xC0 | (b >> 6));
			res.text += static_cast<char>(0x80 | (b & 0x3F));
		}
		if (b >= 0x80 && b < 0xA0) res.encoding = CharacterSet::BINARY;
	}
	return res;
}

/// The writer settings the tool and the Python module take.
struct WriteSettings {
	BarcodeFormat format = BarcodeFormat::None;
	int ecc = -1;                                 // 0-8 (MultiFormatWriter::setEccLevel); -1: the format's default
	int margin = -1;                              // quiet zone in modules; -1: the format's default
	std::optional<DataMatrix::SymbolShape> shape; // DataMatrix only
};

/// The symbol of `content` at `width` x `height` pixels (0: one pixel per module). A shape is a setting of the
/// Data Matrix writer alone, so that writer is used directly then. Passes the writers' exceptions on.
inline BitMatrix WriteSymbol(const WriteSettings& settings, const WriteContent& content, int width, int height)
{
	if (settings.shape) {
		DataMatrix::Writer dm;
		dm.setShape(*settings.shape);
		if (content.encoding != CharacterSet::Unknown) dm.setEncoding(content.encoding);
		if (settings.margin >= 0) dm.setQuietZone(settings.margin);
		return dm.encode(content.text, width, height);
	}
	return MultiFormatWriter(settings.format)
		.setEccLevel(settings.ecc)
		.setMargin(settings.margin)
		.setEncoding(content.encoding)
		.encode(content.text, width, height);
}

/// The QR Code level letter L, M, Q or H (either case) on the 0-8 scale of MultiFormatWriter::setEccLevel: 2, 4,
/// 6 or 8; nothing for other text.
inline std::optional<int> QRCodeEccLevel(std::string_view letter)
{
	static constexpr std::string_view LETTERS = "LMQH";
	if (letter.size() != 1) return std::nullopt;
	const auto i = LETTERS.find(static_cast<char>(letter[0] >= 'a' && letter[0] <= 'z' ? letter[0] - 32 : letter[0]));
	if (i == std::string_view::npos) return std::nullopt;
	return 2 + 2 * static_cast<int>(i);
}

/// The names of the Data Matrix shapes.
inline constexpr std::pair<const char*, DataMatrix::SymbolShape> SYMBOL_SHAPE_NAMES[] = {
	{"any", DataMatrix::SymbolShape::Any},
	{"square", DataMatrix::SymbolShape::Square},
	{"rectangle", DataMatrix::SymbolShape::Rectangle},
};

} // namespace Symbra
