#pragma once
// A mine's direction marker: each time it is shown it blinks three times (alpha to 0 and back,
// 0.3 s each way) and then hides itself.
#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"
#include "engine/tween/Tween.h"

namespace engine {
class MeshRenderer;
}

class MinePathFade : public engine::Component {
public:
    static void Reflect(engine::TypeBuilder<MinePathFade>& t);

    engine::MeshRenderer* m_meshRdr = nullptr;

    void Awake() override;
    void OnEnable() override;

private:
    engine::Tween m_fade;
    float m_originAlpha = 1.f;
};
