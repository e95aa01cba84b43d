#pragma once
// What a test or a headless run puts in place of the platform's own answers: a fixed wall
// clock, a scripted advertising identifier, a handler that takes links instead of the system's
// browser. Each world owns one set (engine::World makes its set the thread's while it is
// current), so a fresh world starts with the platform's answers and two worlds on two threads
// never see each other's. With no world current the thread's own set is used.
#include <functional>
#include <optional>
#include <string>

#include "engine/platform/AdvertisingId.h"
#include "engine/platform/UrlOpener.h"
#include "engine/platform/WallClock.h"

namespace engine::platform {

struct Overrides {
    std::optional<WallClock::TimePoint> fixedClock;
    std::optional<AdvertisingId::Scripted> advertisingId;
    UrlOpener::Handler urlHandler;
};

// The set in effect on this thread.
Overrides& CurrentOverrides();
// Makes `set` the thread's (null: the thread's own again).
void UseOverrides(Overrides* set);

}  // namespace engine::platform
