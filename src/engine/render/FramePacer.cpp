/*
 * Measures the real time between frames and, when the swap does not pace the loop, waits until the
 * target period has passed.
 */
#include "engine/render/FramePacer.h"

#include <thread>

#include "engine/core/Time.h"

namespace engine {

FramePacer::FramePacer() : last_(Clock::now()) {}

double FramePacer::EndFrame(const AppSettings& app, bool vSyncActive) {
    Clock::time_point now = Clock::now();
    bool pacedBySwap = vSyncActive && app.vSyncCount > 0;
    if (app.targetFrameRate > 0 && !pacedBySwap) {
        auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / app.targetFrameRate));
        Clock::time_point target = last_ + period;
        if (now < target) {
            // Sleep most of the way, then wait out the last moment: sleeps overshoot by a little.
            auto slack = std::chrono::microseconds(1500);
            // At 60 fps the period is about 16.7 ms: sleep until about 15.2 ms, then yield.
            if (target - now > slack) std::this_thread::sleep_until(target - slack);
            while ((now = Clock::now()) < target) std::this_thread::yield();
        }
    }
    double dt = std::chrono::duration<double>(now - last_).count();
    // Stores the actual time, not the target, so a late frame is not made up by shorter ones.
    last_ = now;
    return dt;
}

}  // namespace engine
