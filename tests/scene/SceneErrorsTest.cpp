// Bad scene and prefab files: every rejection names file, object and field; nothing of a
// rejected file stays in the scene and nothing crashes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>

#include "TestComponents.h"
#include "engine/scene/JsonFile.h"
#include "engine/scene/SceneLoader.h"

using engine::Json;
using engine::SceneLoader;
using engine::World;
using scenetest::TestSwitch;

namespace {

// The search resumes behind the inserted text, so a replacement that itself contains the searched
// text is not expanded again. The searched text must not be empty, as an empty string is found at
// every position and the loop would not end.
std::string ReplaceAll(std::string s, const std::string& from, const std::string& to) {
    for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
    return s;
}

// Expected lines; one ending in "..." only has to start with what comes before.
void ExpectLines(const std::vector<std::string>& actual, const std::vector<std::string>& expected) {
    // The sizes must match before the loop indexes both lists. A failed ASSERT returns from this
    // helper only, so the calling test carries on with its next check.
    ASSERT_EQ(actual.size(), expected.size()) << scenetest::JoinLines(actual);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const std::string& e = expected[i];
        // The size test leaves a bare "..." to be compared literally. For "layer: expected a layer
        // name (..." the last three characters are dropped and the rest must match the start of
        // the actual line. An actual line that is too short simply compares unequal, because
        // substr clamps its length.
        if (e.size() > 3 && e.compare(e.size() - 3, 3, "...") == 0)
            EXPECT_EQ(actual[i].substr(0, e.size() - 3), e.substr(0, e.size() - 3)) << actual[i];
        else
            EXPECT_EQ(actual[i], e);
    }
}

// Each test gets its own World, but a test that loops over many files reuses that one World for
// all of them. This is why the loops check that the scene is empty after each rejection.
class SceneErrorsTest : public ::testing::Test {
protected:
    // The component types must be registered before a load, or a correct "TestSwitch" in a file
    // would be reported as an unknown component type.
    void SetUp() override { scenetest::RegisterTestTypes(); }
    World world;
};

// One rejected file. The content comes from json; file is the name given to the loader, which
// prefixes the messages and locates any prefab or base scene the content refers to. The expected
// lines are in the order of reporting and follow the "..." rule of ExpectLines.
struct BadCase {
    const char* what;
    const char* file;  // $DATA is the test data folder
    const char* json;
    std::vector<const char*> expected;
};

// For cases that refer to no other file, so the name only has to appear in the messages.
const char* kStage = "stages/stage03.json";
// For cases that name a prefab or a base scene: "prefabs/Nope.json" is then looked up as
// $DATA/prefabs/Nope.json.
const char* kInData = "$DATA/stage.json";

