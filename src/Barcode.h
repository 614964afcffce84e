#pragma once

#include "BarcodeFormat.h"
#include "ByteArray.h"
#include "Content.h"
#include "Error.h"
#include "Export.h"
#include "Quadrilateral.h"
#include "ReaderOptions.h"
#include "StructuredAppend.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <type_traits>
#include <vector>

namespace Symbra {

class DecoderResult;
class DetectorResult;

// Quadrilateral helpers for symbol positions.

/// True when `p` lies inside `q` or on one of its edges, for either winding of the corners.
template<typename T>
bool IsInside(const PointT<T>& p, const Quadrilateral<PointT<T>>& q)
{
	int pos = 0, neg = 0;
	for (int i = 0; i < 4; ++i) {
		const auto& a = q[i];
		const auto& b = q[(i + 1) % 4];
		// In floating point for integer points: products of coordinate differences overflow int on large
		// images, and even 64 bits for the extreme positions a hostile image can produce.
		using W = std::conditional_t<std::is_integral_v<T>, double, T>;
		const W c = (W(b.x) - W(a.x)) * (W(p.y) - W(a.y)) - (W(b.y) - W(a.y)) * (W(p.x) - W(a.x));
		pos += c >= 0;
		neg += c <= 0;
	}
	return pos == 4 || neg == 4;
}

/// The axis-parallel quadrilateral enclosing `q`.
template<typename T>
Quadrilateral<PointT<T>> BoundingBox(const Quadrilateral<PointT<T>>& q)
{
	T minX = q[0].x, maxX = q[0].x, minY = q[0].y, maxY = q[0].y;
	for (const auto& p : q) {
		minX = std::min(minX, p.x);
		maxX = std::max(maxX, p.x);
		minY = std::min(minY, p.y);
		maxY = std::max(maxY, p.y);
	}
	return {PointT<T>{minX, minY}, PointT<T>{maxX, minY}, PointT<T>{maxX, maxY}, PointT<T>{minX, maxY}};
}

/// True when the bounding boxes of `a` and `b` overlap or touch.
template<typename T>
bool HaveIntersectingBoundingBoxes(const Quadrilateral<PointT<T>>& a, const Quadrilateral<PointT<T>>& b)
{
	auto A = BoundingBox(a);
	auto B = BoundingBox(b);
	return B[2].x >= A[0].x && B[2].y >= A[0].y && B[0].x <= A[2].x && B[0].y <= A[2].y;
}

/// Every coordinate multiplied by `factor`.
template<typename T>
Quadrilateral<PointT<T>> Scale(const Quadrilateral<PointT<T>>& q, int factor)
{
	return {factor * q[0], factor * q[1], factor * q[2], factor * q[3]};
}

/// A symbol found in an image: its content, format, position and what else the reader learned about it.
///
/// ReadBarcodes() returns one Result per symbol. A valid result has a format, content and no error; with
/// ReaderOptions::setKeepInvalid(true) symbols that were located but failed to decode are returned too, with
/// error() telling why. Results are plain values: copy them, keep them, pass them between threads.
///
/// @code
/// for (const Symbra::Result& r : Symbra::ReadBarcodes(image)) {
/// 	std::cout << Symbra::ToString(r.format()) << ": " << r.text() << "\n"; // "QRCode: Hello"
/// 	if (r.contentType() == Symbra::ContentType::GS1)
/// 		std::cout << "GS1 data, raw: " << r.text(Symbra::TextMode::Decoded) << "\n";
/// 	auto p = r.position();                         // corners in image pixels
/// 	std::cout << "at " << p.topLeft().x << "," << p.topLeft().y << ", turned " << r.orientation() << " deg\n";
/// 	if (r.isPartOfSequence())
/// 		std::cout << "part " << r.sequenceIndex() + 1 << " of " << r.sequenceSize() << "\n";
/// }
/// @endcode
class SB_EXPORT Result {
public:
	/// An invalid result: format None, no content.
	Result() = default;

	/// A linear symbol read on row `y` from `xStart` to `xStop`.
	Result(const std::string& text, int y, int xStart, int xStop, BarcodeFormat format, SymbologyIdentifier si,
		   Error error = {}, bool readerProgramming = false);

	/// @cond INTERNAL
	// Built by the matrix-code readers from what their decoder and detector found.
	Result(DecoderResult&& decodeResult, DetectorResult&& detectorResult, BarcodeFormat format);
	Result(DecoderResult&& decodeResult, CornerQuad corners, BarcodeFormat format);
	/// @endcond

	/// A format was found, it has bytes and no error.
	bool isValid() const;

	///@{
	/// The symbology of the symbol (a single format; None for a default-constructed result).
	BarcodeFormat barcodeFormat() const { return _format; }
	BarcodeFormat format() const { return _format; }
	///@}

