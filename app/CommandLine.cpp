/*
 * Turns raw argument strings into options and positional values, and checks the numbers and texts
 * they carry. ParseArguments walks the list once from left to right, so an earlier "--" or an
 * option still owed its value decides how the next item is read. IsValidUtf8 advances through a
 * text by the lengths Utf8SequenceLength measures. The functions share no state.
 */
#include "CommandLine.h"

#include <algorithm>

namespace Symbra::App {

std::vector<Argument> ParseArguments(const std::vector<std::string>& args,
									 std::initializer_list<std::string_view> valueOptions)
{
	std::vector<Argument> res;
	bool onlyPositional = false;
	for (size_t i = 0; i < args.size(); ++i) {
		const std::string& arg = args[i];
		if (onlyPositional || arg.empty() || arg[0] != '-' || arg == "-") {
			res.push_back({false, {}, arg});
			continue;
		}
		if (arg == "--") {
			onlyPositional = true;
			continue;
		}
		Argument a{true, arg, {}};
		bool hasInlineValue = false;
		// The first '=' ends the name, so "--charset=a=b" has the value "a=b". "--charset="
		// carries an empty inline value and does not consume the next argument.
		if (auto eq = arg.find('='); eq != std::string::npos) {
			a.name = arg.substr(0, eq);
			a.value = arg.substr(eq + 1);
			hasInlineValue = true;
		}
		bool needsValue = std::find(valueOptions.begin(), valueOptions.end(), a.name) != valueOptions.end();
		if (needsValue && !hasInlineValue) {
			if (i + 1 >= args.size()) throw UsageError("option " + a.name + " needs a value");
			// The next argument is taken as it stands, even if it starts with '-'. Advancing `i`
			// keeps the loop from parsing it again.
			a.value = args[++i];
		} else if (!needsValue && hasInlineValue) {
			throw UsageError("option " + a.name + " takes no value");
		}
		res.push_back(std::move(a));
	}
	return res;
}

std::optional<int> ParseInt(std::string_view text, int min, int max)
{
	// At most nine digits, so the largest value is 999999999 and the arithmetic below cannot
	// overflow a 32-bit int.
	if (text.empty() || text.size() > 9) return std::nullopt;
	int v = 0;
	for (char c : text) {
		if (c < '0' || c > '9') return std::nullopt;
		v = v * 10 + (c - '0');
	}
	if (v < min || v > max) return std::nullopt;
	return v;
}

size_t Utf8SequenceLength(std::string_view s, size_t i)
{
	auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
	auto cont = [&](size_t k) { return k < s.size() && (b(k) & 0xC0) == 0x80; };
	// The caller must pass i < s.size(); only the continuation bytes are bounds-checked.
	unsigned char c = b(i);
	if (c < 0x80) return 1;
	if (c >= 0xC2 && c <= 0xDF) return cont(i + 1) ? 2 : 0;
	if (c >= 0xE0 && c <= 0xEF) {
		if (!cont(i + 1) || !cont(i + 2)) return 0;
		if ((c == 0xE0 && b(i + 1) < 0xA0) || (c == 0xED && b(i + 1) > 0x9F)) // overlong, surrogates
			return 0;
		return 3;
	}
	if (c >= 0xF0 && c <= 0xF4) {
		if (!cont(i + 1) || !cont(i + 2) || !cont(i + 3)) return 0;
		// Below F0 90 the form is overlong; above F4 8F it would pass U+10FFFF.
		if ((c == 0xF0 && b(i + 1) < 0x90) || (c == 0xF4 && b(i + 1) > 0x8F)) return 0;
		return 4;
	}
	return 0;
}

bool IsValidUtf8(std::string_view s)
{
	for (size_t i = 0; i < s.size();) {
		size_t len = Utf8SequenceLength(s, i);
		if (len == 0) return false;
		i += len;
	}
	return true;
}

std::string EscapeControls(std::string_view s)
{
	static const char* const NAMES[] = {"NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL", "BS",  "HT",  "LF",
										"VT",  "FF",  "CR",  "SO",  "SI",  "DLE", "DC1", "DC2", "DC3", "DC4", "NAK",
										"SYN", "ETB", "CAN", "EM",  "SUB", "ESC", "FS",  "GS",  "RS",  "US"};
	std::string out;
	out.reserve(s.size());
	for (char c : s) {
		const auto u = static_cast<unsigned char>(c);
		if (u < 0x20)
			out.append("<").append(NAMES[u]).append(">");
		else if (u == 0x7F)
			out += "<DEL>";
		else
			out += c;
	}
	return out;
}

} // namespace Symbra::App
