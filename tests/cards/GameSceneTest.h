/*
 * Loads the game scene into a new headless world for each test and hands out its objects by path.
 * The platform is created on the world before the scene is loaded, and both must succeed or the
 * test stops there.
 */
#pragma once
// The real game scene loaded headless, for the checks of what its interface shows.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "EngineSetup.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/scene/SceneLoader.h"

class GameSceneTest : public testing::Test {
protected:
    // Runs once per suite, before the first SetUp loads a scene.
    static void SetUpTestSuite() { app::RegisterAllTypes(); }

    void SetUp() override {
        prefs.Open(":memory:");
        world = std::make_unique<engine::World>();
        world->prefs = &prefs;
        app::Options options;
        options.headless = true;
        std::string error;
        platform = app::CreatePlatform(*world, options, app::FindPaths(), error);
        ASSERT_TRUE(platform) << error;
        std::vector<std::string> errors;
        const std::string scene = std::string(CARD_ASSET_DIR) + "/scenes/InGameScene (v3.0).json";
        ASSERT_TRUE(engine::SceneLoader::LoadFile(*world, scene, errors)) << errors.front();
    }
    void TearDown() override {
        // Torn down in reverse order of creation, as the platform was built on the world. The
        // prefs, which the world points to, outlive both as a member.
        platform.reset();
        world.reset();
    }

    // Throws on a bad path, so callers can use the result directly and the failure names the path.
    engine::GameObject& Obj(const std::string& path) {
        engine::GameObject* o = world->scene().Find(path);
        if (!o) throw std::runtime_error("no object " + path);
        return *o;
    }

    engine::PrefsStore prefs;
    std::unique_ptr<engine::World> world;
    std::unique_ptr<app::Platform> platform;
};
