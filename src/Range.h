#pragma once

#include "Export.h"

#include <cstddef>
#include <iterator>

namespace Symbra {

/// Random-access iterator that steps over a fixed (possibly negative) distance, e.g. to walk a matrix
/// column or a rotated image row as if it were a contiguous row.
template<typename Iterator>
struct StrideIter {
	Iterator pos; ///< the current element
	int stride;   ///< elements of the underlying sequence per step

	///@{
	/// Standard random-access iterator member.
	using iterator_category = std::random_access_iterator_tag;
	using difference_type = std::ptrdiff_t;
	using value_type = typename std::iterator_traits<Iterator>::value_type;
	using pointer = Iterator;
	using reference = typename std::iterator_traits<Iterator>::reference;
	///@}

	///@{
	/// Random-access iterator operation, counted in steps of `stride`.
	reference operator*() const { return *pos; }
	reference operator[](difference_type i) const { return *(pos + i * stride); }

	StrideIter& operator++()
	{
		pos += stride;
		return *this;
	}
	StrideIter operator++(int)
	{
		auto tmp = *this;
		pos += stride;
		return tmp;
	}
	StrideIter& operator--()
	{
		pos -= stride;
		return *this;
	}
	StrideIter operator--(int)
	{
		auto tmp = *this;
		pos -= stride;
		return tmp;
	}
	StrideIter& operator+=(difference_type n)
	{
		pos += n * stride;
		return *this;
	}
	StrideIter& operator-=(difference_type n)
	{
		pos -= n * stride;
		return *this;
	}
	StrideIter operator+(difference_type n) const { return {pos + n * stride, stride}; }
	StrideIter operator-(difference_type n) const { return {pos - n * stride, stride}; }
	difference_type operator-(const StrideIter& other) const { return (pos - other.pos) / stride; }

	bool operator==(const StrideIter& other) const { return pos == other.pos; }
	bool operator!=(const StrideIter& other) const { return pos != other.pos; }
	bool operator<(const StrideIter& other) const { return (*this - other) < 0; }
	///@}
};

/// @cond INTERNAL
template<typename Iterator>
StrideIter(const Iterator&, int) -> StrideIter<Iterator>;
/// @endcond

/// A non-owning begin/end pair.
template<typename Iterator>
struct Range {
	Iterator _begin, _end;

	/// The elements from `b` up to (not including) `e`.
	Range(Iterator b, Iterator e)
		: _begin(b)
		, _end(e)
	{
	}

	/// All elements of `c`, which must outlive the range.
	template<typename Container>
	Range(const Container& c)
		: _begin(std::begin(c))
		, _end(std::end(c))
	{
	}

	///@{
	/// The ends of the range.
	Iterator begin() const noexcept { return _begin; }
	Iterator end() const noexcept { return _end; }
	///@}
	/// True unless the range is empty.
	explicit operator bool() const { return begin() < end(); }
	/// Number of elements.
	int size() const { return static_cast<int>(end() - begin()); }
	/// Element `i` (unchecked).
	decltype(auto) operator[](int i) const { return begin()[i]; }
};

/// @cond INTERNAL
template<typename Container>
Range(const Container&) -> Range<decltype(std::begin(std::declval<const Container&>()))>;
/// @endcond

} // namespace Symbra
