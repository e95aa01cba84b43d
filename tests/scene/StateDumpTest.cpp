// The state dump: its content, its rounding, and byte-identical dumps of identical runs.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "TestComponents.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/scene/PointerScript.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/StateDump.h"

using engine::Json;
using engine::SceneLoader;
using engine::StateDump;
using engine::World;

namespace {

class StateDumpTest : public ::testing::Test {
protected:
    void SetUp() override { scenetest::RegisterTestTypes(); }
};

// One run of the demo scene: load, tick with a fixed step and seed, dump to text.
std::string RunDemo(int frames, std::uint32_t seed) {
    World world;
    // Seeded before the load, so that random numbers drawn while the scene is built would repeat
    // from run to run as well as those drawn by Tick.
    world.random.Seed(seed);
    std::vector<std::string> errors;
    // EXPECT, not ASSERT: a fatal assertion returns without a value and does not compile in a
    // function that returns a string. After a failed load the run therefore goes on and still
    // returns a dump.
    EXPECT_TRUE(SceneLoader::LoadFile(world, scenetest::DataPath("scenes/Demo Scene (v1.0).json"), errors))
        << scenetest::JoinLines(errors);
    for (int i = 0; i < frames; ++i) world.Tick(1.f / 60.f);
    return StateDump::ToText(StateDump::Dump(world));
}

TEST_F(StateDumpTest, IdenticalRunsGiveByteIdenticalDumps) {
    const std::string a = RunDemo(90, 7), b = RunDemo(90, 7);
    EXPECT_EQ(a, b);
    // The dump does see what the run did: another seed moves the spinner elsewhere.
    EXPECT_NE(a, RunDemo(90, 8));

    // And a dump written to a file holds exactly the same text.
    World world;
    // Seed, file, frame count and step have to match RunDemo(90, 7), or the comparison with its
    // text fails. The steps are repeated here because WriteFile needs the world itself.
    world.random.Seed(7);
    std::vector<std::string> errors;
    ASSERT_TRUE(SceneLoader::LoadFile(world, scenetest::DataPath("scenes/Demo Scene (v1.0).json"), errors));
    for (int i = 0; i < 90; ++i) world.Tick(1.f / 60.f);
    // The process id keeps test processes that run at the same time from writing over each other's
    // file.
    const auto path = std::filesystem::temp_directory_path() / ("scene_dump_" + std::to_string(::getpid()) + ".json");
    std::string error;
    ASSERT_TRUE(StateDump::WriteFile(world, path.string(), error)) << error;
    std::ifstream in(path, std::ios::binary);
    std::string written{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::filesystem::remove(path);
    EXPECT_EQ(written, a);

    EXPECT_FALSE(StateDump::WriteFile(world, "/nonexistent-dir/dump.json", error));
    EXPECT_NE(error.find("/nonexistent-dir/dump.json"), std::string::npos) << error;
}

TEST_F(StateDumpTest, PrefsFromTheWallClockAreLeftOut) {
    World world;
    engine::PrefsStore prefs;
    ASSERT_TRUE(prefs.Open(":memory:"));
    prefs.SetInt("CurStage", 3);
    prefs.SetString("TestLaunchStamp", "-8585000000000000000");
    prefs.SetString("TestSeededId", "0123");
    world.prefs = &prefs;
    // LeaveOutPref takes no world, so the names are not tied to this one. Using names that the
    // other tests here do not store keeps their dumps unaffected.
    StateDump::LeaveOutPref("TestLaunchStamp");
    StateDump::LeaveOutPref("TestSeededId");
    StateDump::LeaveOutPref("TestSeededId");
    EXPECT_EQ(StateDump::Dump(world)["prefs"], Json::parse(R"({"CurStage": 3})"));
    EXPECT_TRUE(prefs.HasKey("TestLaunchStamp")) << "only the dump leaves it out";
}

TEST_F(StateDumpTest, ObjectsComponentsAndPrefsAreWrittenByName) {
    World world;
    engine::PrefsStore prefs;
    ASSERT_TRUE(prefs.Open(":memory:"));
    prefs.SetInt("CurStage", 3);
    prefs.SetFloat("Volume", 0.123456f);
    prefs.SetString("PREF_IDCU", "abc");
    world.prefs = &prefs;

    std::vector<std::string> errors;
    // "theOther" names an object that stands later in the text, so it cannot be resolved while the
    // objects are read in order; it needs a step after all of them exist.
    ASSERT_TRUE(SceneLoader::LoadJson(world, scenetest::Parse(R"({ "objects": [
        { "name": "Stage", "position": [0.33333, -0.00001, 1], "rotation": [0, 90, 0], "layer": "Bridge",
          "children": [
            { "name": "Switch", "active": false, "position": [0, 0, 1], "rotation": [0, -0.00001, 0], "scale": [2, 1, 1],
              "tag": "Respawn",
              "components": [ { "type": "TestSwitch", "enabled": false, "m_switchColor": "Red", "m_openTime": 0.1,
                                "m_openDoorObj": ["/Stage", null], "theOther": "/Other", "m_mask": ["Player"] } ] } ] },
        { "name": "Other", "layer": 3, "components": [ { "type": "TestSwitch" }, { "type": "TestLamp" } ] } ] })"),
                                      "dump.json", errors))
        << scenetest::JoinLines(errors);
    world.Tick(0.5f);
    world.Tick(0.25f);

    const Json dump = StateDump::Dump(world);
    EXPECT_EQ(dump["frame"], 2);
    EXPECT_EQ(dump["time"], 0.5833);  // the 0.5 s frame is clamped to a third of a second
    EXPECT_EQ(dump["prefs"], Json::parse(R"({"CurStage": 3, "PREF_IDCU": "abc", "Volume": 0.1235})"));

