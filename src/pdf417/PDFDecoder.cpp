/*
 * Turns the error-corrected codewords of a PDF417 symbol into content bytes, ECI switches and
 * Macro PDF417 fields. Decode walks the codewords from index 1 and hands each segment to a
 * BitStreamDecoder method, which takes a start position and returns the position where it stopped,
 * so the loop can dispatch on the codeword found there. Macro fields run through the same text and
 * numeric routines, but into a Content of their own. Malformed input is thrown as FormatError
 * inside and becomes an error result in Decode.
 */
#include "pdf417/PDFDecoder.h"

#include "BigInteger.h"
#include "CharacterSet.h"
#include "Content.h"
#include "ECI.h"
#include "ErrorMacros.h"
#include "SBAlgorithms.h"
#include "pdf417/PDFCodewords.h"
#include "pdf417/PDFDecoderResultExtra.h"

#include <array>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Symbra::Pdf417 {

namespace {

// Fifteen base-900 digits hold a leading 1 and 44 decimal digits: 900^15 is about 2.06e44, above
// the largest such number. It must not exceed the size of the POWERS_OF_900 table.
constexpr int MAX_NUMERIC_CODEWORDS = 15;

// The two Shift modes last for a single value and then fall back to the sub-mode saved in `prior`;
// the others stay until a latch.
enum class Mode { Alpha, Lower, Mixed, Punct, AlphaShift, PunctShift };

bool IsECI(int cw) { return cw >= ECI_USER_DEFINED && cw <= ECI_CHARSET; }

// Codewords that end a segment and are left unconsumed for the caller. ECIs and the byte shift 913
// are absent because the compaction loops deal with them on their own.
bool TerminatesCompaction(int cw)
{
	switch (cw) {
	case TEXT_COMPACTION_MODE_LATCH:
	case BYTE_COMPACTION_MODE_LATCH:
	case NUMERIC_COMPACTION_MODE_LATCH:
	case MACRO_PDF417_TERMINATOR:
	case BEGIN_MACRO_PDF417_OPTIONAL_FIELD:
	case BYTE_COMPACTION_MODE_LATCH_6:
	case BEGIN_MACRO_PDF417_CONTROL_BLOCK:
		return true;
	default:
		return false;
	}
}

/// Number of argument codewords of an ECI codeword.
int EciArgumentCount(int cw) { return cw == ECI_GENERAL_PURPOSE ? 2 : 1; }

// Entry i is 900^i. The table is built once, on the first call, and shared afterwards.
const std::array<BigInteger, 16>& POWERS_OF_900()
{
	static const std::array<BigInteger, 16> powers = [] {
		std::array<BigInteger, 16> res;
		res[0] = BigInteger(1);
		for (size_t i = 1; i < res.size(); ++i) res[i] = res[i - 1] * BigInteger(900);
		return res;
	}();
	return powers;
}

/// Applies (927) or skips (925, 926) the ECI `cw` whose arguments start at `pos`; returns the position after them.
template<typename ARRAY>
int ApplyEci(const ARRAY& values, int cw, int pos, int limit, Content& content)
{
	// An ECI cut off by the end of the data is dropped without an error. The two-argument form can
	// return limit + 1, so callers must compare positions with < or >=, not with equality.
	if (pos >= limit) return pos;
	switch (cw) {
	case ECI_CHARSET:
		content.switchEncoding(static_cast<ECI>(values[pos]), true);
		return pos + 1;
	case ECI_USER_DEFINED:
		return pos + 1;
	case ECI_GENERAL_PURPOSE:
		return pos + 2;
	default:
		return pos;
	}
}

/// The decimal digits of a group of base-900 numeric compaction codewords, less the leading 1 that the
/// encoder puts in front of every group.
std::string Base900ToDecimal(const int* codewords, int count)
{
	// Example: codewords 1, 105 give 1 * 900 + 105 = 1005, and without the leading 1 the digits
	// are "005". The 1 is what keeps leading zeros, so a number that starts with another digit is
	// rejected.
	BigInteger value;
	const auto& powers = POWERS_OF_900();
	for (int j = 0; j < count; ++j) value += powers[count - 1 - j] * BigInteger(codewords[j]);
	std::string s = value.toString();
	if (s.empty() || s.front() != '1') throw FormatError();
	return s.substr(1);
}

// Keeps references to the codewords and to the extra, so both must outlive it. The methods are
// const, yet macroBlock writes its fields through `_extra`.
class BitStreamDecoder {
	const std::vector<int>& _cw;
	const int _length; // the length descriptor: codewords from here on are error correction
	DecoderResultExtra& _extra;

public:
	BitStreamDecoder(const std::vector<int>& codewords, int length, DecoderResultExtra& extra)
		: _cw(codewords)
		, _length(length)
		, _extra(extra)
	{
	}

