#include "ODCode128Reader.h"

#include "ErrorMacros.h"
#include "ODCode128Patterns.h"

#include <array>
#include <string>

namespace Symbra::OneD {

using namespace Code128;

namespace {

constexpr float MAX_AVG_VARIANCE = 0.25f;
constexpr float MAX_INDIVIDUAL_VARIANCE = 0.7f;
constexpr double QUIET_ZONE = 5.0;   // modules in front of the start character
constexpr int MIN_PATTERN_SIZE = 24; // elements from the start character on: start, 2 characters, stop

// The common prefix 2 1 1 of the three start characters.
constexpr FixedPattern<3, 4> START_PATTERN_PREFIX = {2, 1, 1};

// Key of a character from its four edge-to-edge widths e0..e3: e0 ones, e1 zeros, e2 ones, e3 zeros.
// Returns -1 when the widths cannot be a character (their sum would not fit the key).
int EdgeToEdgeKey(const std::array<int, 4>& e2e)
{
	int key = 0, length = 0;
	for (int i = 0; i < 4; ++i) {
		if (e2e[i] < 0 || (length += e2e[i]) > 30) return -1;
		key <<= e2e[i];
		if (i % 2 == 0) key |= (1 << e2e[i]) - 1;
	}
	return key;
}

// The key of every code value, built once when the library is loaded.
const std::array<int, 107> E2E_PATTERNS = [] {
	std::array<int, 107> res{};
	for (size_t i = 0; i < CODE_PATTERNS.size(); ++i) {
		const auto& p = CODE_PATTERNS[i];
		res[i] = EdgeToEdgeKey({p[0] + p[1], p[1] + p[2], p[2] + p[3], p[3] + p[4]});
	}
	return res;
}();

int DecodeE2E(const PatternView& view)
{
	const int key = EdgeToEdgeKey(NormalizedE2EPattern<6>(view, 11));
	if (key < 0) return -1;
	for (size_t i = 0; i < E2E_PATTERNS.size(); ++i)
		if (E2E_PATTERNS[i] == key) return static_cast<int>(i);
	return -1;
}

constexpr int CODE_SET_A = CODE_CODE_A; // 101
constexpr int CODE_SET_B = CODE_CODE_B; // 100
constexpr int CODE_SET_C = CODE_CODE_C; // 99

// Turns the sequence of code values into text, following code set switches, SHIFT, FNC1 and FNC4.
class Raw2TxtDecoder {
	int _codeSet = 0;
	SymbologyIdentifier _symbologyIdentifier = {'C', '0'};
	bool _readerInit = false;
	std::string _txt;
	size_t _lastTxtSize = 0;
	bool _fnc4All = false;
	bool _fnc4Next = false;
	bool _shift = false;

	void fnc1(bool isCodeSetC)
	{
		if (_txt.empty()) {
			// FNC1 in first position: GS1 data.
			_symbologyIdentifier.modifier = '1';
			_symbologyIdentifier.aiKind = AiKind::GS1;
		} else if ((isCodeSetC && _txt.size() == 2) || (!isCodeSetC && _txt.size() == 1 && IsAsciiLetter(_txt[0]))) {
			// FNC1 in second position: an application indicator precedes it.
			_symbologyIdentifier.modifier = '2';
			_symbologyIdentifier.aiKind = AiKind::AppIndicator;
		} else {
			// Anywhere else FNC1 separates GS1 element strings of variable length.
			_txt.push_back(29);
		}
	}

	static bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

public:
	explicit Raw2TxtDecoder(int startCode)
		: _codeSet(204 - startCode)
	{
		_txt.reserve(20);
	}

