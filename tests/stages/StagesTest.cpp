// The game scene and its sixteen stage files: they load, they keep the stage-building rules, and
// the validator names each broken rule on small stages built to break it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "EngineSetup.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/scene/SceneLoader.h"
#include "flow/InGameManager.h"
#include "flow/StageValidator.h"

namespace {

// STAGE_ASSET_DIR comes from the build. This string must stay above kScene, because globals in one
// source file are initialised in the order they are written and kScene is built from it.
const std::string kAssets = STAGE_ASSET_DIR;
const std::string kScene = kAssets + "/scenes/InGameScene (v3.0).json";

// The number is padded to two digits, so 3 gives /stages/stage03.json under the asset directory.
// The 32-byte buffer holds the part after kAssets, and snprintf would cut a longer name short
// rather than overrun it.
std::string StageFile(int n) {
    char name[32];
    std::snprintf(name, sizeof name, "/stages/stage%02d.json", n);
    return kAssets + name;
}

// An empty list gives an empty string. Comparing the result with "" therefore checks that nothing
// was reported and, on a failure, prints the lines that were.
std::string Join(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines) s += l + "\n";
    return s;
}

// Gives each test a new world with its own preferences and a headless platform. Tests that walk
// through a table of scenes call SetUp again for each row, so it has to work on a fixture that is
// already filled.
class StageWorld : public testing::Test {
protected:
    // Runs once before the first test of the suite. The scenes name their components by type, so
    // the types are registered before a scene is loaded.
    static void SetUpTestSuite() { app::RegisterAllTypes(); }

    void SetUp() override {
        // The old platform goes before the old world because it was created from a reference to
        // that world. On the first call both pointers are empty and the resets do nothing.
        platform.reset();
        world.reset();
        prefs.Open(":memory:");
        world = std::make_unique<engine::World>();
        // The world gets its preferences before CreatePlatform is handed the world.
        world->prefs = &prefs;
        app::Options options;
        options.headless = true;
        std::string error;
        platform = app::CreatePlatform(*world, options, app::FindPaths(), error);
        ASSERT_TRUE(platform) << error;
    }

    // Loads a scene given as JSON text; the stages of the table below are built this way.
    bool LoadText(const std::string& text, std::vector<std::string>& errors) {
        // The text is parsed here, so the path does not say where the JSON comes from. It only
        // gives the loader a file name inside the scenes directory.
        return engine::SceneLoader::LoadJson(*world, engine::Json::parse(text), kAssets + "/scenes/table.json", errors);
    }

    // Members are destroyed in reverse order: platform, then world, then prefs. Keep this order,
    // since the world holds a raw pointer to prefs and the platform was built on the world.
    engine::PrefsStore prefs;
    std::unique_ptr<engine::World> world;
    std::unique_ptr<app::Platform> platform;
};

// Is `p` on top of one of the stage's solid boxes: inside its footprint and level with its top?
bool StandsOnFloor(const engine::GameObject& stage, const engine::Vec3& p, std::string& where) {
    std::vector<engine::BoxCollider*> boxes;
    // Inactive objects are left out, so the caller has to activate the stage before asking.
    stage.GetComponentsInChildren(boxes, /*includeInactive=*/false);
    for (engine::BoxCollider* b : boxes) {
        // A trigger does not hold anything up, and a disabled box is not there to stand on.
        if (b->isTrigger || !b->enabled()) continue;
        const engine::Transform& t = b->transform();
        // Working in the box's own space undoes its rotation and scale, so the plain half size is
        // the limit. With size 1 and scale 10, a point 4 units from the middle becomes 0.4, which
        // is inside 0.5.
        engine::Vec3 local = t.InverseTransformPoint(p) - b->center;
        engine::Vec3 half = b->size * 0.5f;
        bool inside = std::abs(local.x) <= half.x && std::abs(local.z) <= half.z;
        // The height is compared in world space, so the 0.05 tolerance means the same for every
        // scale. It is taken at the middle of the top face: a box of height 1 centred at y = -0.5
        // has its top at 0.
        float top = t.TransformPoint(b->center + engine::Vec3(0, half.y, 0)).y;
        if (inside && std::abs(top - p.y) < 0.05f) {
            where = engine::ObjectPath(&b->gameObject());
            return true;
        }
    }
    // No box matched, and the caller's string is left as it was.
    return false;
}

