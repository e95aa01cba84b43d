// The shipped scene files as the game builds them. The game scene must build exactly the objects
// of its kept dump (data/golden/InGameScene.objects.jsonl: every object outside the stages, one a
// line, with its layer, tag, transform and every declared field), so a change to how the files
// are written cannot change what a player gets. After a change that is meant to alter the scene,
// run this test once with STEPBACK_WRITE_GOLDEN=1 to write the dump anew and review its diff.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "EngineSetup.h"
#include "engine/core/World.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/render/Assets.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/StateDump.h"

using engine::Json;

namespace {

const std::string kAssets = SCENE_ASSET_DIR;
const std::string kGolden = std::string(SCENE_GOLDEN_DIR) + "/InGameScene.objects.jsonl";

// A stage's own objects come from its stage file, which has tests of its own.
bool InsideAStage(const std::string& path) {
    return path.rfind("/Stages/", 0) == 0 && path.find('/', 8) != std::string::npos;
}

class SceneFiles : public testing::Test {
protected:
    static void SetUpTestSuite() { app::RegisterAllTypes(); }

    // The objects of a freshly loaded scene file, in scene order, stage contents left out.
    std::vector<Json> Load(const std::string& sceneFile) {
        engine::PrefsStore prefs;
        prefs.Open(":memory:");
        engine::World world;
        world.prefs = &prefs;
        app::Options options;
        options.headless = true;
        std::string error;
        auto platform = app::CreatePlatform(world, options, app::FindPaths(), error);
        EXPECT_TRUE(platform) << error;
        std::vector<std::string> errors;
        const bool loaded = engine::SceneLoader::LoadFile(world, kAssets + "/scenes/" + sceneFile, errors);
        EXPECT_TRUE(loaded) << (errors.empty() ? std::string() : errors.front());
        std::vector<Json> objects;
        if (!loaded) return objects;
        const Json dump = engine::StateDump::Dump(world);
        for (const Json& o : dump["objects"])
            if (!InsideAStage(o["path"].get<std::string>())) objects.push_back(o);
        return objects;
    }
};

// Where `actual` differs from `expected`: every value the expected object holds must be there,
// equal. A field declared since the dump was kept is no difference.
void Compare(const Json& expected, const Json& actual, const std::string& where, std::vector<std::string>& out) {
    if (expected.is_object() && actual.is_object()) {
        for (auto& [k, v] : expected.items()) {
            auto it = actual.find(k);
            if (it == actual.end()) out.push_back(where + "." + k + ": missing");
            else Compare(v, *it, where + "." + k, out);
        }
        return;
    }
    if (expected.is_array() && actual.is_array() && expected.size() == actual.size() && !expected.empty() &&
        expected[0].is_object()) {
        for (std::size_t i = 0; i < expected.size(); ++i) Compare(expected[i], actual[i], where + "[" + std::to_string(i) + "]", out);
        return;
    }
    if (expected != actual) out.push_back(where + ": expected " + expected.dump() + ", got " + actual.dump());
}

}  // namespace

TEST_F(SceneFiles, TheGameSceneBuildsTheObjectsOfItsKeptDump) {
    const std::vector<Json> objects = Load("InGameScene (v3.0).json");
    ASSERT_FALSE(objects.empty());
    if (std::getenv("STEPBACK_WRITE_GOLDEN")) {
        std::ofstream out(kGolden, std::ios::binary | std::ios::trunc);
        for (const Json& o : objects) out << o.dump() << "\n";
        ASSERT_TRUE(out.good()) << kGolden;
        GTEST_SKIP() << "wrote " << kGolden;
    }
    std::ifstream in(kGolden);
    ASSERT_TRUE(in) << kGolden;
    std::vector<Json> expected;
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) expected.push_back(Json::parse(line));

    std::vector<std::string> differences;
    for (std::size_t i = 0; i < expected.size() || i < objects.size(); ++i) {
        if (i >= objects.size()) {
            differences.push_back(expected[i]["path"].get<std::string>() + ": missing");
            continue;
        }
        if (i >= expected.size()) {
            differences.push_back(objects[i]["path"].get<std::string>() + ": not in the kept dump");
            continue;
        }
        const std::string path = expected[i]["path"].get<std::string>();
        if (objects[i]["path"] != expected[i]["path"]) {
            differences.push_back("object " + std::to_string(i) + ": expected " + path + ", got " +
                                  objects[i]["path"].get<std::string>());
            break;  // everything after it would differ too
        }
        Compare(expected[i], objects[i], path, differences);
    }
    std::string report;
    for (std::size_t i = 0; i < differences.size() && i < 40; ++i) report += "\n  " + differences[i];
    EXPECT_TRUE(differences.empty()) << differences.size() << " differences:" << report;
}