// Some cases sit just past a limit. 1e39 is a valid double but beyond the largest float, about
// 3.4e38. 10000000000 is a whole number but too big for a 32-bit int, while 1e10 has the same
// value and is refused as not whole because of how it is written. In the removal cases
// "/Holder/Gone" is the acceptable entry among bad ones, so no line is expected for it.
const std::vector<BadCase>& BadCases() {
    static const std::vector<BadCase> cases = {
        {"top level is a list", kStage, R"([1, 2])",
         {"stages/stage03.json: expected a scene: an object {\"objects\": [...]}, found a list"}},
        {"objects is an object", kStage, R"({"objects": {"name": "A"}})",
         {"stages/stage03.json: \"objects\": expected a list of objects, found an object"}},
        {"unknown top-level key", kStage, R"({"object": []})",
         {"stages/stage03.json: unknown key \"object\" (expected \"scene\" \"assets\" \"objects\" \"base\" \"remove\" \"add\" \"overrides\")"}},
        {"unknown component type", kStage,
         R"({"objects": [{"name": "Stage03", "children": [{"name": "Switch1", "components": [{"type": "ObstacleManagr"}]}]}]})",
         {"stages/stage03.json: /Stage03/Switch1: components[0]: unknown component type \"ObstacleManagr\""}},
        {"unknown field", kStage,
         R"({"objects": [{"name": "Stage03", "children": [{"name": "Switch1", "components": [{"type": "TestSwitch", "m_opentime": 1}]}]}]})",
         {"stages/stage03.json: /Stage03/Switch1: TestSwitch.m_opentime: unknown field (TestSwitch has m_switchColor m_openTime ..."}},
        {"value of the wrong type", kStage,
         R"({"objects": [{"name": "S", "components": [{"type": "TestSwitch", "m_openTime": "slow"}]}]})",
         {"stages/stage03.json: /S: TestSwitch.m_openTime: expected a number"}},
        {"unknown enum name", kStage,
         R"({"objects": [{"name": "Stage03", "children": [{"name": "Switch1", "components": [{"type": "TestSwitch", "m_switchColor": "Green"}]}]}]})",
         {"stages/stage03.json: /Stage03/Switch1: TestSwitch.m_switchColor: expected one of \"Blue\" \"Red\" \"Yellow\" \"None\""}},
        {"enum written as a number", kStage,
         R"({"objects": [{"name": "S", "components": [{"type": "TestSwitch", "m_switchColor": 1}]}]})",
         {"stages/stage03.json: /S: TestSwitch.m_switchColor: expected one of \"Blue\" \"Red\" \"Yellow\" \"None\""}},
        {"bad list element", kStage,
         R"({"objects": [{"name": "S", "components": [{"type": "TestSwitch", "m_openDoorObj": ["/S", 5]}]}]})",
         {"stages/stage03.json: /S: TestSwitch.m_openDoorObj: element 1: expected an object path or null"}},
        {"dangling reference", kStage,
         R"({"objects": [{"name": "Stage03", "components": [{"type": "TestSwitch", "m_tfTarget": "/Stage03/Door"}]}]})",
         {"stages/stage03.json: /Stage03: TestSwitch.m_tfTarget: no object at path \"/Stage03/Door\""}},
        {"reference to an object without the component", kStage,
         R"({"objects": [{"name": "Stage03", "components": [{"type": "TestSwitch", "theOther": "Plain"}]}, {"name": "Plain"}]})",
         {"stages/stage03.json: /Stage03: TestSwitch.theOther: object \"Plain\" has no TestSwitch"}},
        {"path through duplicate siblings", kStage,
         R"({"objects": [{"name": "Stage03", "children": [{"name": "Door"}, {"name": "Door"},
              {"name": "Switch1", "components": [{"type": "TestSwitch", "m_tfTarget": "/Stage03/Door"}]}]}]})",
         {"stages/stage03.json: /Stage03/Switch1: TestSwitch.m_tfTarget: path \"/Stage03/Door\" is ambiguous: 2 objects named \"Door\" under \"/Stage03\""}},
        {"unknown layer name", kStage, R"({"objects": [{"name": "Stage03", "layer": "Players"}]})",
         {"stages/stage03.json: /Stage03: layer: expected a layer name (\"Default\" \"TransparentFX\" \"Ignore Raycast\" ..."}},
        {"layer number out of range", kStage, R"({"objects": [{"name": "Stage03", "layer": 32}]})",
         {"stages/stage03.json: /Stage03: layer: expected a layer name (..."}},
        {"object without a name", kStage, R"({"objects": [{"components": []}]})",
         {"stages/stage03.json: /?: missing \"name\""}},
        {"name with a slash", kStage, R"({"objects": [{"name": "A/B"}]})",
         {"stages/stage03.json: /A/B: name: a name must be non-empty and may not contain \"/\""}},
        {"object that is not an object", kStage, R"({"objects": [{"name": "A", "children": [3]}]})",
         {"stages/stage03.json: /A/?: expected an object, found a number"}},
        {"component written as a text", kStage, R"({"objects": [{"name": "S", "components": ["TestSwitch"]}]})",
         {"stages/stage03.json: /S: components[0]: expected an object {\"type\": ...}, found a text"}},
        {"components not a list", kStage, R"({"objects": [{"name": "S", "components": {"type": "TestSwitch"}}]})",
         {"stages/stage03.json: /S: components: expected a list, found an object"}},
        {"enabled not a bool", kStage,
         R"({"objects": [{"name": "S", "components": [{"type": "TestSwitch", "enabled": "no"}]}]})",
         {"stages/stage03.json: /S: TestSwitch.enabled: expected true or false"}},
        {"misspelt object key and bad position", kStage, R"({"objects": [{"name": "S", "postion": [0, 0, 0], "position": [0, 0]}]})",
         {"stages/stage03.json: /S: unknown key \"postion\" (expected \"name\" \"active\" ...",
          "stages/stage03.json: /S: position: expected [x, y, z]"}},
        {"several errors in one file", kStage,
         R"({"objects": [{"name": "A", "active": 1}, {"name": "B", "components": [{"type": "Nope"}, {"type": "TestSwitch", "m_count": 1.5}]}]})",
         {"stages/stage03.json: /A: active: expected true or false",
          "stages/stage03.json: /B: components[0]: unknown component type \"Nope\"",
          "stages/stage03.json: /B: TestSwitch.m_count: expected a whole number"}},
        {"float beyond the float range", kStage,
         R"({"objects": [{"name": "S", "components": [{"type": "TestSwitch", "m_openTime": 1e39}]}]})",
         {"stages/stage03.json: /S: TestSwitch.m_openTime: 1e+39 is out of range (a number must lie within +-3.4e38)"}},
        {"position beyond the float range", kStage, R"({"objects": [{"name": "S", "position": [0, 1e308, 0]}]})",
         {"stages/stage03.json: /S: position: element 1: 1e+308 is out of range (a number must lie within +-3.4e38)"}},
        {"whole number too big for its field", kStage,
         R"({"objects": [{"name": "S", "components": [{"type": "TestSwitch", "m_count": 10000000000}]}]})",
         {"stages/stage03.json: /S: TestSwitch.m_count: 10000000000 is out of range (-2147483648 to 2147483647)"}},
        {"whole number too small for its field", kStage,
         R"({"objects": [{"name": "S", "components": [{"type": "TestSwitch", "m_count": -10000000000}]}]})",
         {"stages/stage03.json: /S: TestSwitch.m_count: -10000000000 is out of range (-2147483648 to 2147483647)"}},
        {"whole number written with an exponent", kStage,
         R"({"objects": [{"name": "S", "components": [{"type": "TestSwitch", "m_count": 1e10}]}]})",
         {"stages/stage03.json: /S: TestSwitch.m_count: expected a whole number"}},
        {"missing prefab file", kInData,
         R"({"objects": [{"name": "Stage03", "children": [{"prefab": "prefabs/Nope.json", "name": "Door"}]}]})",
         {"$DATA/stage.json: /Stage03/Door: prefab \"prefabs/Nope.json\": $DATA/prefabs/Nope.json: cannot open (no such file)"}},
        {"prefab that is not JSON", kInData, R"({"objects": [{"prefab": "prefabs/Truncated.json"}]})",
         {"$DATA/stage.json: /Truncated: prefab \"prefabs/Truncated.json\": $DATA/prefabs/Truncated.json: line 2, column 1: ..."}},
        {"prefab outside the assets folder", kInData,
         R"({"objects": [{"prefab": "../../../../../../../../../../etc/passwd"}]})",
         {"$DATA/stage.json: /passwd: prefab \"../../../../../../../../../../etc/passwd\": resolves outside the assets folder /..."}},
        {"prefab that is not one object", kInData, R"({"objects": [{"prefab": "prefabs/NotAnObject.json"}]})",
         {"$DATA/prefabs/NotAnObject.json: expected one object (the prefab's root), found a list"}},
        {"prefab path not a text", kInData, R"({"objects": [{"prefab": 5}]})",
         {"$DATA/stage.json: /?: prefab: expected a prefab file path, found a number"}},
        {"instance listing components", kInData,
         R"({"objects": [{"prefab": "prefabs/Knob.json", "components": []}]})",
         {"$DATA/stage.json: /Knob: unknown key \"components\" (expected \"prefab\" ..."}},
        {"override of an object not in the prefab", kInData,
         R"({"objects": [{"prefab": "prefabs/Door.json", "overrides": {"Frame/Handle": {"active": false}}}]})",
         {"$DATA/stage.json: /Door: overrides \"Frame/Handle\": no object at that path in this instance"}},
        {"override path from the scene root", kInData,
         R"({"objects": [{"prefab": "prefabs/Door.json", "overrides": {"/Door": {"active": false}}}]})",
         {"$DATA/stage.json: /Door: overrides \"/Door\": expected a path relative to the instance (\".\" for the instance itself)"}},
        {"override of a component the object lacks", kInData,
         R"({"objects": [{"prefab": "prefabs/Door.json", "overrides": {"Frame": {"components": {"TestSwitch": {"m_count": 1}}}}}]})",
         {"$DATA/stage.json: /Door/Frame: TestSwitch: the object has no TestSwitch"}},
        {"override of an unknown field", kInData,
         R"({"objects": [{"prefab": "prefabs/Door.json", "overrides": {"Frame/Panel": {"components": {"TestSwitch": {"m_nope": 1}}}}}]})",
         {"$DATA/stage.json: /Door/Frame/Panel: TestSwitch.m_nope: unknown field (..."}},
        {"override naming one of several components without an index", kInData,
         R"({"objects": [{"prefab": "prefabs/TwoSwitches.json", "overrides": {".": {"components": {"TestSwitch": {"m_count": 5}}}}}]})",
         {"$DATA/stage.json: /Pair: TestSwitch: the object has 2 components of this type; write \"TestSwitch[0]\" .. \"TestSwitch[1]\""}},
        {"dangling reference in an override", kInData,
         R"({"objects": [{"prefab": "prefabs/Door.json", "name": "D", "overrides": {"Frame/Panel": {"components": {"TestSwitch": {"m_tfTarget": "Frame/Gone"}}}}}]})",
         {"$DATA/stage.json: /D/Frame/Panel: TestSwitch.m_tfTarget: no object at path \"Frame/Gone\""}},
        // Scenes made from another.
        {"base-scene keys without a base", kInData, R"({"remove": ["/A"], "add": {}})",
         {"$DATA/stage.json: \"remove\": only a scene made from another (\"base\") takes it",
          "$DATA/stage.json: \"add\": only a scene made from another (\"base\") takes it"}},
        {"missing base", kInData, R"({"base": "scenes/Absent.json"})",
         {"$DATA/stage.json: base \"scenes/Absent.json\": $DATA/scenes/Absent.json: cannot open (no such file)"}},
        {"base that is not a path", kInData, R"({"base": 3})",
         {"$DATA/stage.json: \"base\": expected the path of the scene this one is made from"}},
        {"base with keys only a made scene takes", kInData, R"({"base": "scenes/Bad Base.json"})",
         {"$DATA/scenes/Bad Base.json: \"overrides\": only a scene made from another (\"base\") takes it"}},
        {"base outside the assets folder", kInData, R"({"base": "../../x.json"})",
         {"$DATA/stage.json: base \"../../x.json\": resolves outside the assets folder ..."}},
        {"base made from a base", kInData, R"({"base": "scenes/Made From Base.json"})",
         {"$DATA/stage.json: base \"scenes/Made From Base.json\": $DATA/scenes/Made From Base.json is made from a base scene itself"}},
        {"malformed removals", kInData,
         R"({"base": "scenes/Base Scene.json", "remove": ["/Holder/Gone", "Holder/DoorA", "/Holder/*/Frame", "/Holder/", 3]})",
         {"$DATA/stage.json: \"remove\": expected \"/Path/To/Object\" or \"/Path/*\", found \"Holder/DoorA\"",
          "$DATA/stage.json: \"remove\": expected \"/Path/To/Object\" or \"/Path/*\", found \"/Holder/*/Frame\"",
          "$DATA/stage.json: \"remove\": expected \"/Path/To/Object\" or \"/Path/*\", found \"/Holder/\"",
          "$DATA/stage.json: \"remove\": expected \"/Path/To/Object\" or \"/Path/*\", found 3"}},
        {"removal, addition and override of objects the base lacks", kInData,
         R"({"base": "scenes/Base Scene.json", "remove": ["/Holder/Gone", "/Holder/Nope"],
             "add": {"/Nope": [{"name": "X"}]}, "overrides": {"/Holder/DoorA/Nope": {"active": false}}})",
         {"$DATA/stage.json: \"remove\": \"/Holder/Nope\": no such object in the base scene $DATA/scenes/Base Scene.json",
          "$DATA/stage.json: add \"/Nope\": no object at that path",
          "$DATA/stage.json: overrides \"/Holder/DoorA/Nope\": no object at that path"}},
        {"relative paths where the scene root is meant", kInData,
         R"({"base": "scenes/Base Scene.json", "remove": ["/Holder/Gone"], "add": {"Holder": []}, "overrides": {"Manager": {}}})",
         {"$DATA/stage.json: \"add\": \"Holder\": expected a path from the scene root (\"/Canvas\")",
          "$DATA/stage.json: \"overrides\": \"Manager\": expected a path from the scene root"}},
    };
    // The table is built on the first call and lives until the program ends, so the returned
    // reference stays valid.
    return cases;
}

