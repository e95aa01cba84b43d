#pragma once
// One tutorial popup: pops its panel in, bobs its arrow, shows the OK button late, and on OK
// shrinks away and hands the stage to the player.
#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"
#include "engine/tween/Tween.h"

namespace engine {
class Button;
class GameObject;
class Transform;
}  // namespace engine

class UiPd_TutorialButton : public engine::Component {
public:
    static void Reflect(engine::TypeBuilder<UiPd_TutorialButton>& t);

    engine::Button* m_buttonOk = nullptr;
    engine::Transform* m_tfTutorial = nullptr;
    engine::Transform* m_tfarrow = nullptr;  // may be empty
    float m_moveY = 0.f;
    engine::GameObject* m_objParent = nullptr;

    // How long the OK button takes to grow in once the card is up.
    static constexpr float kOkPopSeconds = 0.25f;

    void OnEnable() override;
    void Start() override;

    // The OK button's handler. A second tap while the card shrinks does nothing.
    void CloseTutorial();

private:
    bool m_closing = false;
};
