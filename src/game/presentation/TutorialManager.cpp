/*
 * Start publishes this component as the shared instance and rebuilds the popup list from the
 * root's direct children, so their order decides which popup a type opens.
 */
#include "presentation/TutorialManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

void TutorialManager::Reflect(engine::TypeBuilder<TutorialManager>& t) {
    t.Field("m_objTutRoot2", &TutorialManager::m_objTutRoot2).Field("m_objTutorial2", &TutorialManager::m_objTutorial2);
}

void TutorialManager::Start() {
    uniqueInstance = this;
    m_objTutorial2.clear();
    if (!m_objTutRoot2) return;
    for (engine::Transform* child : m_objTutRoot2->transform().children())
        m_objTutorial2.push_back(&child->gameObject());
}

void TutorialManager::OnDestroy() {
    if (uniqueInstance == this) uniqueInstance = nullptr;
}

void TutorialManager::SetActiveTutorial(eTutorial a_tutorialType) {
    const auto i = std::size_t(a_tutorialType);
    // A type beyond the list, or an empty slot, is ignored.
    if (i < m_objTutorial2.size() && m_objTutorial2[i]) m_objTutorial2[i]->SetActive(true);
}
