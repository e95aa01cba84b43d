#pragma once
// The calendar clock of the services (retention day, report dates, identifier seeds). Tests set
// it to chosen moments; everything else reads the system clock.
#include <chrono>
#include <optional>

namespace engine::platform {

class WallClock {
public:
    using TimePoint = std::chrono::system_clock::time_point;
    static TimePoint Now();
    // A fixed moment returned by Now until cleared (nullopt).
    static void Set(std::optional<TimePoint> fixed);
};

}  // namespace engine::platform
