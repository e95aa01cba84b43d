#pragma once
// Keeps the windowed loop at AppSettings::targetFrameRate when v-sync does not already pace it.
#include <chrono>

namespace engine {

struct AppSettings;

class FramePacer {
public:
    FramePacer();
    // Call once a frame after presenting. Sleeps until 1/targetFrameRate has passed since the
    // previous frame when v-sync is off (or not working) and a target is set. Returns the real
    // seconds since the previous call (the next frame's dt).
    double EndFrame(const AppSettings& app, bool vSyncActive);

private:
    using Clock = std::chrono::steady_clock;
    Clock::time_point last_;
};

}  // namespace engine