// Loads every case into the same World, one after the other. A case that left objects behind would
// also disturb the cases after it, so the empty scene is both a result to check and the starting
// point of the next load.
TEST_F(SceneErrorsTest, EachBadFileIsRejectedWithFileObjectAndField) {
    const std::string data = SCENE_TEST_DATA;
    for (const BadCase& c : BadCases()) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> errors;
        // The counter is static and shared by all TestSwitch objects, including those of other
        // tests in this process, so it is set back before each load.
        TestSwitch::awakeCount = 0;
        // The file name and the expected lines both carry $DATA and are expanded with the same
        // folder, so the comparison holds wherever the test data lies.
        EXPECT_FALSE(SceneLoader::LoadJson(world, scenetest::Parse(c.json), ReplaceAll(c.file, "$DATA", data), errors));
        std::vector<std::string> expected;
        for (const char* e : c.expected) expected.push_back(ReplaceAll(e, "$DATA", data));
        ExpectLines(errors, expected);
        EXPECT_EQ(world.scene().objectCount(), 0u);
        // No component may have woken. A loader that built the objects, found the fault and then
        // removed them again would pass the object count but fail here.
        EXPECT_EQ(TestSwitch::awakeCount, 0);
    }
}

// Guards against a loader that is too strict: the rejections in the table would also pass if these
// neighbouring forms were refused. Two siblings named "Door" are fine as long as no path has to
// choose between them.
TEST_F(SceneErrorsTest, WhatTheTableRejectsLoadsOnceCorrected) {
    // The near misses of the table that must load: unused duplicate names, an index into
    // several components of one type, enum and layer spelt right.
    std::vector<std::string> errors;
    ASSERT_TRUE(SceneLoader::LoadJson(world, scenetest::Parse(R"({"objects": [
        {"name": "Stage03", "layer": "PrisonForGolem", "children": [{"name": "Door"}, {"name": "Door"},
            {"name": "Switch1", "components": [{"type": "TestSwitch", "m_switchColor": "Blue", "m_tfTarget": "/Stage03/Switch1"}]}]},
        {"prefab": "prefabs/TwoSwitches.json", "overrides": {".": {"components": {"TestSwitch[1]": {"m_count": 5}}}}}]})"),
                                      scenetest::DataPath("stage.json"), errors))
        << scenetest::JoinLines(errors);
    std::vector<TestSwitch*> pair;
    // The instance gives no name of its own, so it carries the one stored in the prefab, "Pair",
    // and not the file name "TwoSwitches".
    world.scene().Find("/Pair")->GetComponents(pair);
    ASSERT_EQ(pair.size(), 2u);
    // The index counts from 0, so "TestSwitch[1]" changes the second component to 5 and the first
    // keeps the prefab's value of 1.
    EXPECT_EQ(pair[0]->m_count, 1);
    EXPECT_EQ(pair[1]->m_count, 5);
    // A layer written by name is stored as its number.
    EXPECT_EQ(world.scene().Find("/Stage03")->layer(), 11);
}