	int skipEcis(int pos, Content& content) const
	{
		while (pos < _length && IsECI(_cw[pos])) pos = ApplyEci(_cw, _cw[pos], pos + 1, _length, content);
		return pos;
	}

	// Reads text until a terminating codeword or the end. Example: codewords 27, 59 become the
	// values 0, 27, 1, 29, which are 'A', latch to Lower, 'b' and a trailing punctuation shift
	// that is dropped as padding.
	int textCompaction(int start, Content& content) const
	{
		// Phase 1: the codewords as a list of values (two per data codeword); control codewords that belong to
		// the text (byte shifts and ECIs) travel with their arguments.
		std::vector<int> values;
		values.reserve(2 * (_length - start));
		int pos = start;
		auto copyEciArguments = [&](int eci) {
			for (int n = EciArgumentCount(eci); n > 0 && pos < _length; --n) values.push_back(_cw[pos++]);
		};
		while (pos < _length) {
			const int cw = _cw[pos];
			if (cw < TEXT_COMPACTION_MODE_LATCH) {
				// Both halves lie in 0..29, so they cannot be mistaken for the control codewords
				// (900 and up) stored in the same list.
				values.push_back(cw / 30);
				values.push_back(cw % 30);
				++pos;
			} else if (IsECI(cw)) {
				values.push_back(cw);
				++pos;
				copyEciArguments(cw);
			} else if (cw == MODE_SHIFT_TO_BYTE_COMPACTION_MODE) {
				values.push_back(cw);
				++pos;
				// ECIs may stand between the shift and its byte; copying goes on until one
				// codeword that is not an ECI has been taken.
				while (pos < _length) {
					const int next = _cw[pos++];
					values.push_back(next);
					if (!IsECI(next)) break;
					copyEciArguments(next);
				}
			} else if (TerminatesCompaction(cw)) {
				break;
			} else {
				throw FormatError();
			}
		}

		// Phase 2: the values through the sub-mode tables.
		const int size = static_cast<int>(values.size());
		// Each call starts in Alpha, so a repeated 900 latch, which ends this call and starts
		// another, also resets the sub-mode.
		Mode mode = Mode::Alpha;
		Mode prior = Mode::Alpha;
		for (int i = 0; i < size; ++i) {
			const int v = values[i];
			if (IsECI(v)) {
				// The -1 makes up for the loop's ++i.
				i = ApplyEci(values, v, i + 1, size, content) - 1;
				continue;
			}
			if (v == MODE_SHIFT_TO_BYTE_COMPACTION_MODE) {
				// `mode` is left alone here, so the text resumes in the same sub-mode after the
				// shifted byte.
				int j = i + 1;
				while (j < size && IsECI(values[j])) j = ApplyEci(values, values[j], j + 1, size, content);
				if (j < size) content.push_back(static_cast<uint8_t>(values[j] & 0xFF));
				i = j;
				continue;
			}
			// A shift to punctuation with nothing to shift (end of data or a byte following) is padding.
			const bool punctShiftIsPadding = i + 1 == size || values[i + 1] == MODE_SHIFT_TO_BYTE_COMPACTION_MODE;
			auto shiftToPunct = [&] {
				if (punctShiftIsPadding) return;
				prior = mode;
				mode = Mode::PunctShift;
			};
			switch (mode) {
			case Mode::Alpha:
				if (v < 26)
					content.push_back(static_cast<uint8_t>('A' + v));
				else if (v == 26)
					content.push_back(' ');
				else if (v == 27)
					mode = Mode::Lower;
				else if (v == 28)
					mode = Mode::Mixed;
				else if (v == 29)
					shiftToPunct();
				break;
			case Mode::Lower:
				if (v < 26)
					content.push_back(static_cast<uint8_t>('a' + v));
				else if (v == 26)
					content.push_back(' ');
				else if (v == 27) {
					prior = mode;
					mode = Mode::AlphaShift;
				} else if (v == 28)
					mode = Mode::Mixed;
				else if (v == 29)
					shiftToPunct();
				break;
			case Mode::Mixed:
				if (v < 25)
					content.push_back(static_cast<uint8_t>(MIXED_CHARS[v]));
				else if (v == 25)
					mode = Mode::Punct;
				else if (v == 26)
					content.push_back(' ');
				else if (v == 27)
					mode = Mode::Lower;
				else if (v == 28)
					mode = Mode::Alpha;
				else if (v == 29)
					shiftToPunct();
				break;
			case Mode::Punct:
				if (v < 29)
					content.push_back(static_cast<uint8_t>(PUNCT_CHARS[v]));
				else if (v == 29)
					mode = Mode::Alpha;
				break;
			case Mode::AlphaShift:
				if (v < 26)
					content.push_back(static_cast<uint8_t>('A' + v));
				else if (v == 26)
					content.push_back(' ');
				// Any value uses up the shift, even 27 to 29, which produce no character.
				mode = prior;
				break;
			case Mode::PunctShift:
				if (v < 29) {
					content.push_back(static_cast<uint8_t>(PUNCT_CHARS[v]));
					mode = prior;
				} else if (v == 29) {
					// Here 29 is a latch, so the saved `prior` is abandoned instead of restored.
					mode = Mode::Alpha;
				}
				break;
			}
		}
		return pos;
	}

