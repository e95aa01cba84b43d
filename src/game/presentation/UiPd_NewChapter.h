#pragma once
// The new-chapter panel's entrance: the badge pops, then the chapter picture, a sparkle burst,
// and the OK button unlocks.
#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"
#include "engine/tween/Tween.h"

namespace engine {
class Button;
class ParticleSystem;
class Transform;
}  // namespace engine

class UiPd_NewChapter : public engine::Component {
public:
    static void Reflect(engine::TypeBuilder<UiPd_NewChapter>& t);

    engine::Transform* m_imgNew = nullptr;
    engine::Transform* m_imgChapter = nullptr;
    engine::ParticleSystem* m_effectItemSparkle = nullptr;
    engine::Button* m_okButton = nullptr;
    engine::Sequence seq;

    void OnEnable() override;
    void OnDisable() override;
};
