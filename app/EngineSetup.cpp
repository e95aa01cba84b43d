#include "EngineSetup.h"

#include <cstdlib>
#include <filesystem>

#include "DemoComponents.h"
#include "engine/core/World.h"
#include "engine/platform/Log.h"

#ifndef STEPBACK_SOURCE_ASSETS
#define STEPBACK_SOURCE_ASSETS "assets"
#endif
#ifndef STEPBACK_GENERATED_SOUNDS
#define STEPBACK_GENERATED_SOUNDS "sounds"
#endif

namespace app {

Paths FindPaths() {
    Paths p;
    const char* env = std::getenv("STEPBACK_ASSETS");
    p.assets = env && *env ? env : STEPBACK_SOURCE_ASSETS;
    p.scenes = (std::filesystem::path(p.assets) / "scenes").string();
    const char* snd = std::getenv("STEPBACK_SOUNDS");
    p.sounds = snd && *snd ? snd : STEPBACK_GENERATED_SOUNDS;
    return p;
}

void RegisterAllTypes() {
    RegisterDemoTypes();
}

namespace {

class HeadlessPlatform : public Platform {
public:
    bool BeginFrame(engine::World&) override { return true; }
    float FrameDelta(const Options& o) override { return float(o.dt); }
    void EndFrame(engine::World&) override {}
    bool SaveScreenshot(const std::string&, std::string& error) override {
        error = "a headless run has no frame to save (drop --headless)";
        return false;
    }
};

}  // namespace

std::unique_ptr<Platform> CreatePlatform(engine::World& world, const Options& options, const Paths&,
                                         std::string& error) {
    (void)world;
    if (options.headless) return std::make_unique<HeadlessPlatform>();
    error = "the windowed build is not available yet; run with --headless";
    return nullptr;
}

}  // namespace app