	// Works in two passes, because how the codewords split into groups of five (six bytes each)
	// and single bytes depends on the total count, which is known only at the segment's end.
	int byteCompaction(int latch, int start, Content& content) const
	{
		// Count the data codewords of the segment.
		int count = 0;
		for (int pos = start; pos < _length;) {
			const int cw = _cw[pos];
			if (cw < TEXT_COMPACTION_MODE_LATCH) {
				++count;
				++pos;
				continue;
			}
			// Under 924 a control codeword may appear only on a group boundary.
			if (latch == BYTE_COMPACTION_MODE_LATCH_6 && count % 5 != 0) throw FormatError();
			if (IsECI(cw)) {
				pos += 1 + EciArgumentCount(cw);
				if (pos > _length) throw FormatError();
			} else if (TerminatesCompaction(cw)) {
				break;
			} else {
				throw FormatError();
			}
		}

		if (count == 0 || start >= _length) return skipEcis(start, content);

		int singles, groups;
		if (latch == BYTE_COMPACTION_MODE_LATCH) {
			// A count divisible by 5 still leaves five singles, since full groups alone would give
			// a multiple of 6 bytes, which is what 924 is for. Example: 10 codewords are one group
			// and 5 singles, 11 bytes; 7 are one group and 2 singles, 8 bytes.
			singles = count % 5 == 0 ? 5 : count % 5;
			groups = (count - singles) / 5;
		} else {
			if (count % 5 != 0) throw FormatError();
			singles = 0;
			groups = count / 5;
		}

		// An ECI between the codewords of a group can shift what is read here against the count above; reads
		// stay inside the data codewords.
		int pos = skipEcis(start, content);
		for (int g = 0; g < groups; ++g) {
			if (pos + 5 > _length) throw FormatError();
			uint64_t value = 0;
			// Five base-900 digits stay below 5.91e14, well within 64 bits. Example: 0, 0, 0, 1,
			// 100 is 1000, written high byte first as 0, 0, 0, 0, 3, 232.
			for (int j = 0; j < 5; ++j) value = 900 * value + static_cast<uint64_t>(_cw[pos + j]);
			for (int j = 5; j >= 0; --j) content.push_back(static_cast<uint8_t>(value >> (8 * j)));
			pos = skipEcis(pos + 5, content);
		}
		for (int s = 0; s < singles; ++s) {
			if (pos >= _length) throw FormatError();
			content.push_back(static_cast<uint8_t>(_cw[pos] & 0xFF));
			pos = skipEcis(pos + 1, content);
		}
		return pos;
	}

