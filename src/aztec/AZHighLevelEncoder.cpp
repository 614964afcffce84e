#include "aztec/AZHighLevelEncoder.h"

#include "aztec/AZToken.h"

#include <algorithm>
#include <stdexcept>
#include <utility>
#include <vector>

namespace Symbra::Aztec {

namespace {

using CharMap = std::array<std::array<int8_t, 256>, 5>;
using ShiftTable = std::array<std::array<int8_t, 6>, 6>;

const CharMap CHAR_MAP_TABLE = [] {
	CharMap map{};
	map[MODE_UPPER][' '] = 1;
	for (int c = 'A'; c <= 'Z'; ++c) map[MODE_UPPER][c] = static_cast<int8_t>(c - 'A' + 2);
	map[MODE_LOWER][' '] = 1;
	for (int c = 'a'; c <= 'z'; ++c) map[MODE_LOWER][c] = static_cast<int8_t>(c - 'a' + 2);
	map[MODE_DIGIT][' '] = 1;
	for (int c = '0'; c <= '9'; ++c) map[MODE_DIGIT][c] = static_cast<int8_t>(c - '0' + 2);
	map[MODE_DIGIT][','] = 12;
	map[MODE_DIGIT]['.'] = 13;
	const int mixed[] = {' ', 1,  2,  3,  4,  5,   6,    7,   8,   9,   10,  11,  12, 13,
						 27,  28, 29, 30, 31, '@', '\\', '^', '_', '`', '|', '~', 127};
	for (int i = 0; i < static_cast<int>(std::size(mixed)); ++i) map[MODE_MIXED][mixed[i]] = static_cast<int8_t>(i + 1);
	map[MODE_PUNCT]['\r'] = 1;
	const char* punct = "!\"#$%&'()*+,-./:;<=>?[]{}";
	for (int i = 0; punct[i]; ++i) map[MODE_PUNCT][static_cast<uint8_t>(punct[i])] = static_cast<int8_t>(i + 6);
	return map;
}();

const ShiftTable SHIFT_TABLE_VALUES = [] {
	ShiftTable table;
	for (auto& row : table) row.fill(-1);
	table[MODE_UPPER][MODE_PUNCT] = 0;
	table[MODE_LOWER][MODE_PUNCT] = 0;
	table[MODE_LOWER][MODE_UPPER] = 28;
	table[MODE_MIXED][MODE_PUNCT] = 0;
	table[MODE_DIGIT][MODE_PUNCT] = 0;
	table[MODE_DIGIT][MODE_UPPER] = 15;
	return table;
}();

struct Code {
	int16_t value;
	int16_t bits;
};

// LATCH_CODES[from][to]: the (possibly multi-step) latch sequence between two modes.
constexpr Code LATCH_CODES[5][5] = {
	{{0, 0}, {28, 5}, {30, 5}, {29, 5}, {958, 10}},        // UPPER
	{{494, 9}, {0, 0}, {30, 5}, {29, 5}, {958, 10}},       // LOWER
	{{14, 4}, {476, 9}, {0, 0}, {477, 9}, {15294, 14}},    // DIGIT
	{{29, 5}, {28, 5}, {958, 10}, {0, 0}, {30, 5}},        // MIXED
	{{31, 5}, {1020, 10}, {1022, 10}, {1021, 10}, {0, 0}}, // PUNCT
};

// Longest binary-shift run: 2047 in the long form plus the 31 of the short form.
constexpr int MAX_RUN = 2047 + 31;

constexpr size_t MAX_TEXT_LENGTH = 8000;

// Tokens of all states live in one arena; every state refers to its last token, and each token to the one
// before it. Extending a state therefore costs O(1) and the whole search stays linear in the text length.
struct Node {
	Token token;
	int prev;
};

struct State {
	int last = -1; // newest token in the arena, -1 none
	int mode = MODE_UPPER;
	int binaryBytes = 0; // length of the open binary-shift run
	int bitLength = 0;   // bits of all tokens plus the open run
};

int RunCost(int bytes) { return bytes > 62 ? 21 : bytes > 31 ? 20 : bytes > 0 ? 10 : 0; }

class Search {
	std::vector<Node> _arena;

	State add(State s, Token t)
	{
		_arena.push_back({t, s.last});
		s.last = static_cast<int>(_arena.size()) - 1;
		return s;
	}

public:
	explicit Search(int textLength) { _arena.reserve(static_cast<size_t>(textLength) * 8 + 16); }

	State simple(State s, int value, int bits)
	{
		s = add(s, Token::CreateSimple(value, bits));
		s.bitLength += bits;
		return s;
	}

	State latch(State s, int mode, int code)
	{
		if (s.mode != mode) {
			const Code l = LATCH_CODES[s.mode][mode];
			s = simple(s, l.value, l.bits);
		}
		s = simple(s, code, mode == MODE_DIGIT ? 4 : 5);
		s.mode = mode;
		s.binaryBytes = 0;
		return s;
	}

	State shift(State s, int mode, int code)
	{
		s = simple(s, (*SHIFT_TABLE)[s.mode][mode], s.mode == MODE_DIGIT ? 4 : 5);
		return simple(s, code, 5);
	}

	State endRun(State s, int index)
	{
		if (s.binaryBytes == 0) return s;
		s = add(s, Token::CreateBinaryShift(index - s.binaryBytes, s.binaryBytes));
		s.binaryBytes = 0;
		return s;
	}

	State addRunByte(State s, int index)
	{
		if (s.mode == MODE_PUNCT || s.mode == MODE_DIGIT) {
			const Code l = LATCH_CODES[s.mode][MODE_UPPER];
			s = simple(s, l.value, l.bits);
			s.mode = MODE_UPPER;
		}
		s.bitLength += s.binaryBytes == 0 || s.binaryBytes == 31 ? 18 : s.binaryBytes == 62 ? 9 : 8;
		++s.binaryBytes;
		if (s.binaryBytes == MAX_RUN) s = endRun(s, index + 1);
		return s;
	}

