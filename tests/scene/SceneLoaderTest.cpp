// Scenes and prefabs that load: hierarchy, fields, references, prefab instances and overrides.
#include <gtest/gtest.h>

#include <map>

#include "TestComponents.h"
#include "engine/scene/AssetProviders.h"
#include "engine/scene/SceneLoader.h"

using engine::GameObject;
using engine::Json;
using engine::SceneLoader;
using engine::Vec3;
using engine::World;
using scenetest::TestSwitch;

namespace {

// Compares component by component within 1e-4, because rotated and scaled positions carry rounding
// error. A failure is reported at these lines, not at the caller's, so a loop that calls this
// needs a SCOPED_TRACE to tell its cases apart.
void ExpectVec(const Vec3& v, float x, float y, float z) {
    EXPECT_NEAR(v.x, x, 1e-4f);
    EXPECT_NEAR(v.y, y, 1e-4f);
    EXPECT_NEAR(v.z, z, 1e-4f);
}

// GoogleTest builds a new fixture for each test, so every test starts with its own world and an
// empty error list. The tests load JSON text or data files into that world, then look the objects
// up again by scene path.
class SceneLoaderTest : public ::testing::Test {
protected:
    // Types are registered before the first load because scenes name their components by type.
    // TestSwitch::awakeCount is static and belongs to no single world, so the tests that compare
    // it rely on it standing at zero when they begin.
    void SetUp() override { scenetest::RegisterTestTypes(); }

    // Clears the list first, so a test that loads twice sees only the messages of its latest load.
    // `file` is put in front of error messages and is the place from which relative prefab, base
    // and asset paths run, so text that names such files must pass a path inside the test data.
    bool Load(const std::string& text, const std::string& file = "test.json") {
        errors.clear();
        return SceneLoader::LoadJson(world, scenetest::Parse(text), file, errors);
    }
    // Throws where the object is absent, since a reference cannot be null. GoogleTest reports the
    // exception as a failure of this test, with the path in its text, instead of crashing on a
    // null pointer.
    GameObject& Get(const std::string& path) {
        GameObject* o = world.scene().Find(path);
        if (!o) throw std::runtime_error("no object " + path);
        return *o;
    }
    // Meant for objects with a single switch. Where an object holds two, as in the field test
    // below, use GetComponents to tell them apart.
    TestSwitch& Switch(const std::string& path) {
        TestSwitch* s = Get(path).GetComponent<TestSwitch>();
        if (!s) throw std::runtime_error("no TestSwitch on " + path);
        return *s;
    }

    World world;
    // Only Load empties this list. Tests that call SceneLoader directly hand it over as it stands,
    // so clear it before counting the messages of such a call.
    std::vector<std::string> errors;
};

TEST_F(SceneLoaderTest, HierarchyTransformsTagsLayersAndActivity) {
    ASSERT_TRUE(Load(R"({ "scene": "Hier", "objects": [
        { "name": "Root", "position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2],
          "tag": "PlayerStartPos", "layer": "Player",
          "children": [
            { "name": "Child", "position": [0, 0, 1], "components": [ { "type": "TestSwitch", "m_count": 7 } ] },
            { "name": "Sleeper", "active": false, "layer": 12,
              "components": [ { "type": "TestSwitch", "m_tfTarget": "/Root/Child" } ] } ] },
        { "name": "Second", "layer": "Ignore Raycast" } ] })"))
        << scenetest::JoinLines(errors);

    EXPECT_EQ(world.scene().name(), "Hier");
    // ASSERT rather than EXPECT, because the next lines index into the list and must not run if it
    // is shorter.
    ASSERT_EQ(world.scene().rootTransforms().size(), 2u);
    EXPECT_EQ(world.scene().rootTransforms()[0]->gameObject().name(), "Root");
    EXPECT_EQ(world.scene().rootTransforms()[1]->gameObject().name(), "Second");

    GameObject& root = Get("/Root");
    EXPECT_EQ(root.tag(), "PlayerStartPos");
    // A layer may be written by name or by number: "Player" becomes 8 and "Ignore Raycast" becomes
    // 2, while Sleeper's 12 is taken as it is.
    EXPECT_EQ(root.layer(), 8);
    EXPECT_EQ(Get("/Second").layer(), 2);
    ExpectVec(root.transform().localEulerAngles(), 0, 90, 0);
    ExpectVec(root.transform().localScale(), 2, 2, 2);
    // The child's local (0, 0, 1) is scaled by 2 and turned 90 degrees toward +X.
    ExpectVec(Get("/Root/Child").transform().position(), 3, 2, 3);
    EXPECT_EQ(Switch("/Root/Child").m_count, 7);
    EXPECT_TRUE(Switch("/Root/Child").awoke);

