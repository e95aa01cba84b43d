// The demo scene's cannon and enemy stages played headless by the real executable: the cannon
// carries the character over the gap, the hunter waits for the first press and then catches a
// character standing still, the golem notices a character walking up to it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Runs the demo scene on `slot` for `frames` and returns its dump.
json RunDemo(const std::string& name, int slot, int frames, const std::string& script) {
    // Emptied first, so a dump left by an earlier run can't be read as the result of this one.
    fs::path work = fs::path(TEST_WORK_DIR) / name;
    fs::remove_all(work);
    fs::create_directories(work);
    std::string cmd = std::string("\"") + STEPBACK_BIN + "\" --headless --scene CannonDemo --stage " +
                      std::to_string(slot) + " --frames " + std::to_string(frames) + " --data-dir \"" +
                      (work / "data").string() + "\" --dump \"" + (work / "dump.json").string() + "\"";
    // With no script there is no pointer input, which is how a test gets an idle character.
    if (!script.empty()) cmd += " --input \"" + (fs::path(TEST_DATA_DIR) / script).string() + "\"";
    cmd += " > \"" + (work / "log.txt").string() + "\" 2>&1";
    // EXPECT and not ASSERT, because ASSERT returns without a value and can't be used in a
    // function that returns one.
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::ifstream in(work / "dump.json");
    std::stringstream ss;
    ss << in.rdbuf();
    // A missing or empty dump becomes a null value, which the callers test for before they look
    // anything up.
    return ss.str().empty() ? json() : json::parse(ss.str());
}

// The result refers into `dump`, so the dump must outlive it; the tests keep it in a named
// variable for that reason.
const json& Comp(const json& dump, const std::string& path, const std::string& type) {
    // Static, so the reference stays valid after the return. Looking up a key in a constant null
    // value throws, so a missing component fails the test.
    static const json none;
    for (const json& o : dump["objects"])
        if (o["path"] == path)
            for (const json& c : o["components"])
                if (c["$type"] == type) return c;
    return none;
}

const json& Obj(const json& dump, const std::string& path) {
    static const json none;
    for (const json& o : dump["objects"])
        if (o["path"] == path) return o;
    return none;
}

double Dist(const json& a, const json& b) {
    double s = 0;
    // Squares the difference on three axes: (3, 0, 4) against the origin gives 9 + 0 + 16 = 25, a
    // distance of 5.
    for (int i = 0; i < 3; ++i) s += (a[i].get<double>() - b[i].get<double>()) * (a[i].get<double>() - b[i].get<double>());
    return std::sqrt(s);
}

}  // namespace

TEST(EnemyDemo, TheCannonFiresTheCharacterOverTheGapToTheFarFloor) {
    // 360 frames at the default 1/60 s are six seconds, time for the walk, the shot and the
    // landing.
    const json dump = RunDemo("cannon", 3, 360, "cannon_walk.json");
    ASSERT_FALSE(dump.is_null());
    const json& player = Comp(dump, "/Player", "PlayerManager");
    EXPECT_EQ(player["m_isDeath"], false);
    EXPECT_EQ(player["m_isOnCanon"], false) << "landed";
    EXPECT_EQ(player["m_canTouch"], true);
    const json& pos = Obj(dump, "/Player")["position"];
    EXPECT_NEAR(pos[1].get<double>(), 0.0, 0.1) << "standing on the far floor";
    EXPECT_LT(Dist(pos, Obj(dump, "/Stages/CannonDemo/FarFloor")["position"]), 8.0);
    EXPECT_EQ(Comp(dump, "/Stages/CannonDemo/Cannon", "CanonPlatform")["m_corCanon"], false) << "re-armed";
}

TEST(EnemyDemo, TheHunterWaitsForTheFirstPressThenCatchesACharacterStandingStill) {
    // Nobody touches the screen: the hunter never sets out.
    const json untouched = RunDemo("hunter_idle", 4, 420, "");
    ASSERT_FALSE(untouched.is_null());
    EXPECT_EQ(Comp(untouched, "/InGameManager", "InGameManager")["m_curGameState"], "Start");
    EXPECT_EQ(Comp(untouched, "/Player", "PlayerManager")["m_isDeath"], false);
    // A tap, then a finger held on the stick without moving it: the hunter comes for the character.
    const json caught = RunDemo("hunter", 4, 360, "hunter_hold.json");
    ASSERT_FALSE(caught.is_null());
    EXPECT_EQ(Comp(caught, "/InGameManager", "InGameManager")["m_curGameState"], "End");
    EXPECT_EQ(Comp(caught, "/Player", "PlayerManager")["m_isDeath"], true);
}

TEST(EnemyDemo, TheGolemNoticesACharacterWalkingUp) {
    const json walked = RunDemo("golem", 4, 200, "golem_walk.json");
    ASSERT_FALSE(walked.is_null());
    const json& golem = Comp(walked, "/Stages/EnemyDemo/Golem", "GolemManager");
    EXPECT_EQ(golem["m_monsterType"], "Follow");
    EXPECT_EQ(golem["m_isFollowing"], true);
    EXPECT_EQ(golem["m_corFollowing"], true);
    EXPECT_GT(Obj(walked, "/Stages/EnemyDemo/Golem/Mark")["localPosition"][1].get<double>(), 5.0) << "its mark is up";
}
