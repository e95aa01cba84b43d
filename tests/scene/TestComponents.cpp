/*
 * Lists for the engine's reflection which fields of the test components a scene file can set, and
 * lets Awake and Update leave traces that tests check. The awoke flag, the ...AtAwake members and
 * the counter are not reflected, so their values come from Awake and not from a file.
 * RegisterTestTypes runs in a fixture's SetUp, before a scene is loaded.
 */
#include "TestComponents.h"

#include <gtest/gtest.h>

namespace scenetest {

void TestSwitch::Reflect(engine::TypeBuilder<TestSwitch>& t) {
    t.Field("m_switchColor", &TestSwitch::m_switchColor)
        .Field("m_openTime", &TestSwitch::m_openTime)
        .Field("m_count", &TestSwitch::m_count)
        .Field("m_isNormal", &TestSwitch::m_isNormal)
        .Field("m_label", &TestSwitch::m_label)
        .Field("m_offset", &TestSwitch::m_offset)
        .Field("m_glow", &TestSwitch::m_glow)
        .Field("m_openDoorObj", &TestSwitch::m_openDoorObj)
        .Field("m_tfTarget", &TestSwitch::m_tfTarget)
        .Field("theOther", &TestSwitch::theOther)
        .Field("m_mask", &TestSwitch::m_mask)
        .Field("m_asset", &TestSwitch::m_asset);
}

void TestSwitch::Awake() {
    awoke = true;
    ++awakeCount;
    // Reads a field through the link, so a test sees whether the other component was already
    // filled in; -1 stands for no link.
    otherOpenTimeAtAwake = theOther ? theOther->m_openTime : -1.f;
    doorsAtAwake = m_openDoorObj.size();
    // Stays true for an empty list, so read it together with doorsAtAwake.
    allDoorsSetAtAwake = true;
    for (auto* d : m_openDoorObj) allDoorsSetAtAwake = allDoorsSetAtAwake && d != nullptr;
    targetSetAtAwake = m_tfTarget != nullptr;
}

void TestSpinner::Reflect(engine::TypeBuilder<TestSpinner>& t) {
    t.Field("m_speed", &TestSpinner::m_speed).Field("m_frames", &TestSpinner::m_frames);
}

void TestSpinner::Update() {
    ++m_frames;
    auto& w = engine::world();
    transform().Rotate(engine::Vec3(0.f, m_speed * w.time.deltaTime, 0.f));
    // Each Update takes one number from the world's generator, so the order of updates decides
    // which offset a spinner gets.
    transform().Translate(engine::Vec3(w.random.Range(-0.1f, 0.1f), 0.f, w.time.deltaTime / 3.f));
}

void TestLamp::Reflect(engine::TypeBuilder<TestLamp>& t) { t.Field("type", &TestLamp::type); }

void TestRect::Reflect(engine::TypeBuilder<TestRect>& t) { t.Field("m_size", &TestRect::m_size).PassedToChildren(); }

void RegisterTestTypes() {
    // The static initialiser runs once per process, however many fixtures call this.
    static bool done = [] {
        auto& r = engine::TypeRegistry::Get();
        r.RegisterEnum<eSwitchColor>({"Blue", "Red", "Yellow", "None"});
        r.Ensure<TestSwitch>();
        r.Ensure<TestSpinner>();
        r.Ensure<TestLamp>();
        r.Ensure<TestRect>();
        return true;
    }();
    (void)done;
    // Outside the initialiser on purpose: the count is static and would otherwise carry over from
    // one test to the next.
    TestSwitch::awakeCount = 0;
}

std::string DataPath(const std::string& relative) { return std::string(SCENE_TEST_DATA) + "/" + relative; }

engine::Json Parse(const std::string& text) {
    try {
        // The two flags make the parser throw on an error and skip comments in the text.
        return engine::Json::parse(text, nullptr, true, true);
    } catch (const std::exception& e) {
        ADD_FAILURE() << "test JSON does not parse: " << e.what();
        return engine::Json();
    }
}

// The last line gets its newline too: {"a", "b"} gives "a\nb\n", and an empty list gives an empty
// string.
std::string JoinLines(const std::vector<std::string>& lines) {
    std::string s;
    for (auto& l : lines) s += l + "\n";
    return s;
}

}  // namespace scenetest
