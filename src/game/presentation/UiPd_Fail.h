#pragma once
// The fail panel's entrance: the skeleton drops in and bounces, the title pops, a smoke ring
// puffs; the panel's buttons unlock when the entrance is over.
#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"
#include "engine/tween/Tween.h"

namespace engine {
class Button;
class ParticleSystem;
class RectTransform;
class Transform;
}  // namespace engine

class UiPd_Fail : public engine::Component {
public:
    static void Reflect(engine::TypeBuilder<UiPd_Fail>& t);

    engine::RectTransform* m_rtfSkeleton = nullptr;
    engine::Transform* m_imgFail = nullptr;
    engine::ParticleSystem* m_effectSmokeRing = nullptr;
    engine::Button* m_retryButton = nullptr;
    engine::Button* m_skipButton = nullptr;
    engine::Sequence seq;

    void OnEnable() override;
    void OnDisable() override;

private:
    void SetButtons(bool a_enabled);
};