    // Inactive in the file: no Awake until first activated, and its references are set by then.
    GameObject& sleeper = Get("/Root/Sleeper");
    EXPECT_FALSE(sleeper.activeSelf());
    EXPECT_EQ(sleeper.layer(), 12);
    EXPECT_FALSE(Switch("/Root/Sleeper").awoke);
    // Awake has to run inside this call: the checks that follow read its results without a Tick in
    // between.
    sleeper.SetActive(true);
    EXPECT_TRUE(Switch("/Root/Sleeper").awoke);
    // The switch notes in Awake whether its target was set. Checking the field alone, as the next
    // line does, would also pass if the reference were filled in after waking.
    EXPECT_TRUE(Switch("/Root/Sleeper").targetSetAtAwake);
    EXPECT_EQ(Switch("/Root/Sleeper").m_tfTarget, &Get("/Root/Child").transform());
}

// Loading has to go in three steps over the whole scene: build every object with its plain fields,
// resolve the references, then wake. Waking each object as it is built would leave First with
// references to objects that do not exist yet.
TEST_F(SceneLoaderTest, ForwardReferencesAreSetBeforeTheFirstAwake) {
    // The same kind of path fills fields of different types: theOther gets the switch on the named
    // object, m_openDoorObj the objects themselves and m_tfTarget a transform. In a scene, a path
    // without a leading slash also runs from the scene root.
    ASSERT_TRUE(Load(R"({ "objects": [
        { "name": "First", "components": [ { "type": "TestSwitch", "theOther": "/Second",
              "m_openDoorObj": ["Second", "/Second/Inner"], "m_tfTarget": "Second/Inner" } ] },
        { "name": "Second", "components": [ { "type": "TestSwitch", "m_openTime": 3.5, "theOther": null } ],
          "children": [ { "name": "Inner" } ] } ] })"))
        << scenetest::JoinLines(errors);

    TestSwitch& first = Switch("/First");
    // First wakes before Second, yet sees Second's fields already loaded.
    EXPECT_FLOAT_EQ(first.otherOpenTimeAtAwake, 3.5f);
    // The AtAwake values are snapshots from First's Awake, so they show the order of loading,
    // which the final fields checked below cannot.
    EXPECT_EQ(first.doorsAtAwake, 2u);
    EXPECT_TRUE(first.allDoorsSetAtAwake);
    EXPECT_TRUE(first.targetSetAtAwake);
    EXPECT_EQ(first.theOther, &Switch("/Second"));
    ASSERT_EQ(first.m_openDoorObj.size(), 2u);
    EXPECT_EQ(first.m_openDoorObj[0], &Get("/Second"));
    EXPECT_EQ(first.m_openDoorObj[1], &Get("/Second/Inner"));
    EXPECT_EQ(Switch("/Second").theOther, nullptr);
    // One Awake for each of the two switches. Inner has no switch and adds nothing, so a higher
    // count would mean that one was woken twice.
    EXPECT_EQ(TestSwitch::awakeCount, 2);
}

