// The game scene's pictures are decoded with its background preparation and handed to the
// asset store just before the scene is built; other scenes prepare as before.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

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

}  // namespace
