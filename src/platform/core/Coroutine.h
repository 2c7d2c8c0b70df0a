#pragma once

// C++20 coroutines through one header: the standard <coroutine> where the library has it, else
// (libc++ 13, the browser toolchain's) the same machinery from <experimental/coroutine>, named
// into std so that the compiler and our code find coroutine_handle and coroutine_traits as usual.
#if __has_include(<coroutine>)
#include <coroutine>
#else
#include <experimental/coroutine>

namespace std {
using std::experimental::coroutine_handle;
using std::experimental::coroutine_traits;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace std
#endif