	int numericCompaction(int start, Content& content) const
	{
		int pos = start;
		int count = 0;
		// Relies on `pos` standing just past an unbroken run of `count` data codewords.
		auto flush = [&] {
			content.append(Base900ToDecimal(_cw.data() + pos - count, count));
			count = 0;
		};
		while (pos < _length) {
			const int cw = _cw[pos];
			if (cw < TEXT_COMPACTION_MODE_LATCH) {
				++count;
				++pos;
				if (count == MAX_NUMERIC_CODEWORDS || pos == _length) flush();
				continue;
			}
			// Must come before `pos` moves on, and before an ECI is applied, so that the pending
			// digits are appended ahead of the encoding switch.
			if (count > 0) flush();
			if (IsECI(cw))
				pos = ApplyEci(_cw, cw, pos + 1, _length, content);
			else if (TerminatesCompaction(cw))
				return pos;
			else
				throw FormatError();
		}
		return pos;
	}

	/// A Macro PDF417 text or numeric field starting at `start`, rendered to UTF-8; `end` receives the position
	/// where it stopped.
	std::string field(int start, bool numeric, int& end) const
	{
		// A separate Content keeps the field's text and ECIs out of the symbol's message.
		Content content;
		content.fallbackCharset = CharacterSet::Cp437;
		end = numeric ? numericCompaction(start, content) : textCompaction(start, content);
		return content.render(false);
	}

	// Reads 928, two codewords of segment index, the file id, then optional fields and terminator.
	// Once the file id ends, only 922 and 923 are accepted between fields, and reading goes on to
	// the end of the data.
	int macroBlock(int i) const
	{
		if (i + 3 > _length) throw FormatError();
		// Example: 111, 100 is 100000, whose digits after the leading 1 are "00000", so segment 0.
		_extra.segmentIndex = std::stoi(Base900ToDecimal(_cw.data() + i + 1, 2));

		int p = i + 3;
		std::string fileId;
		for (; p < _length && _cw[p] != MACRO_PDF417_TERMINATOR && _cw[p] != BEGIN_MACRO_PDF417_OPTIONAL_FIELD; ++p)
			fileId += ToString(_cw[p], 3);
		_extra.fileId = std::move(fileId);

		int q = p;
		if (p < _length) {
			const int first = _cw[p];
			while (q < _length) {
				if (_cw[q] == MACRO_PDF417_TERMINATOR) {
					_extra.lastSegment = true;
					++q;
				} else if (_cw[q] == BEGIN_MACRO_PDF417_OPTIONAL_FIELD) {
					// A 923 with no designator after it is passed over.
					if (q + 1 >= _length) {
						++q;
						continue;
					}
					const int designator = _cw[q + 1];
					const int start = q + 2;
					switch (designator) {
					case 0:
						_extra.fileName = field(start, false, q);
						break;
					case 1:
						_extra.segmentCount = std::stoi(field(start, true, q));
						break;
					case 2:
						_extra.timestamp = std::stoll(field(start, true, q));
						break;
					case 3:
						_extra.sender = field(start, false, q);
						break;
					case 4:
						_extra.addressee = field(start, false, q);
						break;
					case 5:
						_extra.fileSize = std::stoll(field(start, true, q));
						break;
					case 6:
						_extra.checksum = std::stoi(field(start, true, q));
						break;
					default:
						throw FormatError();
					}
				} else {
					throw FormatError();
				}
			}
			// Copies from the first designator on, later 923 markers included, and drops the last
			// codeword if a terminator was read: 923, 0, x, y, 922 leaves 0, x, y.
			if (first == BEGIN_MACRO_PDF417_OPTIONAL_FIELD && q - 1 >= p + 1) {
				_extra.optionalData.assign(_cw.begin() + p + 1, _cw.begin() + q);
				if (_extra.lastSegment && !_extra.optionalData.empty()) _extra.optionalData.pop_back();
			}
		}
		return q;
	}
};

} // namespace