TEST_F(SceneLoaderTest, FieldsOfEveryKindLoadByDeclaredName) {
    // The first switch sets many kinds of field, several of them in a written form that has to be
    // converted. The second sets only its colour, so its other fields show what a fresh component
    // holds.
    ASSERT_TRUE(Load(R"({ "objects": [ { "name": "S", "components": [
        { "type": "TestSwitch", "enabled": false, "m_switchColor": "Yellow", "m_openTime": 2,
          "m_count": -4, "m_isNormal": false, "m_label": "gate", "m_offset": [1.5, -2, 0.25],
          "m_glow": "#FF000080", "m_mask": ["Player", "Monster", 30] },
        { "type": "TestSwitch", "m_glow": [0.5, 0.25, 1] } ] } ] })"))
        << scenetest::JoinLines(errors);
    // Components of one type come back in the order of the file, which is what lets s[0] and s[1]
    // stand for the first and second entry.
    std::vector<TestSwitch*> s;
    Get("/S").GetComponents(s);
    ASSERT_EQ(s.size(), 2u);
    EXPECT_FALSE(s[0]->enabled());
    EXPECT_TRUE(s[0]->awoke);  // a disabled component still wakes with its object
    EXPECT_EQ(s[0]->m_switchColor, scenetest::eSwitchColor::Yellow);
    EXPECT_FLOAT_EQ(s[0]->m_openTime, 2.f);
    EXPECT_EQ(s[0]->m_count, -4);
    EXPECT_FALSE(s[0]->m_isNormal);
    EXPECT_EQ(s[0]->m_label, "gate");
    ExpectVec(s[0]->m_offset, 1.5f, -2.f, 0.25f);
    EXPECT_FLOAT_EQ(s[0]->m_glow.r, 1.f);
    // The last pair of hex digits is alpha: 80 is 128 of 255, about 0.502. The tolerance allows
    // for the division.
    EXPECT_NEAR(s[0]->m_glow.a, 128.f / 255.f, 1e-6f);
    // Each entry sets one bit, whether named or numbered: Player is 8, Monster is 9 and 30 stands
    // for itself, which gives 0x40000300.
    EXPECT_EQ(s[0]->m_mask.bits, (1u << 8) | (1u << 9) | (1u << 30));
    EXPECT_TRUE(s[1]->enabled());
    EXPECT_FLOAT_EQ(s[1]->m_glow.a, 1.f);  // a colour of three numbers is opaque
    EXPECT_EQ(s[1]->m_switchColor, scenetest::eSwitchColor::None);  // the default stays
}

TEST_F(SceneLoaderTest, PrefabInstancesKeepTheirOwnReferencesAndTakeOverrides) {
    ASSERT_TRUE(SceneLoader::LoadFile(world, scenetest::DataPath("scenes/Demo Scene (v1.0).json"), errors))
        << scenetest::JoinLines(errors);

    // Both instances go through the same checks. If references were resolved once for the prefab
    // and shared, one door would point into the other and fail here.
    for (std::string door : {"/Stage01/DoorA", "/Stage01/DoorB"}) {
        SCOPED_TRACE(door);
        TestSwitch& s = Switch(door);
        // Relative paths in the prefab point into this very instance.
        EXPECT_EQ(s.m_tfTarget, &Get(door + "/Frame/Panel").transform());
        EXPECT_EQ(s.theOther, &Switch(door + "/Frame/Panel"));
        ASSERT_EQ(s.m_openDoorObj.size(), 3u);
        EXPECT_EQ(s.m_openDoorObj[0], &Get(door + "/Frame"));
        EXPECT_EQ(s.m_openDoorObj[1], &Get(door + "/Frame/Panel"));
        // A reference inside a prefab can also name the prefab's own root, which must become this
        // instance's door.
        EXPECT_EQ(s.m_openDoorObj[2], &Get(door));
        EXPECT_EQ(Get(door).layer(), 10);
        ExpectVec(Get(door + "/Frame").transform().localPosition(), 0, 1, 0);
        ExpectVec(Get(door + "/Frame/Knob").transform().localPosition(), 0.5f, 0, 0);
        // The nested prefab's "." is the knob itself.
        EXPECT_EQ(Switch(door + "/Frame/Knob").m_tfTarget, &Get(door + "/Frame/Knob").transform());
        EXPECT_EQ(Switch(door + "/Frame/Panel").m_switchColor, scenetest::eSwitchColor::Red);
    }
    // The placement belongs to each instance, while Frame and Knob above keep the same local
    // positions in both doors.
    ExpectVec(Get("/Stage01/DoorA").transform().localPosition(), 2, 0, 0);
    ExpectVec(Get("/Stage01/DoorB").transform().localPosition(), -2, 0, 0);

    // Overrides touch DoorB only.
    EXPECT_TRUE(Get("/Stage01/DoorA/Frame/Panel").activeSelf());
    // Each pair of checks reads the same field on both doors: DoorA shows the value without an
    // override, DoorB the overridden one. An override written into shared prefab data would change
    // DoorA as well.
    EXPECT_FALSE(Get("/Stage01/DoorB/Frame/Panel").activeSelf());
    EXPECT_FLOAT_EQ(Switch("/Stage01/DoorA/Frame/Panel").m_openTime, 2.f);
    EXPECT_FLOAT_EQ(Switch("/Stage01/DoorB/Frame/Panel").m_openTime, 1.f);
    EXPECT_EQ(Switch("/Stage01/DoorA/Frame/Knob").m_label, "knob");
    EXPECT_EQ(Switch("/Stage01/DoorB/Frame/Knob").m_label, "overridden");
    EXPECT_EQ(Get("/Stage01/DoorA").tag(), "Untagged");
    EXPECT_EQ(Get("/Stage01/DoorB").tag(), "Finish");
    // The override that switches this panel off has to be applied before anything wakes. Applied
    // afterwards, the panel would already have run its Awake.
    EXPECT_FALSE(Switch("/Stage01/DoorB/Frame/Panel").awoke);

    TestSwitch& manager = Switch("/Manager");
    ASSERT_EQ(manager.m_openDoorObj.size(), 2u);
    EXPECT_EQ(manager.m_openDoorObj[0], &Get("/Stage01/DoorA"));
    EXPECT_EQ(manager.m_openDoorObj[1], &Get("/Stage01/DoorB"));
    EXPECT_FLOAT_EQ(manager.otherOpenTimeAtAwake, 2.f);
}

