#pragma once

#include "ByteArray.h"
#include "CharacterSet.h"
#include "datamatrix/DMSymbolInfo.h"

#include <string>

namespace Symbra::DataMatrix {

/// State of one Encode call: the input bytes, the codewords written so far and the symbol chosen so far.
class EncoderContext {
public:
	std::string message;
	SymbolShape shape = SymbolShape::Any;
	int minWidth = -1;
	int minHeight = -1;
	int maxWidth = -1;
	int maxHeight = -1;
	ByteArray codewords;
	int pos = 0;
	int newEncoding = -1;
	const SymbolInfo* symbolInfo = nullptr;
	int skipAtEnd = 0;

	explicit EncoderContext(std::string&& msg);

	/// The byte at pos (0..255); std::out_of_range past the end.
	int currentChar() const;
	/// The byte at pos + 1 (0..255); std::out_of_range past the end.
	int nextChar() const;

	int codewordCount() const { return static_cast<int>(codewords.size()); }
	bool hasMoreCharacters() const { return pos < static_cast<int>(message.size()) - skipAtEnd; }
	int remainingCharacters() const { return static_cast<int>(message.size()) - skipAtEnd - pos; }

	/// Keeps the chosen symbol while it holds len data codewords, otherwise looks up the smallest one that
	/// does; throws std::invalid_argument when none does.
	const SymbolInfo& updateSymbolInfo(int len);
	const SymbolInfo& updateSymbolInfo() { return updateSymbolInfo(codewordCount()); }
	void resetSymbolInfo() { symbolInfo = nullptr; }

	void write(int codeword) { codewords.push_back(static_cast<uint8_t>(codeword)); }
};

/// The data codewords of `text`, padded to the capacity of the smallest ECC 200 symbol of the given shape
/// within the size bounds (a bound pair with a negative member is ignored). The text is converted to
/// bytes in `encoding` (ISO-8859-1 when Unknown); any other encoding than Unknown is announced with an
/// ECI designator. With gs1, the data starts with FNC1 and a GS (0x1D) in ASCII mode becomes FNC1.
/// Without gs1, a text framed by the Macro 05 or 06 header and trailer starts with the macro codeword
/// instead of the header bytes. Throws std::invalid_argument when no allowed symbol holds the data or
/// the text cannot be represented in the encoding.
ByteArray Encode(const std::wstring& text, CharacterSet encoding, SymbolShape shape, int minWidth, int minHeight,
				 int maxWidth, int maxHeight, bool gs1 = false);

/// Encode(text) with ISO-8859-1 (no ECI designator), any shape and no size bounds.
ByteArray Encode(const std::wstring& text);

} // namespace Symbra::DataMatrix