	/// The decoded bytes as they are in the symbol, without ECI marks and without interpretation.
	const ByteArray& bytes() const { return _content.bytes; }
	/// The symbology identifier, ECI marks and bytes (backslashes doubled).
	ByteArray bytesECI() const;

	/// The content rendered as UTF-8 text in `mode` (see TextMode); "" when there is no content.
	std::string text(TextMode mode) const;
	/// The text in the options' default text mode.
	std::string text() const;

	/// What the content is: Text, Binary, Mixed, GS1 element strings, an ISO 15434 message, or UnknownECI.
	ContentType contentType() const;
	/// True when the symbol holds at least one explicit ECI designator.
	bool hasECI() const { return _content.hasECI; }
	/// "]" + code + modifier, without the ECI offset; "" when the symbology has none.
	std::string symbologyIdentifier() const;

	/// The content with its character-set marks and symbology identifier.
	const Content& content() const { return _content; }
	/// Why the symbol could not be decoded; an Error of kind None (false) for a valid result.
	const Error& error() const { return _error; }

	/// Error-correction level as the symbology names it (at most 3 characters).
	std::string ecLevel() const { return _ecLevel; }
	/// Symbol version (at most 3 characters), "" when the symbology has none.
	std::string version() const { return _version; }

	///@{
	/// The four corners of the symbol in image pixels, top-left first as seen in the symbol's reading
	/// direction (for a linear symbol: the ends of the scan lines it was read on).
	const CornerQuad& corners() const { return _corners; }
	const CornerQuad& position() const { return _corners; }
	///@}
	/// Replaces the corners (used when a caller maps positions from a cropped or scaled image).
	void setCorners(const CornerQuad& corners) { _corners = corners; }

	/// Reading direction in degrees, rounded: 0 upright, 90 turned a quarter turn clockwise.
	int orientation() const;

	/// Number of scan lines a linear symbol was read on (0 for matrix codes).
	int lineCount() const { return _lineCount; }
	///@{
	/// True when the symbol was read mirrored (seen from behind).
	bool mirrored() const { return _mirrored; }
	bool isMirrored() const { return _mirrored; }
	///@}
	///@{
	/// True when the symbol was found light on dark (ReaderOptions::scanInverted).
	bool inverted() const { return _inverted; }
	bool isInverted() const { return _inverted; }
	///@}
	/// Marks the result as read from an inverted image.
	void setInverted(bool inverted) { _inverted = inverted; }
	/// True for a reader-programming symbol (configures a scanner rather than carrying data).
	bool readerProgramming() const { return _readerProgramming; }

	/// Number of symbols in the structured-append sequence (-1 unknown/none).
	int sequenceSize() const { return _sequence.segmentCount; }
	/// 0-based position in the structured-append sequence (-1 none).
	int sequenceIndex() const { return _sequence.segmentIndex; }
	/// Identifier shared by the symbols of one structured-append sequence ("" when none).
	std::string sequenceId() const { return _sequence.groupId; }
	/// True when the symbol is one part of a structured-append sequence.
	bool isPartOfSequence() const { return sequenceSize() > -1 && sequenceIndex() > -1; }

	/// The options the symbol was read with.
	const ReaderOptions& readerOptions() const { return _options; }
	/// Takes the options in force when the symbol was read; their fallback character set (if any) applies
	/// to the content.
	Result& setReaderOptions(const ReaderOptions& options);

	/// Same symbol: used to drop duplicates (this is the stored result, `other` the new one).
	bool operator==(const Result& other) const;
	/// Not the same symbol.
	bool operator!=(const Result& other) const { return !(*this == other); }

	/// @cond INTERNAL
	friend void IncrementLineCount(Result& r) { ++r._lineCount; }

	friend SB_EXPORT Result MergeStructuredAppendSequence(const std::vector<Result>& results);
	/// @endcond

private:
	Content _content;
	Error _error;
	CornerQuad _corners;
	ReaderOptions _options;
	SequenceInfo _sequence;
	BarcodeFormat _format = BarcodeFormat::None;
	char _ecLevel[4] = {};
	char _version[4] = {};
	int _lineCount = 0;
	bool _mirrored = false;
	bool _inverted = false;
	bool _readerProgramming = false;
};

/// The results of one read.
using Results = std::vector<Result>;

/// Counts one more scan line for a linear symbol.
void IncrementLineCount(Result& r);

/// Joins the symbols of one structured-append sequence into one result. Missing or foreign parts give a
/// result with a Format error.
SB_EXPORT Result MergeStructuredAppendSequence(const std::vector<Result>& results);

/// Merges every complete sequence found in `results` (grouped by sequence id); one result per sequence.
SB_EXPORT std::vector<Result> MergeStructuredAppendSequences(const std::vector<Result>& results);

} // namespace Symbra