TEST_F(SceneLoaderTest, PrefabWhoseRootIsAnInstanceOfAnother) {
    // This parent is made in code rather than loaded, so the prefab is instantiated into a scene
    // that no file has filled.
    GameObject& holder = world.scene().CreateObject("Holder");
    GameObject* door =
        SceneLoader::InstantiatePrefab(world, scenetest::DataPath("prefabs/DoorVariant.json"), &holder.transform(), errors);
    ASSERT_NE(door, nullptr) << scenetest::JoinLines(errors);
    // The root has the variant's name, not the name of the prefab it is an instance of, and paths
    // below it use that name too.
    EXPECT_EQ(door->name(), "HeavyDoor");
    EXPECT_EQ(door->parent(), &holder);
    ExpectVec(door->transform().localScale(), 2, 2, 2);
    EXPECT_EQ(Switch("/Holder/HeavyDoor/Frame/Panel").m_switchColor, scenetest::eSwitchColor::Yellow);
    // Relative references start at the root of the instance, so they still resolve although the
    // door hangs under Holder.
    EXPECT_EQ(Switch("/Holder/HeavyDoor").m_tfTarget, &Get("/Holder/HeavyDoor/Frame/Panel").transform());
    // Holder is active, so the new door is awake when InstantiatePrefab returns, with its
    // references already set.
    EXPECT_TRUE(Switch("/Holder/HeavyDoor").awoke);
    EXPECT_TRUE(Switch("/Holder/HeavyDoor").targetSetAtAwake);
}

TEST_F(SceneLoaderTest, AnOverrideReplacesThePrefabsReferencesWithoutResolvingThem) {
    // Lists.json refers to "Nowhere": on its own it is broken.
    const std::string file = scenetest::DataPath("scene.json");
    // One reference that cannot be resolved fails the whole load, and the objects built up to then
    // are taken away again, as the object count below shows.
    EXPECT_FALSE(Load(R"({ "objects": [ { "prefab": "prefabs/Lists.json" } ] })", file));
    ASSERT_EQ(errors.size(), 1u);
    // The message names the file that holds the bad reference, here the prefab and not the scene
    // that places it, then the object's path in the scene, then the component and field.
    EXPECT_EQ(errors[0], scenetest::DataPath("prefabs/Lists.json") +
                             ": /Lists: TestSwitch.m_tfTarget: no object at path \"Nowhere\"");
    EXPECT_EQ(world.scene().objectCount(), 0u);

    // A shorter list and a good target: the prefab's three pending fixes must not run.
    ASSERT_TRUE(Load(R"({ "objects": [ { "prefab": "prefabs/Lists.json", "overrides": {
        ".": { "components": { "TestSwitch": { "m_openDoorObj": ["B"], "m_tfTarget": "A/C" } } } } } ] })",
                     file))
        << scenetest::JoinLines(errors);
    TestSwitch& s = Switch("/Lists");
    ASSERT_EQ(s.m_openDoorObj.size(), 1u);
    // References in an instance's overrides run from that instance's root, although they are
    // written in the scene: "B" becomes /Lists/B and "A/C" becomes /Lists/A/C.
    EXPECT_EQ(s.m_openDoorObj[0], &Get("/Lists/B"));
    EXPECT_EQ(s.m_tfTarget, &Get("/Lists/A/C").transform());
}

