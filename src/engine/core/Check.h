#pragma once
// Checks of the invariants a caller can break (a stale handle, a link to a destroyed object, a
// call in the wrong phase of the frame). In debug builds a broken one stops the program with a
// line naming the invariant and the place; in release builds the check is compiled out and the
// call goes on as documented (most of them as a no-op).
//
//   STEPBACK_ASSERT(record != nullptr, "a tween is configured only while it is alive");
//
// STEPBACK_CHECKS decides: 1 in builds without NDEBUG, 0 otherwise; a target may force it
// (the checks test target builds core and tweens with STEPBACK_CHECKS=1 in a release build).
#ifndef STEPBACK_CHECKS
#ifdef NDEBUG
#define STEPBACK_CHECKS 0
#else
#define STEPBACK_CHECKS 1
#endif
#endif

namespace engine::detail {
// Writes "invariant broken: <invariant> (<file>:<line>)" to stderr and aborts.
[[noreturn]] void CheckFailed(const char* invariant, const char* file, int line) noexcept;
}  // namespace engine::detail

#if STEPBACK_CHECKS
#define STEPBACK_ASSERT(cond, invariant) \
    ((cond) ? static_cast<void>(0) : ::engine::detail::CheckFailed(invariant, __FILE__, __LINE__))
#else
// Not evaluated, but still compiled, so a check cannot rot in release builds.
#define STEPBACK_ASSERT(cond, invariant) static_cast<void>(sizeof((cond) ? 1 : 0))
#endif
