#pragma once
// The start scene's scene loader: begins the background load of the game scene with its
// activation held back, and lets it switch in on request.
#include "engine/core/WorldLocal.h"
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/core/TypeRegistry.h"

namespace engine { class AsyncOperation; }

class AsyncSceneTransfer : public engine::Component {
public:
    static void Reflect(engine::TypeBuilder<AsyncSceneTransfer>& t);

    static inline engine::WorldLocal<AsyncSceneTransfer*> uniqueInstance{nullptr};
    static constexpr const char* kGameScene = "InGameScene (v3.0)";

    std::string sceneName;
    // The running load; null until LoadGameScene.
    engine::AsyncOperation* async = nullptr;

    void Start() override;
    void OnDestroy() override;

    // The argument is the remote variant flag; the same scene loads either way.
    void LoadGameScene(bool a_isA);
    // Lets the held-back load switch in as soon as it is complete (at once if it already is).
    // A release that comes before the load was asked for is remembered, so the switch happens
    // as soon as both have happened, in either order.
    void Transfer();

    bool transferRequested() const { return m_transferRequested; }

private:
    engine::Routine LoadAsyncScene();
    bool m_transferRequested = false;
    bool m_loadRequested = false;
};
