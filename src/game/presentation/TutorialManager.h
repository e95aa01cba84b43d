#pragma once
// Holds the one-time tutorial popups.
// Minimal for now: the popup list and the call the camera rig makes; the popups' own
// animations and close buttons are filled in with the tutorials.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"
#include "presentation/eTutorial.h"

class TutorialManager : public engine::Component {
public:
    static void Reflect(engine::TypeBuilder<TutorialManager>& t) {
        t.Field("m_objTutRoot2", &TutorialManager::m_objTutRoot2)
            .Field("m_objTutorial2", &TutorialManager::m_objTutorial2);
    }

    static inline TutorialManager* uniqueInstance = nullptr;

    engine::GameObject* m_objTutRoot2 = nullptr;
    std::vector<engine::GameObject*> m_objTutorial2;

    void Start() override {
        uniqueInstance = this;
        m_objTutorial2.clear();
        if (m_objTutRoot2)
            for (engine::Transform* c : m_objTutRoot2->transform().children())
                m_objTutorial2.push_back(&c->gameObject());
    }
    void OnDestroy() override {
        if (uniqueInstance == this) uniqueInstance = nullptr;
    }

    // Opens the popup of that type, if the root holds it.
    void SetActiveTutorial(eTutorial a_tutorialType) {
        auto i = std::size_t(a_tutorialType);
        if (i < m_objTutorial2.size() && m_objTutorial2[i]) m_objTutorial2[i]->SetActive(true);
    }
};