	static bool betterOrEqual(const State& a, const State& b)
	{
		int n = a.bitLength + LATCH_CODES[a.mode][b.mode].bits;
		if (a.binaryBytes < b.binaryBytes)
			n += RunCost(b.binaryBytes) - RunCost(a.binaryBytes);
		else if (a.binaryBytes > b.binaryBytes && b.binaryBytes > 0)
			n += 10;
		return n <= b.bitLength;
	}

	BitArray bits(const State& s, const std::string& text) const
	{
		std::vector<Token> tokens;
		for (int i = s.last; i >= 0; i = _arena[i].prev) tokens.push_back(_arena[i].token);
		BitArray res;
		res.reserve(s.bitLength);
		for (auto t = tokens.rbegin(); t != tokens.rend(); ++t) t->appendTo(res, text);
		return res;
	}
};

// Drops every state for which another one is at least as good; keeps the order of generation.
void Simplify(std::vector<State>& states, std::vector<State>& result)
{
	result.clear();
	for (const State& s : states) {
		if (std::any_of(result.begin(), result.end(), [&](const State& k) { return Search::betterOrEqual(k, s); }))
			continue;
		std::erase_if(result, [&](const State& k) { return Search::betterOrEqual(s, k); });
		result.push_back(s);
	}
	std::swap(states, result);
}

int PairCode(uint8_t c, uint8_t next)
{
	switch (c) {
	case '\r':
		return next == '\n' ? 2 : 0;
	case '.':
		return next == ' ' ? 3 : 0;
	case ',':
		return next == ' ' ? 4 : 0;
	case ':':
		return next == ' ' ? 5 : 0;
	default:
		return 0;
	}
}

} // namespace

const CharMap* const CHAR_MAP = &CHAR_MAP_TABLE;
const ShiftTable* const SHIFT_TABLE = &SHIFT_TABLE_VALUES;

BitArray HighLevelEncoder::Encode(const std::string& text) { return Encode(text, -1, false); }

BitArray HighLevelEncoder::Encode(const std::string& text, int eci, bool gs1)
{
	// Even the densest characters (two per 5-bit PUNCT pair) need more than 2 bits each: longer texts never
	// fit the largest symbol, and run start indexes stay within a token's 16 bits.
	if (text.size() > MAX_TEXT_LENGTH) throw std::invalid_argument("Data too large for an Aztec code");
	const int length = static_cast<int>(text.size());
	Search search(length);

	State start;
	// FLG(n) is PUNCT code 0 followed by n in 3 bits; from UPPER it is reached by P/S.
	if (gs1) {
		start = search.shift(start, MODE_PUNCT, 0);
		start = search.simple(start, 0, 3);
	}
	if (eci >= 0 && eci <= 999999) {
		const std::string digits = std::to_string(eci);
		start = search.shift(start, MODE_PUNCT, 0);
		start = search.simple(start, static_cast<int>(digits.size()), 3);
		for (char d : digits) start = search.simple(start, d - '0' + 2, 4);
	}

	std::vector<State> states{start}, next, scratch;
	next.reserve(64);
	scratch.reserve(64);
	const auto& charMap = *CHAR_MAP;
	for (int i = 0; i < length; ++i) {
		const auto c = static_cast<uint8_t>(text[i]);
		const auto n = i + 1 < length ? static_cast<uint8_t>(text[i + 1]) : uint8_t(0);
		next.clear();
		if (int pair = PairCode(c, n)) {
			for (const State& s : states) {
				const State t = search.endRun(s, i);
				next.push_back(search.latch(t, MODE_PUNCT, pair));
				if (s.mode != MODE_PUNCT) next.push_back(search.shift(t, MODE_PUNCT, pair));
				if (pair == 3 || pair == 4)
					next.push_back(search.latch(search.latch(t, MODE_DIGIT, 16 - pair), MODE_DIGIT, 1));
				if (s.binaryBytes > 0) next.push_back(search.addRunByte(search.addRunByte(s, i), i + 1));
			}
			++i;
		} else {
			for (const State& s : states) {
				const bool sameMode = charMap[s.mode][c] > 0;
				State t;
				bool ended = false;
				for (int m = 0; m < 5; ++m) {
					const int k = charMap[m][c];
					if (k <= 0) continue;
					if (!ended) {
						t = search.endRun(s, i);
						ended = true;
					}
					if (!sameMode || m == s.mode || m == MODE_DIGIT) next.push_back(search.latch(t, m, k));
					if (!sameMode && (*SHIFT_TABLE)[s.mode][m] >= 0) next.push_back(search.shift(t, m, k));
				}
				// GS1 data may also write the group separator as FLG(0).
				if (gs1 && c == 29) {
					if (!ended) t = search.endRun(s, i);
					next.push_back(search.simple(search.latch(t, MODE_PUNCT, 0), 0, 3));
					if (s.mode != MODE_PUNCT) next.push_back(search.simple(search.shift(t, MODE_PUNCT, 0), 0, 3));
				}
				if (s.binaryBytes > 0 || charMap[s.mode][c] == 0) next.push_back(search.addRunByte(s, i));
			}
		}
		if (next.size() >= 2) Simplify(next, scratch);
		std::swap(states, next);
	}

	const auto best = std::min_element(states.begin(), states.end(),
									   [](const State& a, const State& b) { return a.bitLength < b.bitLength; });
	return search.bits(search.endRun(*best, length), text);
}

} // namespace Symbra::Aztec
