#pragma once

#include "ByteArray.h"
#include "CharacterSet.h"
#include "ECI.h"
#include "Export.h"
#include "ReaderOptions.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Symbra {

/// What the decoded content of a symbol is, as far as the reader can tell.
enum class ContentType {
	Text,      ///< characters only
	Binary,    ///< bytes that are not text
	Mixed,     ///< text and binary segments
	GS1,       ///< GS1 element strings (application identifiers and their data)
	ISO15434,  ///< an ISO/IEC 15434 message ("[)>" envelope)
	UnknownECI ///< an ECI designator the library cannot transcode
};

/// Kind of application identifiers the content carries.
enum class AiKind : uint8_t {
	None = 0,
	GS1 = 1,          ///< the content is GS1 element strings
	AppIndicator = 2, ///< an application indicator in second position (FNC1 in second position)
};

/// "Text", "Binary", "Mixed", "GS1", "ISO15434" or "UnknownECI".
SB_EXPORT std::string ToString(ContentType type);

/// AIM symbology identifier: "]" + code + modifier.
struct SymbologyIdentifier {
	char code = 0;                ///< symbology letter; 0 = no identifier
	char modifier = 0;            ///< modifier character
	int8_t eciOffset = 0;         ///< added to the modifier when the content contains an ECI
	AiKind aiKind = AiKind::None; ///< the application identifiers the content carries

	/// "" without a code, else "]", the code and the modifier (plus `eciOffset` when `hasECI`).
	SB_EXPORT std::string toString(bool hasECI = false) const;
};

/// The decoded bytes of a symbol with their character-set switches (ECI marks) and symbology identifier,
/// rendered to text on demand.
class SB_EXPORT Content {
public:
	/// From `byteOffset` on the bytes are in `eci` (ECI::Unknown: the symbology's default or guessed set).
	struct Encoding {
		ECI eci;        ///< the character set (or ECI::Unknown)
		int byteOffset; ///< index of the first byte in that set
	};

	ByteArray bytes;                                      ///< the decoded bytes, without ECI marks
	std::vector<Encoding> encodingMarks;                  ///< offsets never decrease
	SymbologyIdentifier identifier;                       ///< the AIM symbology identifier of the symbol
	CharacterSet fallbackCharset = CharacterSet::Unknown; ///< set of bytes without mark; Unknown = guess
	bool hasECI = false; ///< at least one mark comes from an explicit ECI in the symbol

	/// Empty content.
	Content();
	/// Content of `bytes` in the symbology's default character set, with identifier `id`.
	Content(ByteArray&& bytes, SymbologyIdentifier id);

	/// Records that the following bytes are in `eci`. Once an explicit ECI was seen, non-ECI switches are
	/// ignored; the first explicit ECI supersedes all earlier non-ECI switches.
	void switchEncoding(ECI eci, bool isECI = true);
	/// A mode switch of the symbology itself (e.g. Kanji mode switching to Shift_JIS).
	void switchEncoding(CharacterSet cs);

	/// Makes room for `count` more bytes.
	void reserve(std::size_t count) { bytes.reserve(bytes.size() + count); }
	/// Appends one byte.
	void push_back(uint8_t val) { bytes.push_back(val); }
	///@{
	/// Appends bytes (in the current character set).
	void append(std::string_view str) { bytes.insert(bytes.end(), str.begin(), str.end()); }
	void append(const ByteArray& ba) { bytes.insert(bytes.end(), ba.begin(), ba.end()); }
	///@}
	/// Appends another content (a structured-append part) with its marks.
	void append(const Content& other);

	/// Small fix-ups of the bytes; the marks are not adjusted. Positions beyond the end are clamped.
	void erase(std::size_t pos, std::size_t n);
	/// Inserts `str` before byte `pos` (clamped to the end); the marks are not adjusted.
	void insert(std::size_t pos, std::string_view str);

	/// True when there are no bytes.
	bool empty() const { return bytes.empty(); }
	/// False when a mark has an ECI of 900 or more (not a character set).
	bool canProcess() const;

	/// The bytes as UTF-8; with `withECI` prefixed by the symbology identifier and with ECI marks
	/// (backslashes doubled). "" for empty content or content that cannot be processed.
	std::string render(bool withECI) const;

	/// The content rendered in `mode` (see TextMode), UTF-8.
	std::string text(TextMode mode) const;
	/// The content as wide-character text (TextMode::Decoded).
	std::wstring utfW() const;
	/// The identifier and the raw bytes with ECI marks (backslashes doubled).
	ByteArray bytesECI() const;
	/// What the content is (see ContentType).
	ContentType type() const;
	/// The guessed character set of the bytes without ECI; Unknown when there are none.
	CharacterSet guessEncoding() const;

private:
	template<typename FUNC>
	void forEachSegment(FUNC f) const;
};

} // namespace Symbra
