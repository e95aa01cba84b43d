#pragma once
// A bare world for the services: a preference store in memory, the network system and a log
// capture. The services' state (settings, SDK stand-ins, reporting package, scripted clock and
// advertising identifier, variant flag) belongs to the world, so each one starts afresh.
#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "engine/core/World.h"
#include "engine/net/NetSystem.h"
#include "engine/platform/Log.h"
#include "engine/prefs/PrefsStore.h"

class ServicesWorld {
public:
    static constexpr float kFrame = 1.f / 60.f;

    ServicesWorld();

    engine::World world;
    engine::PrefsStore prefs;
    engine::log::Capture log;

    engine::net::NetSystem& net() { return engine::net::NetSystem::Of(world); }
    // Frames of 1/60 s; each one also lets `realMs` of real time pass (a frame's work).
    void Tick(int frames = 1, int realMs = 0);
    // Ticks (with 2 ms of real time each) until `done` or `maxFrames`; true when done.
    bool TickUntil(const std::function<bool()>& done, int maxFrames = 3000);
    // Log lines that contain `fragment`.
    int CountLines(const std::string& fragment) const;
};

// Sets TZ for its lifetime (POSIX rules, no zone files needed).
class TimeZone {
public:
    explicit TimeZone(const char* tz);
    ~TimeZone();
private:
    std::optional<std::string> previous_;
};

// A local wall-clock moment in the current TZ.
std::chrono::system_clock::time_point LocalTime(int year, int month, int day, int hour, int minute, int second);
