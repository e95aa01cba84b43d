#pragma once
// Routines: C++20 coroutines owned by a component and resumed by the engine once per frame,
// after Update. Waits are plain objects, built once (usually in a constructor) and reused:
//
//   Routine InGameManager::GameReady() { ...; co_await m_delayTime0; ... }
//
// A wait never ends in the frame it was started, even a wait of zero seconds.
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>

namespace engine {

// Handle to a started routine; empty (false) when none. Stale handles (the routine ended or was
// stopped) are harmless; a handle is used only with the world that started it.
struct Coroutine {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const Coroutine&) const = default;
};

class Routine {
public:
    struct promise_type {
        std::uint64_t id = 0;  // scheduler entry while running
        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept;
        // Frames come from a pool so that chains restarting every period do not touch the heap.
        static void* operator new(std::size_t size);
        static void operator delete(void* p, std::size_t size) noexcept;
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = {}; }
    Routine& operator=(Routine&& o) noexcept;
    ~Routine();
    explicit operator bool() const { return bool(h_); }
    Handle Release() { Handle h = h_; h_ = {}; return h; }

private:
    explicit Routine(Handle h) : h_(h) {}
    Handle h_{};
};

// Waits `seconds` of scaled game time (WaitForSeconds: stops while the time scale is 0) or of
// real time (WaitForSecondsRealtime: whatever the time scale).
template <bool Realtime> class TimedWait {
public:
    explicit TimedWait(float seconds = 0.f) : seconds_(seconds) {}
    float seconds() const { return seconds_; }
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
private:
    float seconds_;
};
using WaitForSeconds = TimedWait<false>;
using WaitForSecondsRealtime = TimedWait<true>;
extern template class TimedWait<false>;
extern template class TimedWait<true>;

// Resumes at the next frame's resumption point.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

// Resumes on the first frame (after this one) on which the predicate is true.
class WaitUntil {
public:
    explicit WaitUntil(std::function<bool()> predicate) : predicate_(std::move(predicate)) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
private:
    std::function<bool()> predicate_;
};

// Resumes once another routine has ended (or was stopped).
struct WaitForRoutine {
    Coroutine routine;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

}  // namespace engine