// Covers the two ways LoadFile can fail before there is any scene to look at: text that does not
// parse and a file that is not there.
TEST_F(SceneErrorsTest, FilesThatAreNotJsonGiveLineAndColumn) {
    std::vector<std::string> errors;
    const std::string file = scenetest::DataPath("scenes/NotJson.json");
    EXPECT_FALSE(SceneLoader::LoadFile(world, file, errors));
    ASSERT_EQ(errors.size(), 1u);
    // The parser met a closing brace where it wanted a key, as happens after a trailing comma. The
    // text behind the column is the JSON library's own wording and is compared in full, so a
    // change of that wording shows up here.
    EXPECT_EQ(errors[0], file + ": line 1, column 34: syntax error while parsing object key - unexpected '}'; "
                                "expected string literal");

    errors.clear();
    EXPECT_FALSE(SceneLoader::LoadFile(world, scenetest::DataPath("scenes/Absent.json"), errors));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], scenetest::DataPath("scenes/Absent.json") + ": cannot open (no such file)");
}

// CycleA contains CycleB, which contains CycleA again. The error belongs to the file that closes
// the loop, CycleB, and gives the object path down to the offending instance, followed by the
// chain of files that starts and ends with CycleA. Inside a prefab "CycleA.json" is found beside
// that prefab.
TEST_F(SceneErrorsTest, PrefabCyclesAreRefusedBeforeAnythingIsBuilt) {
    const std::string data = SCENE_TEST_DATA;
    std::vector<std::string> errors;
    EXPECT_FALSE(SceneLoader::LoadJson(
        world, scenetest::Parse(R"({"objects": [{"name": "Before"}, {"prefab": "prefabs/CycleA.json"}]})"),
        data + "/stage.json", errors));
    ExpectLines(errors, {data + "/prefabs/CycleB.json: /A/B/Deep/CycleA: prefab \"CycleA.json\": prefab cycle: " +
                         data + "/prefabs/CycleA.json -> " + data + "/prefabs/CycleB.json -> " + data +
                         "/prefabs/CycleA.json"});
    // "Before" stands ahead of the cycle in the list and is valid by itself, so it would be left
    // in the scene if objects were created while the file was still being checked.
    EXPECT_EQ(world.scene().objectCount(), 0u);

    errors.clear();
    // Instantiating a prefab directly goes through the same check and answers with a null pointer.
    // A prefab that contains itself gives the shortest chain, the same file twice.
    EXPECT_EQ(SceneLoader::InstantiatePrefab(world, data + "/prefabs/SelfCycle.json", nullptr, errors), nullptr);
    ExpectLines(errors, {data + "/prefabs/SelfCycle.json: /Self: prefab \"SelfCycle.json\": prefab cycle: " + data +
                         "/prefabs/SelfCycle.json -> " + data + "/prefabs/SelfCycle.json"});
    EXPECT_EQ(world.scene().objectCount(), 0u);
}