// Runs the whole validator on the real game scene, then checks something by geometry: that the
// start point of each listed stage rests on a box of that same stage.
TEST_F(StageWorld, GameSceneLoadsAndKeepsEveryStageRule) {
    std::vector<std::string> errors;
    ASSERT_TRUE(engine::SceneLoader::LoadFile(*world, kScene, errors)) << Join(errors);
    // Checked apart from the return value, so a load that succeeds but still reports messages
    // fails the test too.
    EXPECT_TRUE(errors.empty()) << Join(errors);
    // This comes before the loop below, which switches the stages on and off and so changes the
    // scene that was loaded.
    EXPECT_EQ(Join(StageValidator::Validate(*world)), "");

    auto* game = world->scene().FindObjectOfType<InGameManager>(true);
    ASSERT_NE(game, nullptr);
    // Each stage starts its character on its own floor, whichever stage is active.
    for (std::size_t i = 0; i < game->m_stageObj.size(); ++i) {
        engine::GameObject* stage = game->m_stageObj[i];
        ASSERT_NE(stage, nullptr) << "slot " << i + 1;
        // StandsOnFloor looks at active boxes only, so a stage that the scene keeps hidden would
        // seem to have no floor.
        stage->SetActive(true);
        const engine::GameObject* start = nullptr;
        // A depth-first search with its own stack, ending at the first tagged object. It goes by
        // tag alone and does not look at whether an object is active. That there is just one such
        // object is a rule of the validator, tested further down.
        std::vector<const engine::GameObject*> pending{stage};
        while (!pending.empty() && !start) {
            const engine::GameObject* o = pending.back();
            pending.pop_back();
            if (o->CompareTag("PlayerStartPos")) start = o;
            for (engine::Transform* c : o->transform().children()) pending.push_back(&c->gameObject());
        }
        ASSERT_NE(start, nullptr) << stage->name();
        std::string where;
        EXPECT_TRUE(StandsOnFloor(*stage, start->transform().position(), where))
            << stage->name() << ": the start point is not on a floor";
        // Switched off again so that the stages do not pile up active in one world.
        stage->SetActive(false);
    }
}

// Loads the stage files straight from disk, without the game scene, so a file that leans on
// objects outside itself shows up here as a load error or a broken rule.
TEST_F(StageWorld, EveryStageFileLoadsOnItsOwn) {
    for (int n = 1; n <= StageValidator::kMinStages; ++n) {
        SCOPED_TRACE(StageFile(n));
        std::vector<std::string> errors;
        // The null argument means the stage is given no parent. All the stages go into the same
        // world, one after another.
        engine::GameObject* stage = engine::SceneLoader::InstantiatePrefab(*world, StageFile(n), nullptr, errors);
        ASSERT_NE(stage, nullptr) << Join(errors);
        EXPECT_TRUE(errors.empty()) << Join(errors);
        std::vector<std::string> lines;
        // There is no game manager in this world, so the rules for a single stage are run directly
        // instead of Validate, which also checks the stage list.
        StageValidator::ValidateStage(*stage, stage->name(), lines);
        EXPECT_EQ(Join(lines), "");
        stage->SetActive(false);
    }
}

// ---- the validator on broken stages ------------------------------------------------------------

