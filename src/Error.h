#pragma once

#include "Export.h"

#include <cstdint>
#include <string>
#include <utility>

namespace Symbra {

/// Describes what went wrong while decoding a symbol. An error of kind None means "no error".
class SB_EXPORT Error {
public:
	/// The kind of failure.
	enum Kind : uint8_t {
		None = 0,       ///< no error
		Format = 1,     ///< the symbol's structure or data is malformed
		Checksum = 2,   ///< a check digit or error correction failed
		Unsupported = 3 ///< a valid feature the library does not implement
	};

	/// No error.
	Error() = default;
	/// An error of `kind` with a message and, optionally, the source location that raised it.
	Error(Kind kind, std::string message = {}, const char* sourceFile = nullptr, int sourceLine = -1)
		: _message(std::move(message))
		, _sourceFile(sourceFile)
		, _sourceLine(static_cast<int16_t>(sourceLine))
		, _kind(kind)
	{
	}
	/// Convenience form used by the internal error macros (ErrorMacros.h): the location comes first so that
	/// the message can be left out.
	Error(const char* sourceFile, int sourceLine, Kind kind, std::string message = {})
		: Error(kind, std::move(message), sourceFile, sourceLine)
	{
	}

	/// The kind; None for no error.
	Kind kind() const noexcept { return _kind; }
	/// A short description, possibly empty.
	const std::string& message() const noexcept { return _message; }
	/// The library source file that raised the error, or null.
	const char* sourceFile() const noexcept { return _sourceFile; }
	/// The line in sourceFile(), or -1.
	int sourceLine() const noexcept { return _sourceLine; }

	/// "File.cpp:123" (file name without directories), or empty when no source file is known.
	std::string location() const;

	/// True when this is an error (kind not None).
	explicit operator bool() const noexcept { return _kind != None; }

	///@{
	/// Equal kind, message and source location.
	bool operator==(const Error& o) const noexcept
	{
		return _kind == o._kind && _message == o._message && _sourceFile == o._sourceFile &&
			   _sourceLine == o._sourceLine;
	}
	bool operator!=(const Error& o) const noexcept { return !(*this == o); }
	///@}

private:
	std::string _message;
	const char* _sourceFile = nullptr;
	int16_t _sourceLine = -1;
	Kind _kind = None;
};

/// "FormatError (message) @ File.cpp:12"; parts that are empty are left out, None gives "".
SB_EXPORT std::string ToString(const Error& e);

} // namespace Symbra
