#pragma once

#include "Export.h"

#include <cstdint>
#include <string>
#include <utility>

namespace Symbra {

/// Describes what went wrong while decoding a symbol. An error of kind None means "no error".
class SB_EXPORT Error {
public:
	enum Kind : uint8_t { None = 0, Format = 1, Checksum = 2, Unsupported = 3 };

	Error() = default;
	Error(Kind kind, std::string message = {}, const char* sourceFile = nullptr, int sourceLine = -1)
		: _message(std::move(message))
		, _sourceFile(sourceFile)
		, _sourceLine(static_cast<int16_t>(sourceLine))
		, _kind(kind)
	{
	}
	// Convenience form used by the internal error macros (ErrorMacros.h): the location comes first so that
	// the message can be left out.
	Error(const char* sourceFile, int sourceLine, Kind kind, std::string message = {})
		: Error(kind, std::move(message), sourceFile, sourceLine)
	{
	}

	Kind kind() const noexcept { return _kind; }
	const std::string& message() const noexcept { return _message; }
	const char* sourceFile() const noexcept { return _sourceFile; }
	int sourceLine() const noexcept { return _sourceLine; }

	/// "File.cpp:123" (file name without directories), or empty when no source file is known.
	std::string location() const;

	explicit operator bool() const noexcept { return _kind != None; }

	bool operator==(const Error& o) const noexcept
	{
		return _kind == o._kind && _message == o._message && _sourceFile == o._sourceFile &&
			   _sourceLine == o._sourceLine;
	}
	bool operator!=(const Error& o) const noexcept { return !(*this == o); }

private:
	std::string _message;
	const char* _sourceFile = nullptr;
	int16_t _sourceLine = -1;
	Kind _kind = None;
};

/// "FormatError (message) @ File.cpp:12"; parts that are empty are left out, None gives "".
SB_EXPORT std::string ToString(const Error& e);

} // namespace Symbra