// A one-stage object list around `furniture` (objects under the stage root, after its start point).
std::string Stage(const std::string& furniture, const std::string& rootComponents = R"([{"type": "MapManager"}])",
                  const std::string& start = R"({"name": "Start", "tag": "PlayerStartPos"},)") {
    // The pieces are joined as raw text, so the commas matter: `start` must bring its own trailing
    // comma or be empty, while `furniture` must not begin with one, as it is added below. The root
    // is named Broken, which is why the cases refer to their parts as Broken/Door1 or Broken/Fx.
    return R"({"objects": [{"name": "Broken", "components": )" + rootComponents + R"(, "children": [)" + start +
           R"({"name": "Door1"}, {"name": "Door2"}, {"name": "Stand1"}, {"name": "Stand2"},
              {"name": "Fx", "components": [{"type": "ParticleSystem", "playOnAwake": false}]},
              {"name": "Gem", "components": [{"type": "MeshRenderer", "mesh": "Cube", "materials": ["Default"]}]})" +
           (furniture.empty() ? "" : ", " + furniture) + "]}]}";
}

// `extra` is placed in front of the ObstacleManager in the component list, so it must end with a
// comma when it is not empty. The object is always called Piece, and a case that points at its own
// renderer writes Broken/Piece.
std::string Obstacle(const std::string& fields, const std::string& extra = "") {
    return R"({"name": "Piece", "components": [)" + extra + R"({"type": "ObstacleManager", )" + fields + "}]}";
}

// One row of the table. The scene must break a single rule, because the test accepts exactly one
// line from the validator.
struct BrokenCase {
    const char* name;
    std::string scene;
    const char* expected;  // a piece of the one line the validator must give
};

