#pragma once
// Shows an enemy's idle or walk motion by how fast its object moves: a patrol, a nav agent and
// a physics push all move the object, so the look follows whichever is driving it. Sets the
// animator's "Walk" or "Idle" trigger only when the gait changes.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/TypeRegistry.h"

namespace engine {
class Animator;
}

class EnemyGait : public engine::Component {
public:
    static void Reflect(engine::TypeBuilder<EnemyGait>& t);

    float m_walkSpeed = 0.5f;  // units per second from which it walks

    void Awake() override;
    void OnEnable() override;
    void LateUpdate() override;

    bool isWalking() const { return m_isWalking; }

private:
    engine::Animator* m_anim = nullptr;
    engine::Vec3 m_lastPos{0.f};
    bool m_isWalking = false;
};
