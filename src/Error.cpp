/*
 * Turns an Error into a one-line text from its kind, message and shortened source location.
 */
#include "Error.h"

namespace Symbra {

std::string Error::location() const
{
	if (!_sourceFile) return {};
	std::string file = _sourceFile;
	auto pos = file.find_last_of("/\\");
	if (pos != std::string::npos) file.erase(0, pos + 1);
	return file + ":" + std::to_string(_sourceLine);
}

std::string ToString(const Error& e)
{
	// Indexed by the kind's value, so the order must follow Error::Kind; the check below keeps
	// larger values out.
	static const char* const KIND_NAMES[] = {"", "FormatError", "ChecksumError", "Unsupported"};
	std::string res = e.kind() <= Error::Unsupported ? KIND_NAMES[e.kind()] : "";
	if (!e.message().empty()) res += " (" + e.message() + ")";
	if (auto loc = e.location(); !loc.empty()) res += " @ " + loc;
	return res;
}

} // namespace Symbra