// Each case is complete except for one fault. With two doors, for example, four effects and four
// places are wanted, so the case with two effects still lists four places and only the effects are
// reported. The pushed-out child sits at 9000 + 2000 = 11000 while its parent, at 9000, is still
// inside the limit of 10000.
TEST_F(StageWorld, ValidatorNamesEachBrokenRule) {
    // These differ in the number of materials. The case without an effect uses lever2, so that the
    // material rule does not add a second line. Both end with the comma that Obstacle needs.
    const std::string lever1 = R"({"type": "MeshRenderer", "mesh": "Cube", "materials": ["Default"]},)";
    const std::string lever2 = R"({"type": "MeshRenderer", "mesh": "Cube", "materials": ["Default", "Default"]},)";
    const std::vector<BrokenCase> cases = {
        {"no map manager", Stage("", "[]"), "needs a MapManager"},
        {"no start point", Stage("", R"([{"type": "MapManager"}])", ""), "tagged \"PlayerStartPos\" (found 0)"},
        {"two start points",
         Stage(R"({"name": "Start2", "tag": "PlayerStartPos"})"), "tagged \"PlayerStartPos\" (found 2)"},
        {"lever with one material",
         Stage(Obstacle(R"("m_obstacleType": "Lever", "m_switchRdr": "Broken/Piece", "m_leverEffect": "Broken/Fx")", lever1)),
         "needs two materials"},
        {"lever without renderer", Stage(Obstacle(R"("m_obstacleType": "Lever", "m_leverEffect": "Broken/Fx")")),
         "needs its renderer"},
        {"lever without effect", Stage(Obstacle(R"("m_obstacleType": "Lever", "m_switchRdr": "Broken/Piece")", lever2)),
         "needs its pull effect"},
        {"fake switch without puff", Stage(Obstacle(R"("m_obstacleType": "SwitchOpen", "m_isNormal": false)")),
         "needs its puff effect"},
        {"two doors, one effect pair",
         Stage(Obstacle(R"("m_obstacleType": "SwitchOpen", "m_openDoorObj": ["Broken/Door1", "Broken/Door2"],
                           "m_doorOpenEffect": ["Broken/Fx", "Broken/Fx"],
                           "m_doorOpenTf": ["Broken/Door1", "Broken/Door1", "Broken/Door2", "Broken/Door2"])")),
         "need 4 effects"},
        {"one door, one place",
         Stage(Obstacle(R"("m_obstacleType": "SwitchOpen", "m_openDoorObj": ["Broken/Door1"],
                           "m_doorOpenEffect": ["Broken/Fx", "Broken/Fx"], "m_doorOpenTf": ["Broken/Door1"])")),
         "need 2 places"},
        {"two doors, three places",
         Stage(Obstacle(R"("m_obstacleType": "SwitchOpen", "m_openDoorObj": ["Broken/Door1", "Broken/Door2"],
                           "m_doorOpenEffect": ["Broken/Fx", "Broken/Fx", "Broken/Fx", "Broken/Fx"],
                           "m_doorOpenTf": ["Broken/Door1", "Broken/Door1", "Broken/Door2"])")),
         "need 4 places"},
        {"second raised stand without effect",
         Stage(Obstacle(R"("m_obstacleType": "SwitchOpen", "m_appearStandObj": ["Broken/Stand1", "Broken/Stand2"])")),
         "raised stand 1 needs its effect m_appearStandEffect[0]"},
        {"prison with one child",
         Stage(Obstacle(R"("m_obstacleType": "SwitchOpen", "m_tfPrision": "Broken/Cage")") +
               R"(, {"name": "Cage", "children": [{"name": "Roof"}]})"),
         "needs three children"},
        {"door gems without material",
         Stage(Obstacle(R"("m_obstacleType": "SwitchOpen", "m_doorGemRdr": ["Broken/Gem"])")), "needs a gem material"},
        {"object far outside the world", Stage(R"({"name": "Far", "position": [0, 0, 1e20]})"),
         "position (0, 0, 1e+20) is outside the world box (every coordinate within +-10000)"},
        {"child pushed out by its parent", Stage(R"({"name": "Far", "position": [9000, 0, 0], "children": [{"name": "Farther", "position": [2000, 0, 0]}]})"),
         "/Broken/Far/Farther: position (11000, 0, 0) is outside"},
        {"empty list entry", Stage(Obstacle(R"("m_obstacleType": "SwitchOpen", "m_openDoorObj": [null])")),
         "m_openDoorObj has 1 empty entry"},
    };
    for (const BrokenCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts this case in a new world; otherwise /Broken could be found among the stages left
        // by earlier cases.
        SetUp();
        std::vector<std::string> errors;
        ASSERT_TRUE(LoadText(c.scene, errors)) << Join(errors);
        engine::GameObject* stage = world->scene().Find("/Broken");
        ASSERT_NE(stage, nullptr);
        std::vector<std::string> lines;
        StageValidator::ValidateStage(*stage, "Broken", lines);
        // A second line would mean that the case breaks more than it says or that one fault is
        // reported twice. Being fatal, the check also guards the use of lines[0] below.
        ASSERT_EQ(lines.size(), 1u) << Join(lines);
        EXPECT_NE(lines[0].find(c.expected), std::string::npos) << lines[0];
        // Searching backwards from position 0 can match only at the very start, so this is a test
        // for a prefix.
        EXPECT_EQ(lines[0].rfind("Broken: /Broken", 0), 0u) << "a line starts with the stage and the object path: " << lines[0];
    }
}

// The fail-zone rule: a floor 10 x 10 at the origin, fail zones and walls around it.
TEST_F(StageWorld, ValidatorFindsEdgesWithoutAFailZoneBelow) {
    // The boxes have size 1, so the scale gives their real extent. This floor covers -5 to 5 in x
    // and z, and its top is at y = 0.
    const std::string floor = R"({"name": "Floor", "position": [0, -0.5, 0], "scale": [10, 1, 10],
                                   "components": [{"type": "BoxCollider", "size": [1, 1, 1]}]})";
    // Both arguments are JSON arrays written as text. The result is a trigger box with a Fog
    // component, which is what the cases below count as a fail zone.
    auto zone = [](const char* pos, const char* scale) {
        return std::string(R"({"name": "Zone", "position": )") + pos + R"(, "scale": )" + scale +
               R"(, "components": [{"type": "BoxCollider", "isTrigger": true, "size": [1, 1, 1]}, {"type": "Fog"}]})";
    };
    // The wall covers x from 5 to 6, flush with the floor's east edge, and z from -6 to 6, one
    // unit past the floor at both ends, so no gap is left at the corners.
    const std::string eastWall = R"({"name": "Wall", "layer": "Obstacle", "position": [5.5, 1, 0], "scale": [1, 3, 12],
                                      "components": [{"type": "BoxCollider", "size": [1, 1, 1]}]})";
    struct Case {
        const char* name;
        std::string furniture;
        // True when the validator must report one line, false when it must stay silent.
        bool complaint;
    };
    // The short zone, at x = -3 and 14 wide, reaches from -10 to 4 and so misses the east edge at
    // 5. In the last case the zone ends at 5, which is enough for the first floor, but the second
    // floor runs on to 9 with nothing below its far side.
    const std::vector<Case> cases = {
        {"no fail zone at all", floor, true},
        {"a zone under all of it", floor + ", " + zone("[0, -15, 0]", "[40, 2, 40]"), false},
        {"a zone that stops short of the east edge", floor + ", " + zone("[-3, -15, 0]", "[14, 2, 40]"), true},
        {"the east edge walled, the zone short of it", floor + ", " + zone("[-3, -15, 0]", "[14, 2, 40]") + ", " + eastWall,
         false},
        {"a zone above the floor", floor + ", " + zone("[0, 5, 0]", "[40, 2, 40]"), true},
        {"a second floor beyond the east edge, and the zone past it on the west only",
         floor + ", " + zone("[-2, -15, 0]", "[14, 2, 40]") +
             R"(, {"name": "Floor2", "position": [7, -0.5, 0], "scale": [4, 1, 10], "components": [{"type": "BoxCollider", "size": [1, 1, 1]}]})",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        std::vector<std::string> errors;
        ASSERT_TRUE(LoadText(Stage(c.furniture), errors)) << Join(errors);
        engine::GameObject* stage = world->scene().Find("/Broken");
        ASSERT_NE(stage, nullptr);
        std::vector<std::string> lines;
        StageValidator::ValidateStage(*stage, "Broken", lines);
        if (!c.complaint) {
            EXPECT_EQ(Join(lines), "");
            continue;
        }
        // One line is expected even where several sides are open, as in the case with no fail zone
        // at all.
        ASSERT_EQ(lines.size(), 1u) << Join(lines);
        EXPECT_NE(lines[0].find("falls past every fail zone"), std::string::npos) << lines[0];
        // This is a prefix test, so a path that begins with /Broken/Floor2 passes as well, which
        // the last case relies on if the second floor is the one named.
        EXPECT_EQ(lines[0].rfind("Broken: /Broken/Floor", 0), 0u) << lines[0];
    }
}

