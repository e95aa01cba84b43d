#pragma once
// Holds the one-time tutorial popups: the children of m_objTutRoot2, in eTutorial order.
#include "engine/core/WorldLocal.h"
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"
#include "presentation/eTutorial.h"

namespace engine {
class GameObject;
}

class TutorialManager : public engine::Component {
public:
    static void Reflect(engine::TypeBuilder<TutorialManager>& t);

    static inline engine::WorldLocal<TutorialManager*> uniqueInstance{nullptr};

    engine::GameObject* m_objTutRoot2 = nullptr;
    // Filled on the first frame: child i of the root at index i.
    std::vector<engine::GameObject*> m_objTutorial2;

    void Start() override;
    void OnDestroy() override;

    // Opens the popup of that type, if the root holds it.
    void SetActiveTutorial(eTutorial a_tutorialType);
};