	bool decode(int code)
	{
		_lastTxtSize = _txt.size();

		if (_codeSet == CODE_SET_C) {
			if (code < 100) {
				_txt.push_back(static_cast<char>('0' + code / 10));
				_txt.push_back(static_cast<char>('0' + code % 10));
			} else if (code == CODE_FNC_1) {
				fnc1(true);
			} else {
				_codeSet = code; // CODE A or CODE B
			}
			return true;
		}

		const bool unshift = _shift;
		switch (code) {
		case CODE_FNC_3:
			_readerInit = true;
			break;
		case CODE_FNC_2:
			break; // message append: not supported, ignored
		case CODE_SHIFT:
			if (_shift) return false; // two SHIFTs in a row
			_shift = true;
			_codeSet = _codeSet == CODE_SET_A ? CODE_SET_B : CODE_SET_A;
			return true;
		case CODE_CODE_C:
			_codeSet = CODE_SET_C;
			break;
		case CODE_CODE_A:
		case CODE_CODE_B:
			if (_codeSet == code) {
				// FNC4: once shifts the next character to the upper half, twice latches it.
				if (_fnc4Next) _fnc4All = !_fnc4All;
				_fnc4Next = !_fnc4Next;
			} else {
				_codeSet = code;
			}
			break;
		case CODE_FNC_1:
			fnc1(false);
			break;
		default: {
			// data characters 0..95
			const bool fnc4 = _fnc4All != _fnc4Next;
			if (_codeSet == CODE_SET_A && code >= 64)
				_txt.push_back(static_cast<char>(fnc4 ? code + 64 : code - 64));
			else
				_txt.push_back(static_cast<char>(fnc4 ? code + 160 : code + 32));
			_fnc4Next = false;
		}
		}

		if (unshift) {
			_shift = false;
			_codeSet = _codeSet == CODE_SET_A ? CODE_SET_B : CODE_SET_A;
		}
		return true;
	}

	// The text without whatever the last code value (the check character) added.
	std::string text() const { return _txt.substr(0, _lastTxtSize); }
	SymbologyIdentifier symbologyIdentifier() const { return _symbologyIdentifier; }
	bool readerInit() const { return _readerInit; }
};

} // namespace

Result Code128Reader::decodePattern(int rowNumber, PatternView& next, std::unique_ptr<DecodingState>&) const
{
	next = FindLeftGuard(next, MIN_PATTERN_SIZE, START_PATTERN_PREFIX, QUIET_ZONE);
	if (!next.isValid()) return {};

	next.count = 6;
	if (!next.fitsRow()) return {};
	const int startCode = DecodeE2E(next);
	if (startCode < CODE_START_A || startCode > CODE_START_C) return {};

	const int xStart = next.pixelsBefore();
	std::basic_string<uint8_t> rawCodes;
	rawCodes.reserve(20);
	rawCodes.push_back(static_cast<uint8_t>(startCode));
	Raw2TxtDecoder raw2txt(startCode);

	while (true) {
		next.advanceOverSelf();
		if (!next.fitsRow()) return {};

		int code = DecodeE2E(next);
		if (code == -1) code = DecodeDigit(next, CODE_PATTERNS, MAX_AVG_VARIANCE, MAX_INDIVIDUAL_VARIANCE, true);
		if (code == CODE_STOP) break;
		if (code < 0 || code > CODE_FNC_1 || !raw2txt.decode(code)) return {};
		rawCodes.push_back(static_cast<uint8_t>(code));
	}

	// start, at least one data character, check character
	if (rawCodes.size() < 3) return {};

	// The stop pattern is 7 elements wide; its final bar is 2 of its 13 modules.
	next.count = 7;
	if (!next.fitsRow()) return {};
	if (next[6] > next.total(6) / 4) return {};
	// Unless the stop pattern ends at the image border, it needs a trailing quiet zone of 5 modules.
	if (!next.endsAtLastBar() && (!next.fitsRow(8) || next[7] < next.total(7) * 5 / 13.f)) return {};

	int checksum = rawCodes[0];
	for (size_t i = 1; i + 1 < rawCodes.size(); ++i) checksum += static_cast<int>(i) * rawCodes[i];
	const Error error = checksum % 103 != rawCodes.back() ? ChecksumError() : Error();

	const int xStop = next.pixelsBefore() + next.total(7) - 1;
	return Result(raw2txt.text(), rowNumber, xStart, xStop, BarcodeFormat::Code128, raw2txt.symbologyIdentifier(),
				  error, raw2txt.readerInit());
}

} // namespace Symbra::OneD
