#pragma once

#if __has_include(<coroutine>)
#include <coroutine>
#else
// libc++ 14 (Emscripten 3.1) has the coroutine types only in their pre-standard place.
#include <experimental/coroutine>
#endif
#include <exception>
#include <iterator>
#include <optional>
#include <utility>

namespace Symbra {

namespace Coro {
#if __has_include(<coroutine>)
using std::coroutine_handle;
using std::suspend_always;
#else
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
#endif
} // namespace Coro

/// A lazily evaluated sequence produced by a coroutine that co_yields values of T. Each step of an
/// iteration resumes the coroutine until it hands out the next value; dropping the generator ends the
/// computation. Exceptions thrown by the coroutine reach the caller of begin() or ++.
template<typename T>
class Generator {
public:
	struct promise_type {
		std::optional<T> value;
		std::exception_ptr exception;

		Generator get_return_object() { return Generator(Handle::from_promise(*this)); }
		Coro::suspend_always initial_suspend() noexcept { return {}; }
		Coro::suspend_always final_suspend() noexcept { return {}; }
		Coro::suspend_always yield_value(T v)
		{
			value = std::move(v);
			return {};
		}
		void return_void() noexcept {}
		void unhandled_exception() { exception = std::current_exception(); }
	};

	using Handle = Coro::coroutine_handle<promise_type>;

	class iterator {
		Handle _h;

	public:
		using iterator_category = std::input_iterator_tag;
		using value_type = T;
		using difference_type = std::ptrdiff_t;

		iterator() = default;
		explicit iterator(Handle h)
			: _h(h)
		{
		}
		T& operator*() const { return *_h.promise().value; }
		iterator& operator++()
		{
			Advance(_h);
			return *this;
		}
		void operator++(int) { ++*this; }
		bool operator==(std::default_sentinel_t) const { return !_h || _h.done(); }
	};

	Generator(Generator&& o) noexcept
		: _h(std::exchange(o._h, {}))
	{
	}
	Generator& operator=(Generator&& o) noexcept
	{
		if (this != &o) {
			if (_h) _h.destroy();
			_h = std::exchange(o._h, {});
		}
		return *this;
	}
	Generator(const Generator&) = delete;
	Generator& operator=(const Generator&) = delete;
	~Generator()
	{
		if (_h) _h.destroy();
	}

	iterator begin()
	{
		Advance(_h);
		return iterator(_h);
	}
	std::default_sentinel_t end() { return {}; }

private:
	Handle _h;

	explicit Generator(Handle h)
		: _h(h)
	{
	}

	static void Advance(Handle h)
	{
		if (!h || h.done()) return;
		h.promise().value.reset();
		h.resume();
		if (h.promise().exception) std::rethrow_exception(std::exchange(h.promise().exception, {}));
	}
};

} // namespace Symbra
