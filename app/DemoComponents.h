#pragma once
// A tiny demo component for the engine's headless demo scene: it follows the pointer while
// pressed and counts presses, so a pointer script's effect shows in the state dump.
#include "engine/core/Component.h"

namespace app {

class PointerFollower : public engine::Component {
public:
    static constexpr const char* kTypeName = "PointerFollower";
    float m_speed = 10.f;      // world units per second toward the pointer's ground point
    float m_groundScale = 0.02f;  // world units per screen pixel
    int m_pressCount = 0;
    bool m_isHeld = false;
    engine::Vec3 m_target{0.f};

    void Update() override;
    static void Reflect(engine::TypeBuilder<PointerFollower>& t);
};

void RegisterDemoTypes();

}  // namespace app
