/*
 * Counts selection pulses per world and, with the Device backend, plays them on an SDL haptic
 * device or through the browser. The first pulse that needs a device looks for one, and the
 * outcome is remembered until Shutdown. Changing the backend shuts the old one down first, so a
 * later pulse searches afresh.
 */
#include "engine/core/WorldLocal.h"
#include "sdk/Haptics.h"

#include <SDL.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "engine/platform/Log.h"

namespace sdk {

namespace {

struct State {
    Haptics::Backend backend = Haptics::Backend::None;
    std::uint64_t count = 0;
    bool tried = false;  // the device was looked for
    bool ownsSubsystem = false;
    SDL_Haptic* device = nullptr;
    bool vibration = false;  // the browser's vibration API (web build)
};

// Each world's own.
engine::WorldLocal<State> g_state;
State& S() { return g_state.get(); }

// A selection tick is a very short, light rumble.
constexpr float kStrength = 0.35f;
constexpr Uint32 kLengthMs = 20;

#ifdef __EMSCRIPTEN__
// Phones' browsers vibrate through navigator.vibrate; desktop browsers and some phones have none.
EM_JS(int, web_has_vibration, (), { return typeof navigator !== "undefined" && typeof navigator.vibrate === "function" ? 1 : 0; });
// The catch keeps a browser's refusal from breaking the game.
EM_JS(void, web_vibrate, (int ms), { try { navigator.vibrate(ms); } catch (e) {} });
#endif

void OpenDevice(State& s) {
    // Set before the search, so a machine without haptics is not searched again on each pulse.
    s.tried = true;
#ifdef __EMSCRIPTEN__
    s.vibration = web_has_vibration() != 0;
    if (s.vibration) engine::log::Info("haptics: using the browser's vibration");
    return;
#endif
    // Ownership is noted when the subsystem is started here. If it was already running, Shutdown
    // leaves it running for its other users.
    if (!SDL_WasInit(SDL_INIT_HAPTIC)) {
        if (SDL_InitSubSystem(SDL_INIT_HAPTIC) != 0) return;  // no haptics on this machine
        s.ownsSubsystem = true;
    }
    if (SDL_NumHaptics() < 1) return;
    s.device = SDL_HapticOpen(0);
    if (!s.device) return;
    // A device that cannot rumble is closed and forgotten, so hasDevice() reports false for it.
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
    // Picking the backend already in use keeps its open device.
    if (backend != s.backend) Shutdown();
    s.backend = backend;
}

Haptics::Backend Haptics::backend() { return S().backend; }

void Haptics::Selection() {
    State& s = S();
    // Counted before the backend check, so pulses are recorded under None too.
    ++s.count;
    if (s.backend != Backend::Device) return;
    if (!s.tried) OpenDevice(s);
    if (s.device) SDL_HapticRumblePlay(s.device, kStrength, kLengthMs);
#ifdef __EMSCRIPTEN__
    if (s.vibration) web_vibrate(int(kLengthMs));
#endif
}

std::uint64_t Haptics::selectionCount() { return S().count; }

void Haptics::ClearRecord() { S().count = 0; }

bool Haptics::hasDevice() { return S().device != nullptr || S().vibration; }

void Haptics::Shutdown() {
    State& s = S();
    // The device must be closed before its subsystem quits. The backend choice and the count are
    // kept, and clearing `tried` lets the next pulse open the device again.
    if (s.device) SDL_HapticClose(s.device);
    s.device = nullptr;
    if (s.ownsSubsystem) SDL_QuitSubSystem(SDL_INIT_HAPTIC);
    s.ownsSubsystem = false;
    s.vibration = false;
    s.tried = false;
}

}  // namespace sdk