// Covers the checks made on the list of stages rather than inside one stage: a scene with no
// manager, then a list that is too short and has a hole in it.
TEST_F(StageWorld, ValidatorChecksTheStageList) {
    std::vector<std::string> errors;
    // No game manager at all.
    ASSERT_TRUE(LoadText(R"({"objects": [{"name": "Empty"}]})", errors)) << Join(errors);
    auto lines = StageValidator::Validate(*world);
    ASSERT_EQ(lines.size(), 1u) << Join(lines);
    EXPECT_NE(lines[0].find("no InGameManager"), std::string::npos);

    // Two slots, one of them empty, and a stage root without its map.
    SetUp();
    ASSERT_TRUE(LoadText(R"({"objects": [
        {"name": "Game", "components": [{"type": "InGameManager", "m_stageObj": ["/S1", null]}]},
        {"name": "S1", "children": [{"name": "Start", "tag": "PlayerStartPos"}]}]})", errors)) << Join(errors);
    lines = StageValidator::Validate(*world);
    std::string all = Join(lines);
    // One line for the short list, one for the empty slot and one for the missing map. The hole in
    // slot 2 must not keep slot 1 from being checked. Messages count slots from 1 but array
    // entries from 0, hence slot 2 and m_stageObj[1].
    EXPECT_EQ(lines.size(), 3u) << all;
    EXPECT_NE(all.find("m_stageObj holds 2 stages; at least 16"), std::string::npos) << all;
    EXPECT_NE(all.find("slot 2: m_stageObj[1] is empty"), std::string::npos) << all;
    EXPECT_NE(all.find("S1 (slot 1): /S1: a stage root needs a MapManager"), std::string::npos) << all;
}