// Under an interface node (one whose layout type is handed down) an object takes its parent's
// layer and gets a layout of its own, so a file writes only what differs.
TEST_F(SceneLoaderTest, InterfaceNodesTakeTheirParentsLayerAndALayoutOfTheirOwn) {
    // TestRect plays the layout type that is handed down. Its children cover the separate cases: a
    // plain object, one with a layer of its own, one that lists its layout, and two prefabs.
    ASSERT_TRUE(Load(R"({ "objects": [
        { "name": "Canvas", "layer": "UI", "components": [ { "type": "TestRect", "m_size": [0, 0] } ],
          "children": [
            { "name": "Plain", "children": [ { "name": "Deep" } ] },
            { "name": "Own", "layer": "Player", "children": [ { "name": "Under" } ] },
            { "name": "Listed", "components": [ { "type": "TestSwitch" }, { "type": "TestRect", "m_size": [5, 6] } ] },
            { "prefab": "prefabs/Knob.json" },
            { "prefab": "prefabs/Door.json", "layer": "Default" } ] },
        { "name": "World", "children": [ { "name": "Prop" } ] } ] })",
                     scenetest::DataPath("scene.json")))
        << scenetest::JoinLines(errors);

    // One expected object per row. `width` is compared only where the object has a TestRect, so
    // its value means nothing in a row without one.
    struct Expect {
        const char* path;
        int layer;
        std::vector<std::string> components;  // in order
        float width;                          // of the layout, where there is one
    };
    const Expect cases[] = {
        {"/Canvas", 5, {"TestRect"}, 0},
        {"/Canvas/Plain", 5, {"TestRect"}, 100},
        {"/Canvas/Plain/Deep", 5, {"TestRect"}, 100},
        {"/Canvas/Own", 8, {"TestRect"}, 100},
        {"/Canvas/Own/Under", 8, {"TestRect"}, 100},  // from the parent as written, not the canvas
        {"/Canvas/Listed", 5, {"TestSwitch", "TestRect"}, 5},  // the listed one, where it is listed
        {"/Canvas/Knob", 5, {"TestRect", "TestSwitch"}, 100},  // a prefab's root placed under the canvas
        // The door prefab names its own layer; the instance's layer is the root's alone, its
        // children took the prefab root's when they were built.
        {"/Canvas/Door", 0, {"TestRect", "TestSwitch"}, 100},
        {"/Canvas/Door/Frame", 10, {"TestRect"}, 100},
        {"/Canvas/Door/Frame/Panel", 10, {"TestRect", "TestSwitch"}, 100},
        {"/World/Prop", 0, {}, 0},  // outside the interface nothing is given
    };
    for (const Expect& e : cases) {
        SCOPED_TRACE(e.path);
        GameObject& o = Get(e.path);
        EXPECT_EQ(o.layer(), e.layer);
        std::vector<std::string> types;
        // Comparing the full list of type names in order catches a layout that is missing, doubled
        // or in the wrong place. One that is handed down comes before the listed components, so
        // Knob reads TestRect, TestSwitch.
        for (const auto& c : o.components()) types.push_back(c->type().name);
        EXPECT_EQ(types, e.components);
        // A width of 100 marks a layout that was handed down and kept its default. Canvas and
        // Listed write their own sizes, 0 and 5.
        if (auto* rect = o.GetComponent<scenetest::TestRect>()) EXPECT_FLOAT_EQ(rect->m_size.x, e.width);
    }
    // A prefab made for the interface that is placed outside it gets nothing either.
    GameObject* knob = SceneLoader::InstantiatePrefab(world, scenetest::DataPath("prefabs/Knob.json"), nullptr, errors);
    // With a null parent the knob becomes a root object, so there is no interface node to take a
    // layer or layout from.
    ASSERT_NE(knob, nullptr) << scenetest::JoinLines(errors);
    EXPECT_EQ(knob->GetComponent<scenetest::TestRect>(), nullptr);
    EXPECT_EQ(knob->layer(), 0);
}