// The loader has to stop by its own depth count. Descending for as long as there are children
// would let a file decide how much stack is used.
TEST_F(SceneErrorsTest, ObjectsNestedTooDeepAreRefusedWithoutRecursingOn) {
    Json node = {{"name", "Leaf"}};
    // Builds the tree from the inside out: each pass makes the tree so far the only child of a new
    // "N". After 400 passes the leaf lies 401 levels deep, well past the limit of 256.
    for (int i = 0; i < 400; ++i) node = Json{{"name", "N"}, {"children", Json::array({std::move(node)})}};
    Json scene = {{"objects", Json::array({node})}};
    std::vector<std::string> errors;
    EXPECT_FALSE(SceneLoader::LoadJson(world, scene, "deep.json", errors));
    ASSERT_FALSE(errors.empty());
    // Only the reason is looked for, so the test does not depend on how the object path is written
    // in front of it.
    EXPECT_NE(errors[0].find("objects nested deeper than 256 levels"), std::string::npos) << errors[0];
    EXPECT_EQ(world.scene().objectCount(), 0u);
}

// Every error line names a file; after a rejection the scene holds nothing of the file.
void ExpectCleanRejection(World& world, bool ok, const std::vector<std::string>& errors, const std::string& data) {
    // A changed file may still be a valid scene. Then there must be no errors, and the scene is
    // emptied so that the object count of the next rejected file starts from zero.
    if (ok) {
        EXPECT_TRUE(errors.empty());
        world.scene().DestroyAllButPersistent();
        return;
    }
    // A rejection without a message would leave the author of the file with nothing to go on, and
    // the loop below would pass without checking anything.
    ASSERT_FALSE(errors.empty());
    for (const std::string& e : errors)
        EXPECT_TRUE(e.rfind(data, 0) == 0 || e.rfind("mutated.json", 0) == 0) << e;
    // Holds only if the scene was empty before the load, which the callers ensure by passing every
    // result through this function.
    EXPECT_EQ(world.scene().objectCount(), 0u);
}

