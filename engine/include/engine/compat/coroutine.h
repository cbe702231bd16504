#pragma once
// <coroutine>, or, where the standard library only has the Coroutines TS
// header (the libc++ of Emscripten 3.1.6, clang 14), the same names brought
// into std from std::experimental, where that compiler looks for them. Engine
// and game code include this header and write std::coroutine_handle as usual.
#if __has_include(<coroutine>)
#include <coroutine>
#elif __has_include(<experimental/coroutine>)
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::coroutine_traits;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace std
#else
#error "no coroutine support in this standard library"
#endif
