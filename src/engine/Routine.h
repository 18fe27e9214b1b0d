/*
 * Wraps a coroutine whose frame belongs to exactly one Routine at a time. Awaiting WaitForSeconds
 * or NextFrame only notes the wait in the promise and suspends; nothing here counts time or
 * resumes. Whoever drives the handle has to read those fields, resume when the wait is over and
 * look at the stored error.
 */
#pragma once
#include <exception>
#include <utility>

#include "engine/Coroutine.h"

namespace eng {

// A resumable routine owned by the component that starts it. It waits scaled seconds or one frame:
//   co_await WaitForSeconds{1.0f};   co_await NextFrame{};
class Routine {
public:
    struct promise_type {
        float waitSeconds = 0;  // countdown in scaled seconds; ignored when waitFrame
        bool waitFrame = false;
        std::exception_ptr error;
        Routine get_return_object() {
            return Routine(co::coroutine_handle<promise_type>::from_promise(*this));
        }
        // None of the body runs until the first resume.
        co::suspend_always initial_suspend() noexcept { return {}; }
        // Keeps the finished frame alive, so that done() and error can still be read and destroy()
        // remains valid.
        co::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        // The exception is kept here and does not come out of resume().
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = co::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    ~Routine() {
        if (h_) h_.destroy();
    }
    // Gives up ownership: the caller must now destroy the handle.
    Handle release() { return std::exchange(h_, {}); }

private:
    Handle h_{};
};

struct WaitForSeconds {
    float seconds;
    // Suspends even for zero seconds.
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        // Both fields are set, since the promise still holds the previous wait.
        h.promise().waitSeconds = seconds;
        h.promise().waitFrame = false;
    }
    void await_resume() const noexcept {}
};

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        h.promise().waitFrame = true;
        h.promise().waitSeconds = 0;
    }
    void await_resume() const noexcept {}
};

}  // namespace eng
