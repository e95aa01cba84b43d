#pragma once
// Where start-up time and memory go, for the runner's --timings report. Engine code marks its
// start-up work with a Scope (summed by phase name) and counts the bytes it hands to the GPU or
// keeps for sound; the runner prints the sums. Cheap enough to stay on: a scope is two clock reads.
#include <chrono>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace engine::timings {

// Phase names used by the engine.
inline constexpr const char* kWindow = "window and GL";
inline constexpr const char* kShaders = "shaders";
inline constexpr const char* kPictures = "generated assets: pictures";
inline constexpr const char* kSounds = "generated assets: sounds";
inline constexpr const char* kSceneParse = "scene parse";
inline constexpr const char* kSceneBuild = "scene build";
inline constexpr const char* kNavigation = "navigation builds";
inline constexpr const char* kAudio = "audio device";
inline constexpr const char* kFirstFrame = "first frame: update, draw, present";

void Add(const char* phase, std::chrono::steady_clock::duration spent);
// Phases in first-use order with their summed seconds and how many times each ran.
struct Phase {
    const char* name;
    double seconds;
    int count;
};
std::vector<Phase> Phases();

// Scopes nest: time spent inside an inner scope counts only for the inner phase.
class Scope {
public:
    explicit Scope(const char* phase);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

private:
    const char* phase_;
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::duration inner_{};
    Scope* outer_;
};

// Bytes kept by kind ("textures", "meshes", "sound clips"); a release passes a negative count.
void CountBytes(const char* kind, long long bytes);
std::vector<std::pair<const char*, long long>> Bytes();

// Seconds from the process start (as the kernel recorded it) to now; -1 when unknown.
double SinceProcessStart();

}  // namespace engine::timings