// Cuts the text at every length from 0 to one short of the whole. The file is a single object, so
// each shorter piece lacks at least its last brace: of {"a": 1} no proper prefix is complete. The
// empty text has to fail with a line number too.
TEST_F(SceneErrorsTest, TruncatedFilesAreRejectedAtTheirEnd) {
    std::ifstream in(scenetest::DataPath("scenes/Demo Scene (v1.0).json"));
    // Trailing white space is dropped after reading. Otherwise a cut that removed just the final
    // newline would leave a complete document, which parses, and the loop would fail on it.
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
    // Just a name for the messages, as the text is parsed from memory. It keeps the folder of the
    // original scene for the load at the end.
    const std::string file = scenetest::DataPath("scenes/truncated.json");
    for (std::size_t n = 0; n < text.size(); ++n) {
        Json parsed;
        std::string error;
        ASSERT_FALSE(engine::JsonFile::Parse(text.substr(0, n), file, parsed, error)) << n;
        EXPECT_EQ(error.rfind(file + ": line ", 0), 0u) << error;
    }
    // The whole text still loads: the truncation, not the content, was the fault.
    Json parsed;
    std::string error;
    ASSERT_TRUE(engine::JsonFile::Parse(text, file, parsed, error)) << error;
    std::vector<std::string> errors;
    EXPECT_TRUE(SceneLoader::LoadJson(world, parsed, file, errors)) << scenetest::JoinLines(errors);
}

