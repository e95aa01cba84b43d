#pragma once
// A cannon platform: the player stepping onto its trigger is drawn into the barrel, the barrel
// swells, and the cannon fires the player along the arc of marker points under m_parabolaRoot.
// The cannon re-arms 2.8 s after the entry, whether or not the player has landed.
//
// The level reset re-arms it at once (Rearm, called by the cannon's ResetPos), so that a retry
// in the middle of a shot does not fire the respawned player.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Routine.h"
#include "engine/core/TypeRegistry.h"
#include "engine/tween/Tween.h"

namespace engine {
class BoxCollider;
class Collider;
class GameObject;
class Material;
class MeshRenderer;
class ParticleSystem;
class Slider;
class Transform;
}  // namespace engine
class PlayerManager;

class CanonPlatform : public engine::Component {
public:
    static void Reflect(engine::TypeBuilder<CanonPlatform>& t);

    CanonPlatform();

    // ---- stage data, in declaration order ----
    engine::MeshRenderer* m_platformRdr = nullptr;
    std::vector<engine::Material*> m_platformMtrl;  // 0 armed, 1 occupied
    engine::GameObject* m_parabolaRoot = nullptr;
    float m_speed = 150.f;
    engine::Slider* m_canonSlider = nullptr;
    engine::Transform* m_canonTf = nullptr;
    engine::Vec3 m_canonScale{1.2f, 1.2f, 1.2f};
    engine::ParticleSystem* m_canonShootEffect = nullptr;

    // ---- run time ----
    engine::Coroutine m_corCanon;
    engine::WaitForSeconds m_delayTime1;
    engine::WaitForSeconds m_delayTime2;
    engine::WaitForSeconds m_delayTime3;
    PlayerManager* thePlayer = nullptr;
    engine::BoxCollider* m_boxCollider = nullptr;
    engine::Transform* m_canonShootEffectTf = nullptr;

    void Start() override;
    void OnTriggerEnter(engine::Collider& a_other) override;

    // Aborts a shot in progress (the player stays a passenger).
    void StopGetInCanon();
    // Back to armed at once: routine stopped, barrel, slider, trigger and material reset.
    void Rearm();

private:
    engine::Routine CorCanon(float a_speed);
    engine::Routine CorGetOutCanon();
    void SetPlatformMaterial(std::size_t a_index);
    void HideSlider();

    // The pieces of a shot the reset must end.
    engine::Tween m_tweenDrawIn;
    engine::Tween m_tweenShrink;
    engine::Tween m_tweenSwell;
    engine::Tween m_tweenGrow;
};