// A scene made from another: the base's objects without those it removes, then its own, the
// ones it adds under objects of the base, and its overrides.
TEST_F(SceneLoaderTest, ASceneMadeFromABaseRemovesAddsAndOverrides) {
    // The base and the "../prefabs" paths run from the folder of this file, so it has to lie in
    // scenes/ for them to be found.
    const std::string file = scenetest::DataPath("scenes/Made.json");
    // The base's "Gone" names a prefab that does not exist: only a scene that removes it loads.
    EXPECT_FALSE(Load(R"({ "base": "Base Scene.json" })", file));
    ASSERT_TRUE(Load(R"({ "scene": "Made", "base": "Base Scene.json",
        "remove": ["/Holder/DoorB", "/Holder/Gone", "/Panel/*"],
        "objects": [ { "name": "Extra", "components": [ { "type": "TestSwitch", "theOther": "/Holder/DoorC" } ] } ],
        "add": { "/Holder": [ { "prefab": "../prefabs/Door.json", "name": "DoorC" } ],
                 "/Holder/DoorA/Frame": [ { "name": "Bolt" } ],
                 "/Panel": [ { "name": "Subtitle" } ] },
        "overrides": { "/Manager": { "components": { "TestSwitch": { "m_openDoorObj": ["/Holder/DoorA", "Holder/DoorC"] } } },
                       "/Holder/DoorA/Frame/Panel": { "active": false } } })",
                     file))
        << scenetest::JoinLines(errors);
    EXPECT_EQ(world.scene().name(), "Made");

    std::vector<std::string> order;
    for (const engine::Transform* t : world.scene().rootTransforms()) order.push_back(t->gameObject().name());
    // The base's roots keep their order and the scene's own objects follow them. Added children
    // likewise come after those that remain, which is why DoorC follows DoorA below.
    EXPECT_EQ(order, (std::vector<std::string>{"Holder", "Panel", "Manager", "Extra"}));
    std::vector<std::string> held;
    for (const engine::Transform* t : Get("/Holder").transform().children()) held.push_back(t->gameObject().name());
    EXPECT_EQ(held, (std::vector<std::string>{"DoorA", "DoorC"}));
    EXPECT_EQ(world.scene().Find("/Panel/Title"), nullptr);
    EXPECT_EQ(Get("/Panel/Subtitle").layer(), 5) << "an added object is built as any other under its parent";
    EXPECT_NE(world.scene().Find("/Holder/DoorA/Frame/Bolt"), nullptr);

    // Overrides reach into the base's prefab instances; references in them run from the scene root.
    EXPECT_FALSE(Get("/Holder/DoorA/Frame/Panel").activeSelf());
    TestSwitch& manager = Switch("/Manager");
    // The override names only m_openDoorObj, so the count from the base must survive: an override
    // replaces single fields, not the component.
    EXPECT_EQ(manager.m_count, 1);
    ASSERT_EQ(manager.m_openDoorObj.size(), 2u);
    EXPECT_EQ(manager.m_openDoorObj[1], &Get("/Holder/DoorC"));
    // Extra refers to a door that comes in through "add", so references can be resolved only once
    // the base, the own objects and the added ones are all built.
    EXPECT_EQ(Switch("/Extra").theOther, &Switch("/Holder/DoorC"));
    // Nothing of a removed object was built: the switches of two doors (each with its panel and
    // knob, DoorA's panel switched off and not yet woken), the manager's and the extra's woke.
    EXPECT_EQ(TestSwitch::awakeCount, 2 * 3 - 1 + 2);
}