// Replaces every value of a working scene, one at a time, with values of each JSON kind. Either
// outcome is accepted, since a replacement can happen to fit; what must hold is that a load is
// complete or leaves nothing.
TEST_F(SceneErrorsTest, AValueOfAnyKindAnywhereNeverCrashesAndNeverHalfLoads) {
    const std::string data = SCENE_TEST_DATA;
    const std::string file = scenetest::DataPath("scenes/Demo Scene (v1.0).json");
    Json original;
    std::string error;
    {
        std::ifstream in(file);
        std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        ASSERT_TRUE(engine::JsonFile::Parse(text, file, original, error));
    }
    std::vector<Json::json_pointer> pointers;
    // A std::function is used because the lambda calls itself, which it can do only through a
    // variable that already has a type. It records a value before its children, so the first
    // pointer is the empty one, which stands for the whole document.
    std::function<void(const Json&, const Json::json_pointer&)> collect = [&](const Json& j, const Json::json_pointer& p) {
        pointers.push_back(p);
        // Appending a key to a json_pointer escapes it, so a key that contains "/" still leads
        // back to the right value.
        if (j.is_object())
            for (auto& [k, v] : j.items()) collect(v, p / k);
        if (j.is_array())
            for (std::size_t i = 0; i < j.size(); ++i) collect(j[i], p / i);
    };
    collect(original, Json::json_pointer());
    // Makes sure the walk found a scene of some size. With few or no places to change, the loops
    // below would pass while testing next to nothing.
    ASSERT_GT(pointers.size(), 40u);

    // Empty text, list and object stand beside the filled ones because they have the right kind
    // but no content, which a check of the kind alone lets through.
    const std::vector<Json> replacements = {nullptr, 7, -1.5, "x", "", Json::array(), Json::object(), true,
                                            Json::array({1, "a"})};
    int rejected = 0;
    for (const auto& p : pointers) {
        for (const Json& r : replacements) {
            SCOPED_TRACE(p.to_string() + " = " + r.dump());
            // Starts from the untouched scene each time, so a failure comes from the one change
            // named in the trace.
            Json mutated = original;
            // The pointers were collected from this same document, so the place always exists and
            // is overwritten, not added.
            mutated[p] = r;
            std::vector<std::string> errors;
            bool ok = SceneLoader::LoadJson(world, mutated, file, errors);
            rejected += ok ? 0 : 1;
            ExpectCleanRejection(world, ok, errors, data);
        }
    }
    // The bar is more rejections than places. With 50 places there are 450 loads, and at least 51
    // of them must fail, so a loader that accepted everything would be caught.
    EXPECT_GT(rejected, int(pointers.size()));  // most replacements must be caught
}

