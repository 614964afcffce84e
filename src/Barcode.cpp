/*
 * Builds results from decoder and detector output, decides whether two results are the same
 * symbol, and joins structured-append parts. Text and type queries go to the stored content, with
 * the reader options supplying the default text mode and fallback character set. Equality has a
 * matrix branch based on position and a linear branch that also weighs scan-line counts. Merging
 * groups parts by id, sorts and joins them, then uses isValid() to drop incomplete sequences.
 */
#include "Barcode.h"

#include "DecoderResult.h"
#include "DetectorResult.h"
#include "ErrorMacros.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <numbers>

namespace Symbra {

namespace {

// Copies at most 3 characters into a fixed 4-byte field.
void CopyText(char (&dst)[4], std::string_view src)
{
	// One byte is kept back for the terminator, so "12345" is stored as "123".
	src = src.substr(0, sizeof(dst) - 1);
	std::memcpy(dst, src.data(), src.size());
	dst[src.size()] = '\0';
}

// None has no bits set and so counts as not linear.
bool IsLinear(BarcodeFormat f) { return (static_cast<int>(f) & static_cast<int>(BarcodeFormat::LinearCodes)) != 0; }

} // namespace

// A scan line has no height, so the top and bottom corners coincide. The line count stays 0 until
// IncrementLineCount() raises it.
Result::Result(const std::string& text, int y, int xStart, int xStop, BarcodeFormat format, SymbologyIdentifier si,
			   Error error, bool readerProgramming)
	: _content(ByteArray(text), si)
	, _error(std::move(error))
	, _corners(PointI(xStart, y), PointI(xStop, y), PointI(xStop, y), PointI(xStart, y))
	, _format(format)
	, _readerProgramming(readerProgramming)
{
}

Result::Result(DecoderResult&& decodeResult, DetectorResult&& detectorResult, BarcodeFormat format)
	: _content(std::move(decodeResult.content))
	, _error(std::move(decodeResult.error))
	, _corners(std::move(detectorResult.corners))
	, _sequence(std::move(decodeResult.sequence))
	, _format(format)
	, _lineCount(decodeResult.lineCount)
	, _mirrored(decodeResult.mirrored)
	, _readerProgramming(decodeResult.readerProgramming)
{
	CopyText(_ecLevel, decodeResult.ecLevelName);
	// Version 0 leaves the field empty, so version() returns an empty string.
	if (decodeResult.symbolVersion != 0) CopyText(_version, std::to_string(decodeResult.symbolVersion));
}

Result::Result(DecoderResult&& decodeResult, CornerQuad corners, BarcodeFormat format)
	: Result(std::move(decodeResult), DetectorResult({}, std::move(corners)), format)
{
}

bool Result::isValid() const
{
	return _format != BarcodeFormat::None && !_content.bytes.empty() && _error.kind() == Error::None;
}

ByteArray Result::bytesECI() const { return _content.bytesECI(); }

std::string Result::text(TextMode mode) const { return _content.text(mode); }

std::string Result::text() const { return text(_options.defaultTextMode()); }

ContentType Result::contentType() const { return _content.type(); }

std::string Result::symbologyIdentifier() const { return _content.identifier.toString(false); }

int Result::orientation() const
{
	return static_cast<int>(std::lround(_corners.orientation() * 180 / std::numbers::pi));
}

Result& Result::setReaderOptions(const ReaderOptions& options)
{
	// Unknown leaves the fallback the content already has, so options without one do not erase it.
	if (options.fallbackCharset() != CharacterSet::Unknown) _content.fallbackCharset = options.fallbackCharset();
	_options = options;
	return *this;
}

// Not symmetric for matrix codes: the centre of o is tested against the corners of this result, so
// swapping the operands can change the answer.
bool Result::operator==(const Result& o) const
{
	if (!IsLinear(_format) && !IsLinear(o._format)) {
		if (_format != o._format) return false;
		// Differing bytes separate two symbols only when both are valid; a failed read at the same
		// place still counts as a duplicate.
		if (bytes() != o.bytes() && isValid() && o.isValid()) return false;

		// same symbol if the other's centre lies inside this one
		int64_t cx = 0, cy = 0; // summed in 64 bits: positions come from image data
		for (const auto& p : o._corners) cx += p.x, cy += p.y;
		return IsInside(PointI(static_cast<int>(cx / 4), static_cast<int>(cy / 4)), _corners);
	}

	if (_format != o._format || bytes() != o.bytes() || _error != o._error) return false;

	if (orientation() != o.orientation()) return false;

	if (_lineCount > 1 && o._lineCount > 1) return HaveIntersectingBoundingBoxes(o._corners, _corners);

	// One of them was seen on a single line only: it must lie near the other's start and have about its length.
	const Result& r1 = _lineCount == 1 ? *this : o;
	const Result& r2 = _lineCount == 1 ? o : *this;
	const auto& r1tl = r1._corners.topLeft();
	const auto& r1br = r1._corners.bottomRight();
	const auto& r2tl = r2._corners.topLeft();
	const auto& r2br = r2._corners.bottomRight();
	const auto& r2bl = r2._corners.bottomLeft();

	int dTop = maxAbsComponent(r2tl - r1tl);
	int dBot = maxAbsComponent(r2bl - r1tl);
	int length = maxAbsComponent(r1tl - r1br);
	if (std::min(dTop, dBot) >= length / 2) return false;

	int extent = r1tl.y == r1br.y ? std::abs(r2tl.x - r2br.x) : std::abs(r2tl.y - r2br.y);
	return std::abs(length - extent) < length / 5;
}

Result MergeStructuredAppendSequence(const std::vector<Result>& results)
{
	if (results.empty()) return {};

	std::vector<Result> parts = results;
	std::stable_sort(parts.begin(), parts.end(),
					 [](const Result& a, const Result& b) { return a.sequenceIndex() < b.sequenceIndex(); });

	Result res = parts.front();
	for (std::size_t i = 1; i < parts.size(); ++i) res._content.append(parts[i]._content);

	res._corners = {};
	// With index -1 the joined result no longer counts as part of a sequence, so a later merge
	// skips it.
	res._sequence.segmentIndex = -1;

	// Every part must be there exactly once: the count matches, the ids agree and the indices run 0..n-1
	// (a part read twice must not stand in for a missing one).
	bool complete = parts.back().sequenceSize() == static_cast<int>(parts.size());
	for (std::size_t i = 0; i < parts.size() && complete; ++i)
		complete =
			parts[i].sequenceId() == parts.front().sequenceId() && parts[i].sequenceIndex() == static_cast<int>(i);
	// The joined content is kept, but the error makes isValid() false.
	if (!complete) res._error = FormatError("sequenceIDs not matching during structured append sequence merging");

	return res;
}

std::vector<Result> MergeStructuredAppendSequences(const std::vector<Result>& results)
{
	// The map orders the output by id, not by the order in which symbols were found.
	std::map<std::string, std::vector<Result>> sequences;
	for (const auto& r : results)
		if (r.sequenceSize() >= 0 && r.sequenceIndex() >= 0) sequences[r.sequenceId()].push_back(r);

	std::vector<Result> res;
	for (const auto& [id, parts] : sequences) {
		Result merged = MergeStructuredAppendSequence(parts);
		if (merged.isValid()) res.push_back(std::move(merged));
	}
	return res;
}

} // namespace Symbra
