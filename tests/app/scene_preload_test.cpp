// The game scene's pictures are decoded with its background preparation and handed to the
// asset store just before the scene is built; other scenes prepare as before.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include <stb_image_write.h>

#include "ScenePreload.h"
#include "engine/core/World.h"
#include "engine/render/Assets.h"

namespace fs = std::filesystem;

namespace {

// One folder per test: tests run in parallel as separate processes.
fs::path PictureDir(const std::string& name) {
    const fs::path dir = fs::path(TEST_WORK_DIR) / name / "pictures";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const unsigned char px[2 * 2 * 4] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    stbi_write_png((dir / "pic.png").string().c_str(), 2, 2, 4, px, 2 * 4);
    // A picture beside the folder, which a manifest entry must not reach.
    stbi_write_png((dir.parent_path() / "pic.png").string().c_str(), 2, 2, 4, px, 2 * 4);
    std::ofstream(dir / "manifest.json") << R"({"textures": [{"name": "pic", "file": "pic.png"},
        {"name": "outside", "file": "../pic.png"}, {"name": "missing", "file": "none.png"}]})";
    return dir;
}

struct Seen {
    bool built = false;
    bool hadPicture = false;
    bool gotInnerData = false;
};

void InstallInner(engine::World& w, const std::shared_ptr<Seen>& seen) {
    engine::World::SceneSource inner;
    inner.prepare = [](const std::string&, std::string&) { return std::static_pointer_cast<void>(std::make_shared<int>(7)); };
    inner.build = [seen](engine::World& world, const std::string&, const std::shared_ptr<void>& data, std::string&) {
        seen->built = true;
        seen->hadPicture = engine::Assets::Of(world).HasTexture("pic");
        seen->gotInnerData = data && *std::static_pointer_cast<int>(data) == 7;
        return true;
    };
    w.SetSceneSource(inner);
}

TEST(ScenePreload, TheGameSceneFindsItsPicturesDecodedWhenItIsBuilt) {
    const fs::path dir = PictureDir("preload-game");
    engine::World w;
    auto seen = std::make_shared<Seen>();
    InstallInner(w, seen);
    app::InstallScenePreload(w, "Game", dir.string());
    ASSERT_TRUE(w.LoadSceneNow("Game"));
    EXPECT_TRUE(seen->built);
    EXPECT_TRUE(seen->hadPicture);
    EXPECT_TRUE(seen->gotInnerData);
    engine::Assets& assets = engine::Assets::Of(w);
    EXPECT_EQ(assets.FindTexture("pic")->width(), 2);
    EXPECT_FALSE(assets.HasTexture("outside"));  // a manifest entry never reaches out of its folder
    EXPECT_FALSE(assets.HasTexture("missing"));
}

TEST(ScenePreload, OtherScenesPrepareAsBefore) {
    const fs::path dir = PictureDir("preload-other");
    engine::World w;
    auto seen = std::make_shared<Seen>();
    InstallInner(w, seen);
    app::InstallScenePreload(w, "Game", dir.string());
    ASSERT_TRUE(w.LoadSceneNow("StartScene"));
    EXPECT_TRUE(seen->gotInnerData);
    EXPECT_FALSE(seen->hadPicture);
}

// The scene prepared while the window opens is the one the first load builds; later loads and
// other scenes prepare afresh, and a failed preparation fails that load with its reason.
TEST(ScenePreload, APrefetchedSceneIsTakenOnceThenPreparedAfresh) {
    engine::World w;
    auto prepares = std::make_shared<std::atomic<int>>(0);
    auto builtWith = std::make_shared<std::vector<int>>();
    engine::World::SceneSource inner;
    inner.prepare = [prepares](const std::string& name, std::string& error) -> std::shared_ptr<void> {
        const int n = ++*prepares;
        if (name == "Broken") {
            error = "no such scene";
            return nullptr;
        }
        return std::make_shared<int>(n);
    };
    inner.build = [builtWith](engine::World&, const std::string&, const std::shared_ptr<void>& data, std::string&) {
        builtWith->push_back(data ? *std::static_pointer_cast<int>(data) : -1);
        return true;
    };
    w.SetSceneSource(inner);
    app::PrefetchScene(w, "Game");
    ASSERT_TRUE(w.LoadSceneNow("Game"));
    ASSERT_TRUE(w.LoadSceneNow("Game"));
    ASSERT_TRUE(w.LoadSceneNow("Other"));
    EXPECT_EQ(*builtWith, (std::vector<int>{1, 2, 3}));  // the first build used the prefetched preparation
    EXPECT_EQ(prepares->load(), 3);

    engine::World broken;
    broken.SetSceneSource(inner);
    app::PrefetchScene(broken, "Broken");
    std::string error;
    EXPECT_FALSE(broken.LoadSceneNow("Broken", &error));
    EXPECT_EQ(error, "no such scene");
}

}  // namespace
