#pragma once
// The steering stick: the standard on-screen stick that centres itself under the finger, shows
// the direction arrow under the character while touched (or, in the test-stage variant, shows
// itself half transparent), and shares one canvas group alpha across all sticks.
#include "engine/core/WorldLocal.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/JoystickBase.h"

namespace engine {
class CanvasGroup;
class GameObject;
}  // namespace engine

class Joystick : public engine::JoystickBase {
public:
    static void Reflect(engine::TypeBuilder<Joystick>& t);

    // The stick's group alpha, shared by every stick; empty until the first frame.
    static inline engine::WorldLocal<engine::CanvasGroup*> m_canvasGroup{nullptr};

    engine::GameObject* m_objArrow = nullptr;

    void Start() override;
    void OnDestroy() override;
    void FixedUpdate() override;

    void ResetJoystick();
    static void SetJoystickAlpha();
    void SetJoystickSkin(bool a_isActive);

    engine::Vec2 currentInput() const { return input; }

    void OnPointerDown(engine::PointerEventData& e) override;
    void OnPointerUp(engine::PointerEventData& e) override;
};
