#pragma once
// C++20 coroutine types under one name. The web toolchain's libc++ still
// ships them as the coroutines TS, which its clang accepts the same way.

#if __has_include(<coroutine>)
#include <coroutine>
namespace Engine::Coroutines {
using std::coroutine_handle;
using std::suspend_always;
}  // namespace Engine::Coroutines
#else
#include <experimental/coroutine>
namespace Engine::Coroutines {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
}  // namespace Engine::Coroutines
#endif