DecoderResult Decode(const std::vector<int>& codewords)
{
	Content content;
	content.identifier = {'L', '2', -1};
	auto extra = std::make_shared<DecoderResultExtra>();
	bool readerInit = false;

	try {
		// The length descriptor counts itself; a value beyond the array is clipped to the codewords there are.
		const int length = codewords.empty() ? 0 : std::min(codewords[0], static_cast<int>(codewords.size()));
		BitStreamDecoder dec(codewords, length, *extra);
		int i = 1;
		while (i < length) {
			const int cw = codewords[i];
			// Data without a latch before it is text, the mode a symbol starts in.
			if (cw < TEXT_COMPACTION_MODE_LATCH) {
				i = dec.textCompaction(i, content);
				continue;
			}
			switch (cw) {
			case TEXT_COMPACTION_MODE_LATCH:
				i = dec.textCompaction(i + 1, content);
				break;
			case BYTE_COMPACTION_MODE_LATCH:
			case BYTE_COMPACTION_MODE_LATCH_6:
				i = dec.byteCompaction(cw, i + 1, content);
				break;
			case NUMERIC_COMPACTION_MODE_LATCH:
				i = dec.numericCompaction(i + 1, content);
				break;
			case MODE_SHIFT_TO_BYTE_COMPACTION_MODE:
				// Passes `i` rather than `i + 1`, because textCompaction has to see the 913 itself
				// to treat the next codeword as a byte.
				i = dec.textCompaction(i, content);
				break;
			case LINKAGE_OTHER:
				throw FormatError("LINKAGE_OTHER, see ISO/IEC 15438:2015 5.4.1.5");
			case LINKAGE_EANUCC:
				if (i != 1) throw FormatError();
				i = 2;
				break;
			case READER_INIT:
				if (i != 1) throw FormatError();
				i = 2;
				readerInit = true;
				break;
			case MACRO_PDF417_TERMINATOR:
			case BEGIN_MACRO_PDF417_OPTIONAL_FIELD:
				throw FormatError();
			case ECI_USER_DEFINED:
			case ECI_GENERAL_PURPOSE:
			case ECI_CHARSET:
				i = ApplyEci(codewords, cw, i + 1, length, content);
				break;
			case BEGIN_MACRO_PDF417_CONTROL_BLOCK:
				i = dec.macroBlock(i);
				break;
			default:
				throw FormatError("Reserved codeword, see ISO/IEC 15438:2015 5.4.6.1");
			}
		}
	} catch (const Error& e) {
		return DecoderResult(Error(e));
	} catch (const std::exception& e) {
		// Also catches what std::stoi and std::stoll throw for empty or out-of-range macro
		// numbers.
		return DecoderResult(FormatError(e.what()));
	}

	// A symbol without content bytes is still valid if it carried a macro block.
	if (content.bytes.empty() && extra->segmentIndex == -1) return DecoderResult(FormatError());

	DecoderResult result(std::move(content));
	if (extra->segmentIndex >= 0) {
		result.sequence.segmentIndex = extra->segmentIndex;
		// An explicit count wins; otherwise the terminator marks the last segment, so index 4
		// means 5 segments; 0 stands for unknown.
		result.sequence.segmentCount = extra->segmentCount != -1 ? extra->segmentCount
									   : extra->lastSegment      ? extra->segmentIndex + 1
																 : 0;
		result.sequence.groupId = extra->fileId;
	}
	result.readerProgramming = readerInit;
	// Moved last, since the lines above still read from `extra`.
	result.extra = std::move(extra);
	return result;
}

} // namespace Symbra::Pdf417
