#pragma once
// The shipped game scene, started headless on one slot as a returning player, stepped by a fixed
// 1/60 s: the stage tests drive it frame by frame.
#include <cstdint>
#include <memory>
#include <string>

#include "EngineSetup.h"
#include "engine/core/World.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/scene/SceneLoader.h"

class GameRun {
public:
    static constexpr float kDt = 1.f / 60.f;

    bool Start(int slot, std::string& error) {
        prefs.Open(":memory:");
        prefs.SetInt("CurStage", slot);
        prefs.SetInt("RealCurStage", slot);
        prefs.SetInt("IsItFirstTime", 1);
        world = std::make_unique<engine::World>();
        world->random.Seed(1);
        world->prefs = &prefs;
        world->synchronousLoads = true;
        const app::Paths paths = app::FindPaths();
        engine::SceneLoader::InstallSceneSource(*world, paths.scenes);
        app::Options options;
        options.headless = true;
        platform = app::CreatePlatform(*world, options, paths, error);
        return platform && world->LoadSceneNow(app::kGameScene, &error);
    }
    ~GameRun() {
        if (world) world->Quit();
    }

    std::uint64_t frame() const { return world->time.frameCount; }
    void Tick() { world->Tick(kDt); }
    // Ticks until `done` holds (true) or `limit` frames have passed (false).
    template <class Fn> bool TickUntil(Fn done, int limit) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            Tick();
        }
        return done();
    }

    engine::PrefsStore prefs;
    std::unique_ptr<engine::World> world;
    std::unique_ptr<app::Platform> platform;
};
