#pragma once
// The --timings report: process start to the first presented frame and to the first frame in
// which the player can act, the longest frame after the first (where a scene switch stalls),
// the start-up phases the engine timed, and where resident memory goes.
#include <chrono>
#include <cstdint>
#include <cstdio>

namespace app {

class StartupReport {
public:
    StartupReport();  // at the top of main
    // After each presented frame, with whether the player can act in it.
    void FramePresented(std::int64_t frame, bool playerCanAct);
    void Print(std::FILE* out) const;

private:
    using Clock = std::chrono::steady_clock;
    Clock::time_point mainStart_;
    double beforeMain_ = -1;  // process start to main, from the kernel's start time
    double firstFrame_ = -1;  // main to the first presented frame
    double firstPlay_ = -1;   // main to the first frame the player can act in
    std::int64_t firstPlayFrame_ = -1;
    double lastFrame_ = -1;    // main to the last presented frame
    double longestGap_ = 0;    // the longest time between two presented frames (a scene switch)
    std::int64_t longestGapFrame_ = -1;
    long firstFrameRssKb_ = 0;
};

}  // namespace app