// The demo scene is made from the game scene: apart from its stages (and the list of them), the
// cannon gauge its demo stage fills and the closer camera its smaller stages want, it is the game
// scene, object for object.
TEST_F(SceneFiles, TheDemoSceneIsTheGameSceneWithItsOwnStagesAndGauge) {
    auto demoOnly = [](const std::string& path) {
        return path.rfind("/Stages/", 0) == 0 || path == "/Canvas/CannonGauge" || path.rfind("/Canvas/CannonGauge/", 0) == 0;
    };
    auto shared = [&](std::vector<Json> objects) {
        std::vector<Json> kept;
        for (Json& o : objects) {
            if (demoOnly(o["path"].get<std::string>())) continue;
            for (Json& c : o["components"]) {
                if (c["$type"] == "InGameManager") c.erase("m_stageObj");
                if (c["$type"] == "Camera") c.erase("fieldOfView");
                if (c["$type"] == "CameraManager") {
                    c.erase("m_offset");
                    c.erase("m_offset2");
                }
            }
            kept.push_back(std::move(o));
        }
        return kept;
    };
    const std::vector<Json> game = shared(Load("InGameScene (v3.0).json"));
    const std::vector<Json> demo = Load("CannonDemo.json");
    ASSERT_FALSE(game.empty());
    ASSERT_FALSE(demo.empty());
    std::vector<std::string> paths;
    for (const Json& o : demo) paths.push_back(o["path"].get<std::string>());
    for (const char* own : {"/Stages/Stage01", "/Stages/Stage02", "/Stages/CannonDemo", "/Stages/EnemyDemo",
                            "/Canvas/CannonGauge/Fill"})
        EXPECT_NE(std::find(paths.begin(), paths.end(), own), paths.end()) << own;
    EXPECT_EQ(std::find(paths.begin(), paths.end(), "/Stages/Stage03"), paths.end()) << "the game's stages stay out";

    const std::vector<Json> demoShared = shared(demo);
    if (demoShared.size() != game.size()) {
        std::string missing;
        for (const Json& o : game)
            if (std::none_of(demoShared.begin(), demoShared.end(), [&](const Json& d) { return d["path"] == o["path"]; }))
                missing += " " + o["path"].get<std::string>();
        FAIL() << "the demo scene has " << demoShared.size() << " of the game scene's " << game.size()
               << " objects; not in it:" << missing;
    }
    std::vector<std::string> differences;
    for (std::size_t i = 0; i < game.size(); ++i) {
        const std::string path = game[i]["path"].get<std::string>();
        Compare(game[i], demoShared[i], path, differences);
        Compare(demoShared[i], game[i], path + " (demo)", differences);
    }
    std::string report;
    for (std::size_t i = 0; i < differences.size() && i < 40; ++i) report += "\n  " + differences[i];
    EXPECT_TRUE(differences.empty()) << differences.size() << " differences:" << report;
}

// Each chapter's colour (the fog of the depths, the fog plane and the foot of the sky, which the
// camera clears to and the bars beside a wide screen show) is one colour of its own.
TEST_F(SceneFiles, EachChapterLooksThroughOneColourOfItsOwn) {
    engine::World world;
    engine::Assets& assets = engine::Assets::Of(world);
    std::vector<engine::Color> chapters;
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE("chapter " + std::to_string(i));
        const std::string n = std::to_string(i);
        engine::Material* sky = assets.FindMaterial("Sky" + n);
        engine::Material* fog = assets.FindMaterial("HeightFog" + n);
        engine::Material* plane = assets.FindMaterial("FogMesh" + n);
        ASSERT_TRUE(sky && fog && plane);
        const engine::Color colour = fog->GetColor("_FogColor");
        EXPECT_EQ(sky->GetColor("_BottomColor"), colour);
        EXPECT_EQ(plane->GetColor("_Color"), colour);
        for (const engine::Color& other : chapters) EXPECT_NE(other, colour) << "two chapters share a colour";
        chapters.push_back(colour);
    }
}
