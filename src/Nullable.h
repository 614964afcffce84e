/*
 * Stores a flag next to a T that exists even while absent, so T must be default-constructible.
 * Every access through value(), the arrow or the star checks the flag first, and assigning a value
 * or nullptr switches the state.
 */
#pragma once

#include <cstddef>
#include <stdexcept>
#include <utility>

namespace Symbra {

/// A value that may be absent. Reading an absent value throws std::logic_error "Access empty value".
template<typename T>
class Nullable {
	bool _hasValue = false;
	T _value{};

public:
	Nullable() = default;
	Nullable(std::nullptr_t) {}
	Nullable(const T& value)
		: _hasValue(true)
		, _value(value)
	{
	}
	Nullable(T&& value)
		: _hasValue(true)
		, _value(std::move(value))
	{
	}

	Nullable& operator=(std::nullptr_t)
	{
		_hasValue = false;
		// Overwriting the old value releases whatever it held now, not when this object is
		// destroyed.
		_value = T();
		return *this;
	}
	Nullable& operator=(const T& value)
	{
		_hasValue = true;
		_value = value;
		return *this;
	}
	Nullable& operator=(T&& value)
	{
		_hasValue = true;
		_value = std::move(value);
		return *this;
	}

	bool hasValue() const { return _hasValue; }
	explicit operator bool() const { return _hasValue; }

	const T& value() const
	{
		if (!_hasValue) throw std::logic_error("Access empty value");
		return _value;
	}
	T& value()
	{
		if (!_hasValue) throw std::logic_error("Access empty value");
		return _value;
	}
	const T* operator->() const { return &value(); }
	T* operator->() { return &value(); }
	const T& operator*() const { return value(); }
	T& operator*() { return value(); }

	bool operator==(const Nullable& other) const
	{
		// Two absent values are equal, and T's own comparison runs only when both are present.
		return _hasValue == other._hasValue && (!_hasValue || _value == other._value);
	}
	bool operator==(std::nullptr_t) const { return !_hasValue; }
};

} // namespace Symbra
