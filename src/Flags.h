#pragma once

#include "Export.h"

#include <bit>
#include <cstddef>
#include <iterator>
#include <type_traits>

namespace Symbra {

/// A set of values of the bit-flag enumeration Enum, stored as the OR of their bits.
template<typename Enum>
class Flags {
	static_assert(std::is_enum_v<Enum>, "Flags is only usable on enumeration types.");

	using Int = std::make_unsigned_t<std::underlying_type_t<Enum>>;
	Int i = 0;

	constexpr explicit Flags(Int other) noexcept
		: i(other)
	{
	}

public:
	using enum_type = Enum; ///< the enumeration whose values are collected
	using int_type = Int;   ///< the unsigned integer holding the bits

	/// The empty set.
	constexpr Flags() noexcept = default;
	/// The set of the bits of `flag` (implicit, so that an enumerator can be passed where a set is expected).
	constexpr Flags(Enum flag) noexcept
		: i(static_cast<Int>(flag))
	{
	}

	/// Iterates over the single set bits, from the lowest to the highest.
	class iterator {
		Int _flags = 0;
		int _pos = 0;

	public:
		///@{
		/// Standard forward-iterator member; the value is a single enumerator.
		using iterator_category = std::forward_iterator_tag;
		using value_type = Enum;
		using difference_type = std::ptrdiff_t;
		using pointer = const Enum*;
		using reference = Enum;
		///@}

		/// An iterator that equals no valid position.
		constexpr iterator() = default;
		/// The position `pos` (a bit index) in the bits `flags`.
		constexpr iterator(Int flags, int pos) noexcept
			: _flags(flags)
			, _pos(pos)
		{
		}
		///@{
		/// Forward-iterator operation: the enumerator of the current bit, moving on to the next set bit,
		/// comparison.
		constexpr Enum operator*() const noexcept { return static_cast<Enum>(Int(1) << _pos); }
		constexpr iterator& operator++() noexcept
		{
			while (++_pos < BitCount() && !((Int(1) << _pos) & _flags))
				;
			return *this;
		}
		constexpr iterator operator++(int) noexcept
		{
			auto tmp = *this;
			++*this;
			return tmp;
		}
		constexpr bool operator==(const iterator& o) const noexcept { return _pos == o._pos && _flags == o._flags; }
		///@}
	};

	///@{
	/// Iteration over the enumerators in the set, lowest bit first.
	constexpr iterator begin() const noexcept { return {i, i ? std::countr_zero(i) : BitCount()}; }
	constexpr iterator end() const noexcept { return {i, BitCount()}; }
	///@}

	/// True for the empty set.
	constexpr bool empty() const noexcept { return i == 0; }
	/// Number of bits set (for BarcodeFormats: the number of single formats).
	constexpr int count() const noexcept { return std::popcount(i); }
	/// Same bits.
	constexpr bool operator==(Flags other) const noexcept { return i == other.i; }
	/// The bits as an integer.
	constexpr explicit operator Int() const noexcept { return i; }
	/// True unless the set is empty.
	constexpr explicit operator bool() const noexcept { return i != 0; }

	/// True if all bits of `flag` are set (an empty `flag` is only contained in an empty set).
	constexpr bool testFlag(Enum flag) const noexcept
	{
		return (i & Int(flag)) == Int(flag) && (Int(flag) != 0 || i == Int(flag));
	}
	/// True if any bit of `flags` is set.
	constexpr bool testFlags(Flags flags) const noexcept { return (i & flags.i) != 0; }

	/// Sets (`on`) or clears the bits of `flag`; returns this set.
	constexpr Flags& setFlag(Enum flag, bool on = true) noexcept
	{
		i = on ? (i | Int(flag)) : (i & ~Int(flag));
		return *this;
	}

	///@{
	/// Set operation on the bits: intersection (&), union (|), symmetric difference (^), complement (~).
	constexpr Flags& operator&=(Flags mask) noexcept { return i &= mask.i, *this; }
	constexpr Flags& operator|=(Flags other) noexcept { return i |= other.i, *this; }
	constexpr Flags& operator^=(Flags other) noexcept { return i ^= other.i, *this; }
	constexpr Flags operator|(Flags other) const noexcept { return Flags(Int(i | other.i)); }
	constexpr Flags operator&(Flags other) const noexcept { return Flags(Int(i & other.i)); }
	constexpr Flags operator^(Flags other) const noexcept { return Flags(Int(i ^ other.i)); }
	constexpr Flags operator~() const noexcept { return Flags(Int(~i)); }
	///@}

	/// Empties the set.
	constexpr void clear() noexcept { i = 0; }

	/// Number of bits the set can hold.
	static constexpr int BitCount() noexcept { return 8 * sizeof(Int); }
};

} // namespace Symbra

// Enables the set operators on the enumeration E itself, so that E::A | E::B gives a Flags<E>.
#define SB_DECLARE_FLAGS(FLAGS, ENUM)                                                                                  \
	using FLAGS = Flags<ENUM>;                                                                                         \
	constexpr inline FLAGS operator|(ENUM a, ENUM b) noexcept { return FLAGS(a) | b; }                                 \
	constexpr inline FLAGS operator|(ENUM a, FLAGS b) noexcept { return b | a; }