// Unlike the replacement test, this one damages the raw characters, so it exercises the parser as
// well. Text that still parses goes on to the loader.
TEST_F(SceneErrorsTest, RandomlyDamagedTextNeverCrashes) {
    const std::string data = SCENE_TEST_DATA;
    std::ifstream in(scenetest::DataPath("scenes/Demo Scene (v1.0).json"));
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // Mostly characters that mean something in JSON, including the letters of true, false and
    // null, so that a fair share of the edits still parses. The last two are a control character
    // and a byte that cannot occur in UTF-8.
    const std::string alphabet = "{}[]\",:0123456789.-eE truefalsn/\\\n\x01\xff";
    // The seed is fixed and the generator's sequence is laid down by the standard. The numbers are
    // reduced with % and not by a distribution, whose results may differ between libraries, so a
    // failing round can be repeated.
    std::mt19937 rng(20240611);
    for (int i = 0; i < 400; ++i) {
        std::string damaged = text;
        int edits = 1 + int(rng() % 3);
        for (int e = 0; e < edits; ++e) {
            // The text must not be empty here. At most two characters can have been erased before
            // the third edit, so a scene of three or more is enough, and the position is valid for
            // all three kinds of edit.
            std::size_t at = rng() % damaged.size();
            char c = alphabet[rng() % alphabet.size()];
            switch (rng() % 3) {
                case 0: damaged[at] = c; break;
                case 1: damaged.insert(at, 1, c); break;
                default: damaged.erase(at, 1); break;
            }
        }
        Json parsed;
        std::string error;
        // The parser is given a bare file name and the loader a path in the data folder, so the
        // start of a message tells which of the two refused the text.
        if (!engine::JsonFile::Parse(damaged, "mutated.json", parsed, error)) {
            EXPECT_EQ(error.rfind("mutated.json: line ", 0), 0u) << error;
            // Nothing reached the World in this round, so there is no scene to check or empty.
            continue;
        }
        std::vector<std::string> errors;
        bool ok = SceneLoader::LoadJson(world, parsed, scenetest::DataPath("scenes/mutated.json"), errors);
        ExpectCleanRejection(world, ok, errors, data);
    }
}

}  // namespace