// ---- every stage can be cleared ----------------------------------------------------------------

// Plays `script` on slot `n` (slot 1 as a first run, the others as a returning player) and
// returns the displayed stage number the game saved at the end: n + 1 once the stage is cleared.
int PlayScript(int n, const engine::Json& script, const std::string& tag) {
    namespace fs = std::filesystem;
    // The tag keeps the runs of one stage apart, such as solve3 and plain3.
    const fs::path dir = fs::path(STAGE_WORK_DIR) / (tag + std::to_string(n));
    // This directory is also the game's data directory, so progress saved by an earlier run has to
    // go before the new one starts.
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path input = dir / "input.json";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the game opens it.
    std::ofstream(input) << script.dump();
    // The run goes on for 200 frames after the last event, so a script ending at frame 900 plays
    // 1100 frames. The script must have at least one event, and its last one must be the latest.
    const std::uint64_t frames = script["events"].back()["frame"].get<std::uint64_t>() + 200;
    // The scene name and the paths are quoted because they may hold spaces. The game's output goes
    // to out.txt beside the dump, where it can be read after a failure.
    std::string cmd = std::string("\"") + STEPBACK_BIN + "\" --headless --scene \"InGameScene (v3.0)\"" +
                      (n > 1 ? " --stage " + std::to_string(n) : std::string()) + " --frames " + std::to_string(frames) +
                      " --input \"" + input.string() + "\" --dump \"" + (dir / "dump.json").string() +
                      "\" --data-dir \"" + dir.string() + "\" > \"" + (dir / "out.txt").string() + "\" 2>&1";
    // The call waits for the game to finish. A failed run gives -1, which matches neither n nor n
    // + 1, so it can pass neither as cleared nor as not cleared.
    if (std::system(cmd.c_str()) != 0) return -1;
    std::ifstream dump(dir / "dump.json");
    // With exceptions turned off, a missing or broken dump becomes a discarded value, which the
    // is_object test below turns into -1.
    engine::Json state = engine::Json::parse(dump, nullptr, false);
    if (!state.is_object() || !state["prefs"].contains("RealCurStage")) return -1;
    return state["prefs"]["RealCurStage"].get<int>();
}

engine::Json ReadScript(int n) {
    char name[48];
    std::snprintf(name, sizeof name, "/stages/solutions/stage%02d.json", n);
    std::ifstream f(kAssets + name);
    // Exceptions stay on here, so an unreadable solution ends the test with a parse error instead
    // of coming back as an empty script.
    return engine::Json::parse(f, nullptr, true, /*ignore_comments=*/true);
}

// The same script with every rewind taken out: a walk released after the clock shows (60 frames
// or more after its push) is released 40 frames after the push instead, which ends it as a plain
// walk.
engine::Json WithoutRewinds(const engine::Json& script) {
    engine::Json out = {{"events", engine::Json::array()}};
    const auto& ev = script["events"];
    // The frame of the first move since the last press, valid only while `pushed` is true.
    std::uint64_t push = 0;
    bool pushed = false;
    for (std::size_t i = 0; i < ev.size(); ++i) {
        const std::string type = ev[i]["type"];
        // A new press starts a new walk, so the next move counts as its push.
        if (type == "down") pushed = false;
        // Later moves of the same walk do not shift the push frame.
        if (type == "move" && !pushed) { push = ev[i]["frame"].get<std::uint64_t>(); pushed = true; }
        // Take a push at frame 110. An up at 160 is kept, being only 50 frames later, while an up
        // at 200 is replaced by one at 150.
        if (type == "up" && pushed && ev[i]["frame"].get<std::uint64_t>() >= push + 60) {
            const std::uint64_t cut = push + 40;
            auto& list = out["events"];
            // Moves already copied from the cut onward would come after the new release, so they
            // are taken off the end first.
            while (!list.empty() && list.back()["type"] == "move" && list.back()["frame"].get<std::uint64_t>() >= cut)
                list.erase(list.end() - 1);
            list.push_back({{"frame", cut}, {"type", "up"}});
            // The original release is dropped. Later events keep their own frames, so the rest of
            // the script is not moved forward in time.
            continue;
        }
        out["events"].push_back(ev[i]);
    }
    return out;
}

