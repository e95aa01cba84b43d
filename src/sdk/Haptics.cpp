/*
 * Counts every haptic request and, with the device backend, plays it as a rumble through SDL. One
 * shared State holds the count, the backend and the device, which the first pulse opens and
 * Shutdown closes.
 */
#include "sdk/Haptics.h"

#include <SDL.h>

#include "engine/platform/Log.h"

namespace sdk {

namespace {

struct State {
    Haptics::Backend backend = Haptics::Backend::None;
    std::uint64_t count = 0;
    bool tried = false;  // the device was looked for
    bool ownsSubsystem = false;
    SDL_Haptic* device = nullptr;
};

State& S() {
    static State s;
    return s;
}

// A selection tick is a very short, light rumble.
constexpr float kStrength = 0.35f;
constexpr Uint32 kLengthMs = 20;

void OpenDevice(State& s) {
    // Set before any step can fail, so a machine without a device is searched once and not on
    // every pulse.
    s.tried = true;
    // Only a subsystem started here is marked as owned, so Shutdown leaves alone one that other
    // code started.
    if (!SDL_WasInit(SDL_INIT_HAPTIC)) {
        if (SDL_InitSubSystem(SDL_INIT_HAPTIC) != 0) return;  // no haptics on this machine
        s.ownsSubsystem = true;
    }
    if (SDL_NumHaptics() < 1) return;
    s.device = SDL_HapticOpen(0);
    if (!s.device) return;
    if (SDL_HapticRumbleInit(s.device) != 0) {
        SDL_HapticClose(s.device);
        s.device = nullptr;
        return;
    }
    engine::log::Info(std::string("haptics: using ") + (SDL_HapticName(0) ? SDL_HapticName(0) : "device 0"));
}

}  // namespace

void Haptics::UseBackend(Backend backend) {
    State& s = S();
    if (backend != s.backend) Shutdown();
    s.backend = backend;
}

Haptics::Backend Haptics::backend() { return S().backend; }

void Haptics::Selection() {
    State& s = S();
    ++s.count;
    if (s.backend != Backend::Device) return;
    if (!s.tried) OpenDevice(s);
    if (s.device) SDL_HapticRumblePlay(s.device, kStrength, kLengthMs);
}

std::uint64_t Haptics::selectionCount() { return S().count; }

void Haptics::ClearRecord() { S().count = 0; }

bool Haptics::hasDevice() { return S().device != nullptr; }

void Haptics::Shutdown() {
    State& s = S();
    // The device must close before its subsystem quits. Clearing tried lets a later pulse search
    // again.
    if (s.device) SDL_HapticClose(s.device);
    s.device = nullptr;
    if (s.ownsSubsystem) SDL_QuitSubSystem(SDL_INIT_HAPTIC);
    s.ownsSubsystem = false;
    s.tried = false;
}

}  // namespace sdk
