#pragma once
// Game clock of a world. Scaled time stops when timeScale is 0; real time never does.
#include <cstdint>

namespace engine {

struct Time {
    float deltaTime = 0.f;            // scaled seconds of this frame (fixedDeltaTime inside a fixed step)
    float unscaledDeltaTime = 0.f;    // real seconds of this frame
    double time = 0.0;                // scaled seconds since start
    double unscaledTime = 0.0;        // real seconds since start (realtimeSinceStartup)
    double fixedTime = 0.0;           // scaled time of the last fixed step
    float fixedDeltaTime = 0.02f;     // scaled seconds per fixed step
    float maximumDeltaTime = 1.f / 3.f;  // a longer frame is clamped to this
    float timeScale = 1.f;
    std::uint64_t frameCount = 0;     // frames completed
    bool inFixedStep = false;
};

// Frame-rate settings honoured by the windowed loop.
struct AppSettings {
    int targetFrameRate = -1;  // -1: as fast as v-sync allows
    int vSyncCount = 1;        // 0: off
};

}  // namespace engine
