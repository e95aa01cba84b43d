#pragma once
// The first stage's hints: the movement hint, the rewind hint and the acknowledgement, and the
// stage's trigger zone that drives them.
#include "engine/core/WorldLocal.h"
#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

namespace engine {
class GameObject;
}

class UiTut;

class Ui_FirstStartPanel : public engine::Component {
public:
    static void Reflect(engine::TypeBuilder<Ui_FirstStartPanel>& t);

    static inline engine::WorldLocal<Ui_FirstStartPanel*> uniqueInstance{nullptr};

    engine::GameObject* m_objTutMoving = nullptr;
    engine::GameObject* m_objTutTimeback = nullptr;
    engine::GameObject* m_objGreat = nullptr;
    UiTut* m_uiTut = nullptr;

    void Start() override;
    void OnDestroy() override;

    // Movement hint on, rewind hint and acknowledgement off, trigger zone re-armed.
    void TutMoving();
    // Hides the whole panel (any stage but the first).
    void InactiveThisObj();
    // Acknowledgement shown or hidden; both hints hidden.
    void Great(bool a_active);
    // Movement hint off, rewind hint on.
    void TutTimeBack();
};