    ASSERT_EQ(dump["objects"].size(), 3u);
    EXPECT_EQ(dump["objects"][0]["path"], "/Stage");  // depth-first scene order
    EXPECT_EQ(dump["objects"][1]["path"], "/Stage/Switch");
    EXPECT_EQ(dump["objects"][2]["path"], "/Other");

    const Json* stage = StateDump::FindObject(dump, "/Stage");
    ASSERT_NE(stage, nullptr);
    // The keys go into a list so that their order is compared too, not just their presence.
    std::vector<std::string> keys;
    for (auto& [k, v] : stage->items()) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"path", "active", "activeInHierarchy", "position", "rotation", "localPosition",
                                              "localRotation", "localScale", "layer", "tag", "components"}));
    // Compared as text because -0.0 == 0.0 holds for numbers, so a wrong sign on the zero would
    // not show otherwise.
    EXPECT_EQ((*stage)["localPosition"].dump(), "[0.3333,0.0,1.0]");  // -0.00001 rounds to 0, not -0
    EXPECT_EQ((*stage)["rotation"].dump(), "[0.0,90.0,0.0]");
    EXPECT_EQ((*stage)["localRotation"].dump(), "[0.0,90.0,0.0]");
    EXPECT_EQ((*stage)["layer"], "Bridge");
    EXPECT_EQ((*stage)["components"], Json::array());

    const Json* sw = StateDump::FindObject(dump, "/Stage/Switch");
    ASSERT_NE(sw, nullptr);
    EXPECT_EQ((*sw)["active"], false);
    EXPECT_EQ((*sw)["activeInHierarchy"], false);
    EXPECT_EQ((*sw)["tag"], "Respawn");
    // The layer is not taken from the parent, which is on "Bridge".
    EXPECT_EQ((*sw)["layer"], "Default");
    // World pose: the parent turned 90 degrees about Y carries local +Z to +X and turns the child too.
    EXPECT_EQ((*sw)["position"].dump(), "[1.3333,0.0,1.0]");
    EXPECT_EQ((*sw)["rotation"].dump(), "[0.0,90.0,0.0]");
    EXPECT_EQ((*sw)["localPosition"].dump(), "[0.0,0.0,1.0]");
    EXPECT_EQ((*sw)["localRotation"].dump(), "[0.0,0.0,0.0]");  // 359.99999 is written as 0
    EXPECT_EQ((*sw)["localScale"].dump(), "[2.0,1.0,1.0]");

    const Json* comp = StateDump::FindComponent(*sw, "TestSwitch");
    ASSERT_NE(comp, nullptr);
    // The fields stand in the order of TestSwitch::Reflect, and those absent from the scene text
    // show their defaults from the class. Members that Reflect does not list, such as awoke, do
    // not appear. A field added to Reflect has to be added here at the same place.
    EXPECT_EQ(comp->dump(),
              R"({"$type":"TestSwitch","enabled":false,"m_switchColor":"Red","m_openTime":0.1,"m_count":0,)"
              R"("m_isNormal":true,"m_label":"","m_offset":[0.0,0.0,0.0],"m_glow":[1.0,1.0,1.0,1.0],)"
              R"("m_openDoorObj":["/Stage",null],"m_tfTarget":null,"theOther":"/Other","m_mask":["Player"],"m_asset":null})");

    const Json* other = StateDump::FindObject(dump, "/Other");
    ASSERT_NE(other, nullptr);
    EXPECT_EQ((*other)["layer"], 3);  // an unnamed layer by number
    EXPECT_EQ(StateDump::FindComponent(*other, "TestSpinner"), nullptr);
    // A field called "type" keeps its own value and cannot relabel its component.
    const Json* lamp = StateDump::FindComponent(*other, "TestLamp");
    ASSERT_NE(lamp, nullptr);
    EXPECT_EQ(lamp->dump(), R"({"$type":"TestLamp","enabled":true,"type":"Spot"})");
    EXPECT_EQ(StateDump::FindComponent(*other, "Spot"), nullptr);
    EXPECT_EQ(StateDump::FindObject(dump, "/Nope"), nullptr);
}

TEST_F(StateDumpTest, RoundingOfOddNumbers) {
    EXPECT_EQ(StateDump::Rounded(Json(-0.00004)).dump(), "0.0");
    EXPECT_EQ(StateDump::Rounded(Json(2.71828)).dump(), "2.7183");
    // JSON has no number for NaN or infinity, so they become strings and stay distinguishable in
    // the dump.
    EXPECT_EQ(StateDump::Rounded(Json(std::nan(""))), "NaN");
    EXPECT_EQ(StateDump::Rounded(Json(-HUGE_VAL)), "-Infinity");
    // A double this large has no fractional digits to round, so it must come back with the same
    // text.
    EXPECT_EQ(StateDump::Rounded(Json(1e300)).dump(), Json(1e300).dump());
    // Rounding goes down through arrays and objects. The integer 1 stays "1" and does not turn
    // into "1.0".
    EXPECT_EQ(StateDump::Rounded(Json::parse(R"({"a": [1, 0.55555, {"b": -0.0}]})")).dump(), R"({"a":[1,0.5556,{"b":0.0}]})");
}

TEST_F(StateDumpTest, NamesThatAreNotUtf8DoNotStopTheDump) {
    World world;
    world.scene().CreateObject(std::string("bad\xff name"));
    std::string text = StateDump::ToText(StateDump::Dump(world));
    // The byte 0xFF cannot occur in UTF-8; it is replaced by U+FFFD, which is the three bytes EF
    // BF BD, and the rest of the name stays.
    EXPECT_NE(text.find("bad\xEF\xBF\xBD name"), std::string::npos) << text;
}

}  // namespace
