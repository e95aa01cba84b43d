#pragma once
// What the executable plugs together: where assets are, which types scene files may name, and
// the platform (a window with GL and sound, or nothing at all for headless runs).
#include <memory>
#include <string>

#include "Options.h"

namespace engine { class World; }

namespace app {

// What the game opens on: the publisher's splash while the game scene loads behind it.
inline constexpr const char* kStartScene = "StartScene";
inline constexpr const char* kGameScene = "InGameScene (v3.0)";

struct Paths {
    std::string assets;   // assets/ of the source tree or of the installation
    std::string scenes;   // <assets>/scenes
    std::string sounds;   // generated sound clips
    std::string textures; // generated pictures
    std::string videos;   // generated promotional clips
    std::string resources; // <assets>/resources: data assets loaded by name
    bool operator==(const Paths&) const = default;
};
Paths FindPaths();

// Every component type and enumeration that scene files may name.
void RegisterAllTypes();

class Platform {
public:
    virtual ~Platform() = default;
    // Pumps platform events into the world; false when the player closed the game.
    virtual bool BeginFrame(engine::World& world) = 0;
    // Real seconds for the coming frame (fixed in headless runs).
    virtual float FrameDelta(const Options& options) = 0;
    // Presents the frame and paces the loop to the target frame rate.
    virtual void EndFrame(engine::World& world) = 0;
    // Asks for the next rendered frame to be written as PNG; ScreenshotWritten tells if it was.
    virtual void RequestScreenshot(engine::World& world, const std::string& path) = 0;
    virtual bool ScreenshotWritten(std::string& error) = 0;
};

// Adds the engine systems to the world and opens the window unless headless. Null with
// `error` set when the window cannot be opened.
std::unique_ptr<Platform> CreatePlatform(engine::World& world, const Options& options, const Paths& paths,
                                         std::string& error);

}  // namespace app
