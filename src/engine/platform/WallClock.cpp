/*
 * Answers with the fixed moment in the thread's current override set, or the system clock when
 * there is none, so setting it affects only users of that set.
 */
#include "engine/platform/WallClock.h"

#include "engine/platform/Overrides.h"

namespace engine::platform {

namespace {
std::optional<WallClock::TimePoint>& Fixed() { return CurrentOverrides().fixedClock; }
}  // namespace

WallClock::TimePoint WallClock::Now() { return Fixed() ? *Fixed() : std::chrono::system_clock::now(); }

void WallClock::Set(std::optional<TimePoint> fixed) { Fixed() = fixed; }

}  // namespace engine::platform
