/*
 * Covers the path from JSON text to a usable controller, first through FromJson directly and then
 * through the library that loads files by name. Names in the JSON become indices, and a document
 * that breaks a rule gives no controller but a message saying where the problem is. The folder
 * tests point the shared library at a temporary directory and put its old directory back
 * afterwards. They also check that results, failures included, are remembered.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "engine/anim/AnimatorController.h"
#include "engine/anim/AnimatorControllerLibrary.h"
#include "engine/platform/Log.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// The text goes through Json::parse first, so error receives what FromJson finds wrong with the
// structure, not with the syntax. On failure the returned pointer is null.
std::unique_ptr<AnimatorController> Parse(const std::string& text, std::string& error) {
    return AnimatorController::FromJson(Json::parse(text), "Test", "test.json", error);
}

}  // namespace

TEST(AnimatorControllerJson, ReadsParametersStatesAndTransitions) {
    std::string error;
    auto c = Parse(R"({
        "parameters": [{"name": "Speed", "type": "float", "default": 0.25}],
        "defaultState": "Walk",
        "states": [{"name": "Idle", "clip": "CharacterIdle"},
                   {"name": "Walk", "clip": "CharacterWalk", "speed": 1.5, "loop": false},
                   {"name": "Hidden"}],
        "transitions": [{"from": "*", "to": "Hidden", "trigger": "Hide"},
                        {"from": "Walk", "to": "Idle", "exitTime": 0.5,
                         "conditions": [{"param": "Speed", "op": "<", "value": 0.1}]}]
    })", error);
    // Stops the test here on failure, as the lines below dereference c.
    ASSERT_TRUE(c) << error;
    // States are referred to by their position in the list: Walk is second, so 1.
    EXPECT_EQ(c->defaultState(), 1);
    ASSERT_EQ(c->states().size(), 3u);
    EXPECT_EQ(c->states()[1].speed, 1.5f);
    EXPECT_FALSE(c->states()[1].loop) << "the state's loop overrides the clip's";
    EXPECT_TRUE(c->states()[0].loop) << "the clip's loop flag by default";
    EXPECT_EQ(c->states()[2].clip, nullptr);
    ASSERT_EQ(c->parameters().size(), 2u);
    EXPECT_EQ(c->parameters()[0].defaultValue, 0.25f);
    EXPECT_EQ(c->parameters()[1].name, "Hide") << "a transition's trigger declares itself";
    ASSERT_EQ(c->transitions().size(), 2u);
    // The "*" in the JSON is stored as -1, meaning a transition from any state.
    EXPECT_EQ(c->transitions()[0].from, -1);
    EXPECT_EQ(*c->transitions()[1].exitTime, 0.5f);
    EXPECT_EQ(c->transitions()[1].conditions[0].mode, AnimatorConditionMode::Less);
}

TEST(AnimatorControllerJson, ErrorsNameTheFileTheItemAndTheProblem) {
    struct Case {
        const char* text;
        // Fragments the message must contain, so its wording can change around them. They cover
        // the file, the item by index or name, and the problem itself.
        std::vector<const char*> expected;
    };
    // Each document breaks a rule in one place, so the message can be tied to that rule. Items are
    // counted from 0, and where a faulty item has a name the message may give both, as in state 0
    // ("A").
    const Case cases[] = {
        {R"({"states": [{"name": "Idle"}], "transitions": [{"from": "Idle", "to": "Wlak", "trigger": "W"}]})",
         {"test.json", "transition 0", "to state \"Wlak\" is unknown"}},
        {R"({"states": [{"name": "Idle"}], "transitions": [{"from": "Run", "to": "Idle", "trigger": "W"}]})",
         {"transition 0", "from state \"Run\" is unknown"}},
        {R"({"states": [{"name": "Idle"}, {"name": "Walk", "clip": "CharWalk"}]})",
         {"test.json", "state \"Walk\"", "unknown clip \"CharWalk\""}},
        {R"({"states": [{"name": "Idle"}], "defaultState": "Start"})", {"default state \"Start\" is unknown"}},
        {R"({"states": []})", {"no \"states\""}},
        {R"({"states": [{"name": "A"}, {"name": "A"}]})", {"\"A\" is declared twice"}},
        {R"({"states": [{"clip": "CharacterIdle"}]})", {"state 0", "missing \"name\""}},
        {R"({"states": [{"name": "A", "speed": "fast"}]})", {"state 0 (\"A\")", "\"speed\" must be a number"}},
        {R"({"parameters": [{"name": "P", "type": "vector"}], "states": [{"name": "A"}]})",
         {"parameter 0 (\"P\")", "type \"vector\""}},
        {R"({"states": [{"name": "A"}, {"name": "B"}], "transitions": [{"from": "A", "to": "B"}]})",
         {"transition 0", "needs a trigger, a condition or an exit time"}},
        {R"({"states": [{"name": "A"}], "transitions": [{"from": "*", "to": "A",
             "conditions": [{"param": "Speed", "op": ">"}]}]})",
         {"transition 0", "condition 0", "parameter \"Speed\" is unknown"}},
        {R"({"parameters": [{"name": "On", "type": "trigger"}], "states": [{"name": "A"}],
             "transitions": [{"from": "*", "to": "A", "conditions": [{"param": "On", "op": ">"}]}]})",
         {"op \">\" does not apply to parameter \"On\""}},
        {R"({"parameters": [{"name": "On", "type": "bool"}], "states": [{"name": "A"}],
             "transitions": [{"from": "*", "to": "A", "trigger": "On"}]})",
         {"parameter \"On\" is not a trigger"}},
        {R"([1, 2])", {"expected an object"}},
    };
    for (const Case& c : cases) {
        // Declared inside the loop, so a message from one case cannot satisfy the next.
        std::string error;
        EXPECT_FALSE(Parse(c.text, error)) << c.text;
        for (const char* fragment : c.expected)
            EXPECT_NE(error.find(fragment), std::string::npos) << "\"" << fragment << "\" not in: " << error;
    }
}

// The library is a single shared object, so the fixture saves its directory, swaps in a temporary
// one and restores the old one in TearDown.
class ControllerFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        dir = fs::temp_directory_path() / ("stepback_anim_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        previous = AnimatorControllerLibrary::Get().directory();
        AnimatorControllerLibrary::Get().SetDirectory(dir.string());
        // Lookups are cached by name, so entries found under the previous directory must go before
        // a test asks for the same name.
        AnimatorControllerLibrary::Get().Clear();
    }
    void TearDown() override {
        AnimatorControllerLibrary::Get().SetDirectory(previous);
        // Drops what was loaded from the temporary folder, so that later tests do not get a "Door"
        // that came from here.
        AnimatorControllerLibrary::Get().Clear();
        fs::remove_all(dir);
    }
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before a Find reads it.
    void Write(const std::string& file, const std::string& text) { std::ofstream(dir / file) << text; }
    fs::path dir;
    std::string previous;
};

TEST_F(ControllerFolderTest, LoadsByNameOnceAndReportsBrokenFilesWithTheLine) {
    Write("Door.json", R"({"states": [{"name": "Shut"}, {"name": "Open"}],
                           "transitions": [{"from": "Shut", "to": "Open", "trigger": "Open"}]})");
    // The doubled comma stands on the third line of the text, which is the line the message must
    // name.
    Write("Broken.json", "{\n  \"states\": [\n    {\"name\": \"A\"},,\n  ]\n}\n");
    AnimatorControllerLibrary& lib = AnimatorControllerLibrary::Get();
    const AnimatorController* door = lib.Find("Door");
    ASSERT_NE(door, nullptr);
    EXPECT_EQ(door->name(), "Door");
    // The same pointer comes back, so the second lookup did not build another controller.
    EXPECT_EQ(lib.Find("Door"), door);

    // Capturing starts after Door has loaded. The three failing lookups below must give two lines,
    // because the second one for Broken is answered from memory.
    log::Capture capture;
    EXPECT_EQ(lib.Find("Broken"), nullptr);
    EXPECT_EQ(lib.Find("Broken"), nullptr);
    EXPECT_EQ(lib.Find("Missing"), nullptr);
    ASSERT_EQ(capture.Lines().size(), 2u) << "each failure is logged once";
    EXPECT_NE(capture.Lines()[0].text.find("Broken.json"), std::string::npos);
    EXPECT_NE(capture.Lines()[0].text.find("line 3"), std::string::npos) << capture.Lines()[0].text;
    EXPECT_NE(capture.Lines()[1].text.find("Missing.json"), std::string::npos);
}
