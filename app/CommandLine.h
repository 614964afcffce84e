#pragma once

// Command-line parsing shared by the symbra commands: options and positional arguments, numbers, names from a
// table of choices, and UTF-8 checks of the texts the user passes.

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Symbra::App {

/// A usage problem, reported to the user as one line.
struct UsageError : std::runtime_error {
	using std::runtime_error::runtime_error;
};

/// One command-line argument: an option with its value, or a positional argument.
struct Argument {
	bool isOption = false;
	std::string name;  // the option as given ("--format", "-h"); empty for positional arguments
	std::string value; // the option's value, or the positional argument itself
};

/// Splits `args` into options and positional arguments. Options start with '-' (a lone "-" is positional,
/// everything after "--" too). The options in `valueOptions` take a value, given as "--name VALUE" or
/// "--name=VALUE"; the others take none. Throws UsageError "option NAME needs a value" or "option NAME takes
/// no value".
std::vector<Argument> ParseArguments(const std::vector<std::string>& args,
									 std::initializer_list<std::string_view> valueOptions);

/// A value an option can name: the name and what it stands for. Options that take one of a few names list them
/// in a table of these.
template<typename T>
using Choice = std::pair<const char*, T>;

/// What `name` stands for in `choices`. Throws UsageError "unknown WHAT 'NAME' (a, b, c)", listing the names.
template<typename T, std::size_t N>
T Choose(const Choice<T> (&choices)[N], std::string_view name, std::string_view what)
{
	for (const auto& [choice, value] : choices)
		if (name == choice) return value;
	std::string names;
	for (const auto& choice : choices) names.append(names.empty() ? "" : ", ").append(choice.first);
	throw UsageError("unknown " + std::string(what) + " '" + std::string(name) + "' (" + names + ")");
}

/// The decimal number `text` (digits only) when it lies in [min, max].
std::optional<int> ParseInt(std::string_view text, int min, int max);

/// Length of the well-formed UTF-8 sequence at s[i], or 0 when the bytes there are not one.
size_t Utf8SequenceLength(std::string_view s, size_t i);

/// Whether `s` is well-formed UTF-8.
bool IsValidUtf8(std::string_view s);

/// `s` with each control character (U+0000 to U+001F and U+007F) shown as its name in angle brackets, e.g.
/// "<HT>" or "<LF>", so that a text prints on one line.
std::string EscapeControls(std::string_view s);

} // namespace Symbra::App
