#include "pdf417/PDFHighLevelEncoder.h"

#include "BigInteger.h"
#include "ECI.h"
#include "TextEncoder.h"
#include "pdf417/PDFCodewords.h"

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string_view>

namespace Symbra::Pdf417 {

namespace {

// Text compaction sub-mode values: 25 latches to Punct in Mixed, 26 is space, 27..29 latch or shift.
constexpr int LL = 27, AS = 27, ML = 28, AL = 28, PS = 29, PAL = 29, PL = 25;

// Inverse of a sub-mode table: the value of each ASCII character, -1 when it is not in the table.
constexpr std::array<int8_t, 128> Inverse(std::string_view chars, bool withSpace)
{
	std::array<int8_t, 128> res{};
	for (auto& v : res) v = -1;
	for (size_t i = 0; i < chars.size(); ++i) res[static_cast<unsigned char>(chars[i])] = static_cast<int8_t>(i);
	if (withSpace) res[' '] = 26;
	return res;
}

constexpr auto MIXED = Inverse(MIXED_CHARS, true);
constexpr auto PUNCT = Inverse(PUNCT_CHARS, false);

enum class SubMode { Alpha, Lower, Mixed, Punct };
enum class Mode { Text, Byte, Numeric };

constexpr bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }
constexpr bool IsAlphaUpper(wchar_t c) { return c == L' ' || (c >= L'A' && c <= L'Z'); }
constexpr bool IsAlphaLower(wchar_t c) { return c == L' ' || (c >= L'a' && c <= L'z'); }
// wchar_t is signed on x86-64 and unsigned on aarch64: compare code points as unsigned values on both.
constexpr bool IsMixed(wchar_t c) { return static_cast<uint32_t>(c) < 128 && MIXED[c] != -1; }
constexpr bool IsPunct(wchar_t c) { return static_cast<uint32_t>(c) < 128 && PUNCT[c] != -1; }
constexpr bool IsText(wchar_t c) { return c == L'\t' || c == L'\n' || c == L'\r' || (c >= 32 && c <= 126); }

/// The text characters that text compaction can carry in `encoding`: a reader takes each as the byte of
/// its ASCII value in that set, so a character the set writes otherwise (Shift_JIS has the yen sign at
/// '\\' and the overline at '~') must go into byte compaction.
class TextSet {
	std::array<bool, 128> _in{};

public:
	explicit TextSet(CharacterSet encoding)
	{
		const bool asciiSame = encoding == CharacterSet::ISO8859_1 || encoding == CharacterSet::ASCII;
		for (int c = 0; c < 128; ++c) {
			if (!IsText(c)) continue;
			if (asciiSame) {
				_in[c] = true;
				continue;
			}
			try {
				_in[c] = TextEncoder::FromUnicode(std::wstring(1, static_cast<wchar_t>(c)), encoding) ==
						 std::string(1, static_cast<char>(c));
			} catch (const std::invalid_argument&) {
				// not in the set at all: byte compaction reports it
			}
		}
	}
	bool operator()(wchar_t c) const { return static_cast<uint32_t>(c) < 128 && _in[c]; }
};

/// Text compaction of msg[start, start + count), beginning in `submode`; returns the final sub-mode.
/// Every character must be in the text set of the encoding.
SubMode EncodeText(const std::wstring& msg, int start, int count, SubMode submode, std::vector<int>& out)
{
	std::vector<int> values;
	values.reserve(count + count / 2);
	int idx = 0;
	while (idx < count) {
		const wchar_t ch = msg[start + idx];
		switch (submode) {
		case SubMode::Alpha:
			if (IsAlphaUpper(ch)) {
				values.push_back(ch == L' ' ? 26 : ch - L'A');
			} else if (IsAlphaLower(ch)) {
				values.push_back(LL);
				submode = SubMode::Lower;
				continue;
			} else if (IsMixed(ch)) {
				values.push_back(ML);
				submode = SubMode::Mixed;
				continue;
			} else {
				values.push_back(PS);
				values.push_back(PUNCT[ch]);
			}
			break;
		case SubMode::Lower:
			if (IsAlphaLower(ch)) {
				values.push_back(ch == L' ' ? 26 : ch - L'a');
			} else if (IsAlphaUpper(ch)) {
				values.push_back(AS);
				values.push_back(ch - L'A');
			} else if (IsMixed(ch)) {
				values.push_back(ML);
				submode = SubMode::Mixed;
				continue;
			} else {
				values.push_back(PS);
				values.push_back(PUNCT[ch]);
			}
			break;
		case SubMode::Mixed:
			if (IsMixed(ch)) {
				values.push_back(MIXED[ch]);
			} else if (IsAlphaUpper(ch)) {
				values.push_back(AL);
				submode = SubMode::Alpha;
				continue;
			} else if (IsAlphaLower(ch)) {
				values.push_back(LL);
				submode = SubMode::Lower;
				continue;
			} else {
				// Latch to Punct when the next character of this run is punctuation too; the look-ahead
				// stays inside the run so that it never reads past the text.
				if (idx + 1 < count && IsPunct(msg[start + idx + 1])) {
					values.push_back(PL);
					submode = SubMode::Punct;
					continue;
				}
				values.push_back(PS);
				values.push_back(PUNCT[ch]);
			}
			break;
		case SubMode::Punct:
			if (IsPunct(ch)) {
				values.push_back(PUNCT[ch]);
			} else {
				values.push_back(PAL);
				submode = SubMode::Alpha;
				continue;
			}
			break;
		}
		++idx;
	}

	for (size_t i = 0; i < values.size(); i += 2)
		out.push_back(30 * values[i] + (i + 1 < values.size() ? values[i + 1] : PS));
	return submode;
}

/// Byte compaction: a byte shift for a single byte inside text, otherwise a latch, 6-byte groups as five
/// base-900 digits and the remaining bytes one codeword each.
void EncodeBinary(const std::string& bytes, Mode startMode, std::vector<int>& out)
{
	const size_t count = bytes.size();
	if (count == 1 && startMode == Mode::Text) {
		out.push_back(MODE_SHIFT_TO_BYTE_COMPACTION_MODE);
		out.push_back(static_cast<uint8_t>(bytes[0]));
		return;
	}
	out.push_back(count % 6 == 0 ? BYTE_COMPACTION_MODE_LATCH_6 : BYTE_COMPACTION_MODE_LATCH);
	size_t idx = 0;
	for (; idx + 6 <= count; idx += 6) {
		uint64_t t = 0;
		for (size_t i = 0; i < 6; ++i) t = (t << 8) | static_cast<uint8_t>(bytes[idx + i]);
		int digits[5];
		for (int i = 4; i >= 0; --i) {
			digits[i] = static_cast<int>(t % 900);
			t /= 900;
		}
		out.insert(out.end(), digits, digits + 5);
	}
	for (; idx < count; ++idx) out.push_back(static_cast<uint8_t>(bytes[idx]));
}

/// Numeric compaction of the digits msg[start, start + count): groups of up to 44 digits, each with a
/// leading 1, written as base-900 numbers, most significant digit first.
void EncodeNumeric(const std::wstring& msg, int start, int count, std::vector<int>& out)
{
	const BigInteger num900(900);
	BigInteger value, quotient, remainder;
	std::wstring part;
	int digits[16];
	for (int idx = 0; idx < count;) {
		const int len = std::min(44, count - idx);
		part.assign(1, L'1');
		part.append(msg, start + idx, len);
		BigInteger::TryParse(part, value);
		int n = 0;
		while (!value.isZero()) {
			BigInteger::Divide(value, num900, quotient, remainder);
			digits[n++] = remainder.toInt();
			std::swap(value, quotient);
		}
		while (n > 0) out.push_back(digits[--n]);
		idx += len;
	}
}

/// The number of consecutive digits at `start`, counting no further than `limit`.
int DigitCount(const std::wstring& msg, int start, int limit = 13)
{
	const int len = static_cast<int>(msg.size());
	int n = 0;
	while (n < limit && start + n < len && IsDigit(msg[start + n])) ++n;
	return n;
}

/// The length of the text-compactible run at `start`, ending before 13 or more digits.
int TextRun(const std::wstring& msg, int start, const TextSet& isText)
{
	const int len = static_cast<int>(msg.size());
	int idx = start;
	while (idx < len) {
		const int numericCount = DigitCount(msg, idx);
		if (numericCount >= 13) return idx - start;
		if (numericCount > 0) {
			idx += numericCount;
			continue;
		}
		if (!isText(msg[idx])) break;
		++idx;
	}
	return idx - start;
}

/// The length of the byte run at `start`: up to the next 13 or more digits or the end, at least 1.
int BinaryRun(const std::wstring& msg, int start)
{
	const int len = static_cast<int>(msg.size());
	int idx = start;
	while (idx < len) {
		const int numericCount = DigitCount(msg, idx);
		if (numericCount >= 13) break;
		// Fewer than 13 digits: none of the positions inside them can start 13 digits either.
		idx += std::max(1, numericCount);
	}
	return std::max(1, idx - start);
}

void EncodeECI(CharacterSet encoding, std::vector<int>& out)
{
	const int eci = ToInt(ToECI(encoding));
	if (eci >= 0 && eci <= 899) {
		out.push_back(ECI_CHARSET);
		out.push_back(eci);
	} else if (eci >= 900 && eci <= 810899) {
		out.push_back(ECI_GENERAL_PURPOSE);
		out.push_back(eci / 900 - 1);
		out.push_back(eci % 900);
	} else if (eci >= 810900 && eci <= 811799) {
		out.push_back(ECI_USER_DEFINED);
		out.push_back(eci - 810900);
	} else {
		throw std::invalid_argument("ECI number not in valid range from 0..811799");
	}
}

} // namespace

