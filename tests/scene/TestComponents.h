#pragma once
// Small components the scene tests build from files.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Layers.h"
#include "engine/core/World.h"

namespace scenetest {

enum class eSwitchColor { Blue, Red, Yellow, None };

// An asset handed out by a test provider (kind "testasset").
struct TestAsset {
    std::string name;
};

class TestSwitch : public engine::Component {
public:
    static constexpr const char* kTypeName = "TestSwitch";

    eSwitchColor m_switchColor = eSwitchColor::None;
    float m_openTime = 0.5f;
    int m_count = 0;
    bool m_isNormal = true;
    std::string m_label;
    engine::Vec3 m_offset{0.f};
    engine::Color m_glow{1.f};
    std::vector<engine::GameObject*> m_openDoorObj;
    engine::Transform* m_tfTarget = nullptr;
    TestSwitch* theOther = nullptr;
    engine::LayerMask m_mask;
    TestAsset* m_asset = nullptr;

    // What Awake saw of the fields.
    bool awoke = false;
    float otherOpenTimeAtAwake = -1.f;
    std::size_t doorsAtAwake = 0;
    bool allDoorsSetAtAwake = false;
    bool targetSetAtAwake = false;
    static inline int awakeCount = 0;

    static void Reflect(engine::TypeBuilder<TestSwitch>& t);
    void Awake() override;
};

// Moves a little every frame, with the world's random numbers, for the dump tests.
class TestSpinner : public engine::Component {
public:
    static constexpr const char* kTypeName = "TestSpinner";
    float m_speed = 30.f;
    int m_frames = 0;
    static void Reflect(engine::TypeBuilder<TestSpinner>& t);
    void Update() override;
};

// Declares a field called "type", as the engine's Image and Light do.
class TestLamp : public engine::Component {
public:
    static constexpr const char* kTypeName = "TestLamp";
    std::string type = "Spot";
    static void Reflect(engine::TypeBuilder<TestLamp>& t);
};

// An interface layout as the scene loader sees one: handed down to the objects built under it.
class TestRect : public engine::Component {
public:
    static constexpr const char* kTypeName = "TestRect";
    engine::Vec2 m_size{100.f};
    static void Reflect(engine::TypeBuilder<TestRect>& t);
};

// Registers the test types and the enum once; resets the Awake counter.
void RegisterTestTypes();

// A path under tests/scene/data.
std::string DataPath(const std::string& relative);
// Parses JSON text written in a test (fails the test on a syntax error).
engine::Json Parse(const std::string& text);
std::string JoinLines(const std::vector<std::string>& lines);

}  // namespace scenetest

namespace engine {
template <> struct FieldCodec<scenetest::TestAsset*> {
    static Json Save(const scenetest::TestAsset* a) { return a ? Json(a->name) : Json(nullptr); }
    static void Load(const Json& j, scenetest::TestAsset*& a, LoadContext& ctx) {
        if (!j.is_string()) throw LoadError("expected an asset name");
        a = static_cast<scenetest::TestAsset*>(ctx.FindAsset("testasset", j.get<std::string>()));
        if (!a) throw LoadError("no test asset \"" + j.get<std::string>() + "\"");
    }
};
}  // namespace engine