TEST_F(SceneLoaderTest, InstantiatingAtRunTimeWakesOnlyTheNewInstance) {
    ASSERT_TRUE(Load(R"({ "objects": [ { "name": "Stage", "components": [ { "type": "TestSpinner" } ] } ] })"));
    // A few ticks first, so that the prefab is added to a scene that is already running and not to
    // one just loaded.
    for (int i = 0; i < 3; ++i) world.Tick(0.02f);
    const std::size_t before = world.scene().objectCount();

    GameObject* a = SceneLoader::InstantiatePrefab(world, scenetest::DataPath("prefabs/Door.json"),
                                                   &Get("/Stage").transform(), errors);
    ASSERT_NE(a, nullptr) << scenetest::JoinLines(errors);
    EXPECT_EQ(a->path(), "/Stage/Door");
    // Read straight after the call, with no Tick between: a caller may use the new instance at
    // once, awake and with its references set.
    EXPECT_TRUE(a->GetComponent<TestSwitch>()->awoke);
    EXPECT_TRUE(a->GetComponent<TestSwitch>()->targetSetAtAwake);
    EXPECT_EQ(world.scene().objectCount(), before + 4);  // Door, Frame, Panel, Knob

    errors.clear();
    // A prefab file that cannot be opened gives null and one message and adds nothing to the
    // scene, so the count below is still that of the first instance.
    EXPECT_EQ(SceneLoader::InstantiatePrefab(world, scenetest::DataPath("prefabs/Missing.json"), nullptr, errors), nullptr);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("prefabs/Missing.json: cannot open"), std::string::npos) << errors[0];
    EXPECT_EQ(world.scene().objectCount(), before + 4);
}

TEST_F(SceneLoaderTest, AssetsComeFromTheRegisteredProviders) {
    scenetest::TestAsset gem{"gem"};
    std::vector<std::string> offered;
    // A provider turns a name into a pointer to the asset. For a name it does not know it returns
    // null and gives the reason in `error`, which the loader adds in brackets to its own message.
    engine::AssetProviders::Register("testasset", [&](std::string_view name, std::string& error) -> void* {
        if (name == "gem") return &gem;
        error = "the test provider has only \"gem\"";
        return nullptr;
    });
    engine::AssetProviders::RegisterFileHandler("test", [&](const std::string& path, std::string& error) {
        // ".testassets" has 11 characters. The length is checked first because size() is unsigned,
        // and for a shorter path size() - 11 would wrap round to a huge position.
        if (path.size() < 11 || path.compare(path.size() - 11, 11, ".testassets") != 0) return false;
        offered.push_back(path);
        if (path.find("broken") != std::string::npos) error = "broken asset file";
        // False has two meanings, told apart by `error`: left empty, the file is not this
        // handler's, as with music.ogg; filled in, the handler took the file but could not load
        // it, as with broken.testassets.
        return error.empty();
    });

    const std::string file = scenetest::DataPath("scenes/with-assets.json");
    EXPECT_TRUE(Load(R"({ "assets": ["../gems.testassets"], "objects": [
        { "name": "S", "components": [ { "type": "TestSwitch", "m_asset": "gem" } ] } ] })", file))
        << scenetest::JoinLines(errors);
    EXPECT_EQ(Switch("/S").m_asset, &gem);
    // The handler gets the path already resolved against the scene's folder, so
    // "../gems.testassets" from scenes/ arrives without its "..". It is offered just once.
    EXPECT_EQ(offered, std::vector<std::string>{scenetest::DataPath("gems.testassets")});

    EXPECT_FALSE(Load(R"({ "assets": ["broken.testassets", "music.ogg"], "objects": [
        { "name": "T", "components": [ { "type": "TestSwitch", "m_asset": "ruby" } ] } ] })", file));
    // Loading does not stop at the first problem: both asset files and the field are reported in
    // one go, files first in the order of the list, then the objects.
    EXPECT_EQ(scenetest::JoinLines(errors),
              file + ": assets[0] \"" + scenetest::DataPath("scenes/broken.testassets") + "\": broken asset file\n" +
              file + ": assets[1] \"" + scenetest::DataPath("scenes/music.ogg") + "\": no asset provider takes this file\n" +
              file + ": /T: TestSwitch.m_asset: no test asset \"ruby\" (the test provider has only \"gem\")\n");
    EXPECT_EQ(world.scene().Find("/T"), nullptr);

    // The providers are registered outside the world and hold references to this test's local
    // variables, so they have to be removed before the test ends.
    engine::AssetProviders::Unregister("testasset");
    engine::AssetProviders::UnregisterFileHandler("test");
    EXPECT_FALSE(Load(R"({ "objects": [ { "name": "U", "components": [ { "type": "TestSwitch", "m_asset": "gem" } ] } ] })"));
    ASSERT_EQ(errors.size(), 1u);
    // The very name that loaded earlier now fails, so the provider is asked again at each load and
    // no earlier result is kept.
    EXPECT_NE(errors[0].find("no provider for assets of kind \"testasset\""), std::string::npos) << errors[0];
}

}  // namespace
