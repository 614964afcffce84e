#pragma once

#include "Export.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace Symbra {

/// A vector of bytes, constructible from a string's bytes or an initialiser list.
class ByteArray : public std::vector<uint8_t> {
public:
	/// No bytes.
	ByteArray() = default;
	/// The bytes listed.
	ByteArray(std::initializer_list<uint8_t> list)
		: std::vector<uint8_t>(list)
	{
	}
	/// `len` zero bytes.
	explicit ByteArray(int len)
		: std::vector<uint8_t>(len, 0)
	{
	}
	/// The bytes of `str`, unchanged.
	explicit ByteArray(std::string_view str)
		: std::vector<uint8_t>(str.begin(), str.end())
	{
	}

	/// Appends the bytes of `other`.
	void append(const ByteArray& other) { insert(end(), other.begin(), other.end()); }

	/// The bytes from `pos` (clamped to the size), at most `len` of them, viewed as characters.
	std::string_view asString(size_t pos = 0, size_t len = std::string_view::npos) const
	{
		return std::string_view(reinterpret_cast<const char*>(data()), size()).substr(std::min(pos, size()), len);
	}
};

} // namespace Symbra
