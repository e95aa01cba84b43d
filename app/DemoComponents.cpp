/*
 * Steers an object by the pointer: while the button is held, Update turns the pointer position
 * into a ground target, and in every frame it moves the transform toward the last target.
 */
#include "DemoComponents.h"

#include "engine/core/World.h"

namespace app {

void PointerFollower::Update() {
    engine::Input& in = engine::input();
    if (in.GetMouseButtonDown()) ++m_pressCount;
    m_isHeld = in.GetMouseButton();
    if (m_isHeld) {
        // Pixels are measured from the screen centre, so 100 pixels right of it gives x = 100 *
        // 0.02 = 2 units at the default scale.
        engine::Vec2 centre(in.screenWidth * 0.5f, in.screenHeight * 0.5f);
        engine::Vec2 d = (in.mousePosition() - centre) * m_groundScale;
        m_target = engine::Vec3(d.x, 0.f, d.y);
    }
    engine::Transform& t = transform();
    t.SetPosition(engine::MoveTowards(t.position(), m_target, m_speed * engine::time().deltaTime));
}

void PointerFollower::Reflect(engine::TypeBuilder<PointerFollower>& t) {
    t.Field("m_speed", &PointerFollower::m_speed)
        .Field("m_groundScale", &PointerFollower::m_groundScale)
        .Field("m_pressCount", &PointerFollower::m_pressCount)
        .Field("m_isHeld", &PointerFollower::m_isHeld)
        .Field("m_target", &PointerFollower::m_target);
}

void RegisterDemoTypes() { engine::TypeRegistry::Get().Ensure<PointerFollower>(); }

}  // namespace app