std::vector<int> HighLevelEncoder::EncodeHighLevel(const std::wstring& msg, Compaction compaction,
												   CharacterSet encoding)
{
	if (msg.size() > MAX_MESSAGE_LENGTH)
		throw std::invalid_argument("Encoded message contains to many code words, message too big");

	std::vector<int> out;
	out.reserve(msg.size());
	if (encoding != CharacterSet::ISO8859_1) EncodeECI(encoding, out);

	// Text and numeric compaction stand for one byte per character; in UTF-16 and UTF-32 the reader would
	// take those bytes as parts of wider characters. The text goes into bytes of the set instead.
	if (encoding == CharacterSet::UTF16BE || encoding == CharacterSet::UTF16LE || encoding == CharacterSet::UTF32BE ||
		encoding == CharacterSet::UTF32LE)
		compaction = Compaction::Byte;

	const int len = static_cast<int>(msg.size());
	switch (compaction) {
	case Compaction::Text: {
		const TextSet isText(encoding);
		for (wchar_t c : msg)
			if (!isText(c)) throw std::invalid_argument("Text compaction can only encode HT, LF, CR and ASCII 32..126");
		EncodeText(msg, 0, len, SubMode::Alpha, out);
		return out;
	}
	case Compaction::Byte:
		EncodeBinary(TextEncoder::FromUnicode(msg, encoding), Mode::Byte, out);
		return out;
	case Compaction::Numeric:
		for (wchar_t c : msg)
			if (!IsDigit(c)) throw std::invalid_argument("Numeric compaction can only encode the digits 0..9");
		out.push_back(NUMERIC_COMPACTION_MODE_LATCH);
		EncodeNumeric(msg, 0, len, out);
		return out;
	case Compaction::Auto:
		break;
	}

	const TextSet isText(encoding);
	Mode mode = Mode::Text;
	SubMode submode = SubMode::Alpha;
	int p = 0;
	while (p < len) {
		const int n = DigitCount(msg, p, len - p);
		if (n >= 13) {
			out.push_back(NUMERIC_COMPACTION_MODE_LATCH);
			EncodeNumeric(msg, p, n, out);
			mode = Mode::Numeric;
			submode = SubMode::Alpha;
			p += n;
			continue;
		}
		const int t = TextRun(msg, p, isText);
		if (t >= 5 || n == len) {
			if (mode != Mode::Text) {
				out.push_back(TEXT_COMPACTION_MODE_LATCH);
				submode = SubMode::Alpha;
			}
			submode = EncodeText(msg, p, t, submode, out);
			mode = Mode::Text;
			p += t;
			continue;
		}
		const int b = BinaryRun(msg, p);
		const std::string bytes = TextEncoder::FromUnicode(msg.substr(p, b), encoding);
		if (bytes.size() == 1 && mode == Mode::Text) {
			EncodeBinary(bytes, Mode::Text, out);
		} else {
			EncodeBinary(bytes, mode, out);
			mode = Mode::Byte;
			submode = SubMode::Alpha;
		}
		p += b;
	}
	return out;
}

} // namespace Symbra::Pdf417
