#pragma once
// Timed sequences: coroutines owned by a behaviour. Their first step runs at
// once when started; `co_await NextFrame{}` and `co_await WaitSeconds{s}`
// (scaled game time) suspend them. The engine resumes them once per frame,
// after the frame hooks. They stop with StopAllSequences, and when their
// owner's object is deactivated or destroyed.

#include "platform/engine/coroutine.h"
#include <exception>
#include <utility>

namespace Engine {

enum class WaitKind { None, NextFrame, Seconds };

class Sequence {
public:
    struct promise_type {
        WaitKind waitKind = WaitKind::None;
        double waitSeconds = 0;

        Sequence get_return_object() {
            return Sequence(Coroutines::coroutine_handle<promise_type>::from_promise(*this));
        }
        Coroutines::suspend_always initial_suspend() noexcept { return {}; }
        // Kept suspended at the end so the scheduler sees done() and frees it.
        Coroutines::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    using Handle = Coroutines::coroutine_handle<promise_type>;

    Sequence(Sequence&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Sequence& operator=(Sequence&&) = delete;
    ~Sequence() {
        if (handle_) handle_.destroy();
    }

    Handle Release() { return std::exchange(handle_, {}); }

private:
    explicit Sequence(Handle handle) : handle_(handle) {}
    Handle handle_;
};

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle handle) const noexcept {
        handle.promise().waitKind = WaitKind::NextFrame;
    }
    void await_resume() const noexcept {}
};

struct WaitSeconds {
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle handle) const noexcept {
        handle.promise().waitKind = WaitKind::Seconds;
        handle.promise().waitSeconds = seconds;
    }
    void await_resume() const noexcept {}
};

}  // namespace Engine