// Each stage is played twice: as written it must be cleared, and with the rewinds removed it must
// not be. The game runs as a separate process, so this test needs no world of its own.
TEST(StageSolutions, EveryStageIsClearedByItsScriptAndNeedsTheRewind) {
    for (int n = 1; n <= StageValidator::kMinStages; ++n) {
        SCOPED_TRACE("stage " + std::to_string(n));
        engine::Json script = ReadScript(n);
        ASSERT_TRUE(script.contains("events"));
        EXPECT_EQ(PlayScript(n, script, "solve"), n + 1) << "the solution did not clear the stage";
        engine::Json plain = WithoutRewinds(script);
        // If nothing was removed, the second run would just repeat the solution and say nothing
        // about rewinding.
        ASSERT_NE(plain.dump(), script.dump()) << "the solution uses no rewind";
        // The saved number must still be n. A crashed run returns -1 and so fails here too,
        // instead of passing for a stage that was not cleared.
        EXPECT_EQ(PlayScript(n, plain, "plain"), n) << "the stage was cleared without rewinding";
    }
}


// The stage proof can fail: stage 3 with its goal door sunk out of the way and the portal a short
// walk up from the start is cleared by one plain walk, and the solver's check must say so.
TEST(StageProof, AStageThatCanBeWalkedIsCaught) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(STAGE_WORK_DIR) / "bypass";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path assets = dir / "assets";
    // The edits below are made in this copy, so the assets the other tests read stay unchanged.
    fs::copy(kAssets, assets, fs::copy_options::recursive);
    const fs::path stage = assets / "stages" / "stage03.json";
    std::string text;
    {
        // The inner block closes the file before the same path is opened for writing further down.
        std::ifstream in(stage);
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // This has to match the stage file character for character, spaces included. If the door is
    // moved or the file reformatted, the assertion below stops the test before it runs on an
    // unchanged stage.
    const std::string door = R"("name": "GoalDoor", "position": [0, 1, 8])";
    const std::size_t at = text.find(door);
    ASSERT_NE(at, std::string::npos) << "stage 3 no longer has its goal door where this test expects it";
    text.replace(at, door.size(), R"("name": "GoalDoor", "position": [0, -40, 8])");
    const std::string goal = R"("name": "Goal", "position": [0, 0, 15])";
    // Searched after the first replacement, because that one changed the length of the text and
    // would have shifted an earlier position.
    const std::size_t g = text.find(goal);
    ASSERT_NE(g, std::string::npos) << "stage 3 no longer has its portal where this test expects it";
    text.replace(g, goal.size(), R"("name": "Goal", "position": [-3, 0, 4])");
    std::ofstream(stage) << text;

    const fs::path out = dir / "out.txt";
    // The variables in front of the program are POSIX shell syntax and apply to this one command.
    // STEPBACK_ASSETS points the game at the edited copy.
    const std::string cmd = "STEPBACK_ASSETS=\"" + assets.string() + "\" SDL_AUDIODRIVER=dummy \"" + STEPBACK_BIN +
                            "\" --solve 3 --check --presses 1 --threads 2 > \"" + out.string() + "\" 2>&1";
    const int status = std::system(cmd.c_str());
    std::ifstream in(out);
    // The extra parentheses around the first argument keep this from being read as a function
    // declaration.
    const std::string report((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A crash would give a nonzero status as well, so the report must also contain the two
    // messages checked below.
    EXPECT_NE(status, 0) << report;
    EXPECT_NE(report.find("cleared with 0 rewinds"), std::string::npos) << report;
    EXPECT_NE(report.find("FAIL: cleared with fewer rewinds than the shipped plan"), std::string::npos) << report;
}

}  // namespace
