#pragma once
// First-stage hints (movement, rewind, acknowledgement).
// Minimal for now: the two calls the stage cycle makes; the hint swaps driven by the first
// stage's trigger zone are filled in with the tutorials.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"

class Ui_FirstStartPanel : public engine::Component {
public:
    static void Reflect(engine::TypeBuilder<Ui_FirstStartPanel>& t) {
        t.Field("m_objTutMoving", &Ui_FirstStartPanel::m_objTutMoving)
            .Field("m_objTutTimeback", &Ui_FirstStartPanel::m_objTutTimeback)
            .Field("m_objGreat", &Ui_FirstStartPanel::m_objGreat);
    }

    static inline Ui_FirstStartPanel* uniqueInstance = nullptr;

    engine::GameObject* m_objTutMoving = nullptr;
    engine::GameObject* m_objTutTimeback = nullptr;
    engine::GameObject* m_objGreat = nullptr;

    void Start() override { uniqueInstance = this; }
    void OnDestroy() override {
        if (uniqueInstance == this) uniqueInstance = nullptr;
    }

    // Movement hint on, rewind hint and acknowledgement off.
    void TutMoving() {
        if (m_objTutMoving) m_objTutMoving->SetActive(true);
        if (m_objTutTimeback) m_objTutTimeback->SetActive(false);
        if (m_objGreat) m_objGreat->SetActive(false);
    }
    // Hides the whole panel (any stage but the first).
    void InactiveThisObj() { gameObject().SetActive(false); }
};
