/*
 * Parses a manifest line by line with a small recursive-descent JSON reader and turns each object
 * into a ManifestEntry. A fresh Parser walks one line with a single forward position, and its
 * value() calls itself for nested arrays and objects to build a Json tree. ReadManifest then
 * checks the shape of that tree and copies out the strings it needs. Errors at every level are
 * exceptions, caught once per line to gain the path and line number, so one bad line ends the
 * whole read.
 */
#include "Manifest.h"

#include "Utf.h"

#include <cstdint>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>

namespace Symbra::Testing {

namespace {

// Just enough JSON for the manifests: values are kept as strings, arrays and objects.
struct Json {
	enum Kind { Null, Bool, Number, String, Array, Object } kind = Null;
	std::string str; // String, and the literal text of Number and Bool
	std::vector<Json> items;
	std::map<std::string, Json> members;

	// Gives nullptr for an absent key and also for a value that is not an object, since its member
	// map is empty. The pointer is valid only while this Json lives.
	const Json* get(const std::string& key) const
	{
		auto it = members.find(key);
		return it == members.end() ? nullptr : &it->second;
	}
};

// Keeps a reference to the text, so the string must outlive the parser and stay unchanged.
class Parser {
	const std::string& _s;
	size_t _pos = 0;

	[[noreturn]] void fail(const char* what) const
	{
		throw std::runtime_error(std::string(what) + " at column " + std::to_string(_pos + 1));
	}

	void skipSpace()
	{
		while (_pos < _s.size() && (_s[_pos] == ' ' || _s[_pos] == '\t' || _s[_pos] == '\n' || _s[_pos] == '\r'))
			++_pos;
	}

	// Skips white space even when `c` does not follow, so a failed call can still move the
	// position.
	bool consume(char c)
	{
		skipSpace();
		if (_pos < _s.size() && _s[_pos] == c) {
			++_pos;
			return true;
		}
		return false;
	}

	uint32_t hex4()
	{
		if (_pos + 4 > _s.size()) fail("short \\u escape");
		uint32_t v = 0;
		for (int i = 0; i < 4; ++i) {
			char c = _s[_pos++];
			v <<= 4;
			if (c >= '0' && c <= '9')
				v |= c - '0';
			else if (c >= 'a' && c <= 'f')
				v |= c - 'a' + 10;
			else if (c >= 'A' && c <= 'F')
				v |= c - 'A' + 10;
			else
				fail("bad \\u escape");
		}
		return v;
	}

	std::string string()
	{
		if (!consume('"')) fail("expected string");
		std::string out;
		while (true) {
			if (_pos >= _s.size()) fail("unterminated string");
			char c = _s[_pos++];
			if (c == '"') return out;
			if (c != '\\') {
				out += c;
				continue;
			}
			if (_pos >= _s.size()) fail("unterminated escape");
			switch (char e = _s[_pos++]) {
			case '"':
			case '\\':
			case '/':
				out += e;
				break;
			case 'b':
				out += '\b';
				break;
			case 'f':
				out += '\f';
				break;
			case 'n':
				out += '\n';
				break;
			case 'r':
				out += '\r';
				break;
			case 't':
				out += '\t';
				break;
			case 'u': {
				uint32_t cp = hex4();
				// Looks at the raw characters instead of calling consume(), which would skip
				// spaces that belong to the string.
				if (cp >= 0xD800 && cp < 0xDC00 && _pos + 6 <= _s.size() && _s[_pos] == '\\' && _s[_pos + 1] == 'u') {
					_pos += 2;
					uint32_t low = hex4();
					// Each half of a pair carries 10 bits: D83D and DE00 give 0x10000 + 0xF400 +
					// 0x200 = 0x1F600.
					cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
				}
				out += ToUtf8(std::wstring(1, static_cast<wchar_t>(cp)));
				break;
			}
			default:
				fail("bad escape");
			}
		}
	}

public:
	explicit Parser(const std::string& s)
		: _s(s)
	{
	}

	Json value()
	{
		skipSpace();
		if (_pos >= _s.size()) fail("unexpected end");
		Json v;
		char c = _s[_pos];
		if (c == '{') {
			v.kind = Json::Object;
			++_pos;
			if (consume('}')) return v;
			do {
				std::string key = string();
				if (!consume(':')) fail("expected ':'");
				// A repeated key overwrites the earlier value. After a comma the loop needs
				// another key, so `{"a":1,}` fails with "expected string".
				v.members[key] = value();
			} while (consume(','));
			if (!consume('}')) fail("expected '}'");
		} else if (c == '[') {
			v.kind = Json::Array;
			++_pos;
			if (consume(']')) return v;
			do v.items.push_back(value());
			while (consume(','));
			if (!consume(']')) fail("expected ']'");
		} else if (c == '"') {
			v.kind = Json::String;
			v.str = string();
		} else {
			size_t start = _pos;
			while (_pos < _s.size() &&
				   std::string_view("+-.0123456789eEtruefalsn").find(_s[_pos]) != std::string_view::npos)
				++_pos;
			// Text stays empty if the first character is outside the set, which ends in
			// "unexpected character" below.
			v.str = _s.substr(start, _pos - start);
			if (v.str == "null")
				v.kind = Json::Null;
			else if (v.str == "true" || v.str == "false")
				v.kind = Json::Bool;
			else if (!v.str.empty() && (v.str[0] == '-' || (v.str[0] >= '0' && v.str[0] <= '9')))
				v.kind = Json::Number;
			else
				fail("unexpected character");
		}
		return v;
	}

	bool atEnd()
	{
		skipSpace();
		return _pos == _s.size();
	}
};

} // namespace

std::vector<ManifestEntry> ReadManifest(const std::string& path)
{
	std::ifstream in(path);
	if (!in) throw std::runtime_error(path + ": cannot open");
	std::vector<ManifestEntry> entries;
	std::string line;
	for (int lineNo = 1; std::getline(in, line); ++lineNo) {
		// Blank lines are skipped but still counted, so reported numbers match the file.
		if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
		try {
			Parser p(line);
			Json obj = p.value();
			// value() stops after one complete value, so a second object on the same line is
			// caught only here.
			if (!p.atEnd()) throw std::runtime_error("trailing characters");
			const Json* file = obj.get("file");
			const Json* symbols = obj.get("symbols");
			if (!file || file->kind != Json::String || !symbols || symbols->kind != Json::Array)
				throw std::runtime_error("missing \"file\" or \"symbols\"");
			ManifestEntry e{file->str, {}};
			for (const auto& s : symbols->items) {
				const Json* format = s.get("format");
				const Json* text = s.get("text");
				if (!format || format->kind != Json::String || !text || text->kind != Json::String)
					throw std::runtime_error("symbol without \"format\" or \"text\"");
				e.symbols.push_back({format->str, text->str});
			}
			if (const Json* read = obj.get("read")) {
				// A quoted "true" or a null is rejected; only a missing member keeps the default.
				if (read->kind != Json::Bool) throw std::runtime_error("\"read\" is not true or false");
				e.read = read->str == "true";
			}
			entries.push_back(std::move(e));
		} catch (const std::exception& ex) {
			throw std::runtime_error(path + ":" + std::to_string(lineNo) + ": " + ex.what());
		}
	}
	return entries;
}

} // namespace Symbra::Testing
