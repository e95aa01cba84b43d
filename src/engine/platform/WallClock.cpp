/*
 * Holds one optional fixed moment for the process; while it is set, Now returns it instead of the
 * system time.
 */
#include "engine/platform/WallClock.h"

namespace engine::platform {

namespace {
std::optional<WallClock::TimePoint>& Fixed() {
    static std::optional<WallClock::TimePoint> fixed;
    return fixed;
}
}  // namespace

WallClock::TimePoint WallClock::Now() { return Fixed() ? *Fixed() : std::chrono::system_clock::now(); }

void WallClock::Set(std::optional<TimePoint> fixed) { Fixed() = fixed; }

}  // namespace engine::platform
