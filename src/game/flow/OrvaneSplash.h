#pragma once
// The publisher's splash in the start scene: the picture fades in for 1 s, stays 1 s and fades
// out for 1 s, then releases the switch to the game scene.
#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

namespace engine { class Image; }
class AsyncSceneTransfer;

class OrvaneSplash : public engine::Component {
public:
    static void Reflect(engine::TypeBuilder<OrvaneSplash>& t);

    static constexpr const char* kTransferObject = "SceneTransfer";
    static constexpr float kFadeSeconds = 1.f;
    static constexpr float kHoldSeconds = 1.f;

    engine::Image* image = nullptr;
    AsyncSceneTransfer* sceneTransfer = nullptr;

    void Awake() override;
    void Start() override;
    void OnAnimComplete();

    bool finished() const { return m_finished; }

private:
    bool m_finished = false;
};
