/*
 * Compares the object's position between late updates and switches the animator's trigger when the
 * flat speed crosses m_walkSpeed.
 */
#include "presentation/EnemyGait.h"

#include "engine/anim/Animator.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

void EnemyGait::Reflect(engine::TypeBuilder<EnemyGait>& t) { t.Field("m_walkSpeed", &EnemyGait::m_walkSpeed); }

void EnemyGait::Awake() { m_anim = GetComponent<engine::Animator>(); }

void EnemyGait::OnEnable() {
    // Movement made while disabled must not count as a walk.
    m_lastPos = transform().position();
    m_isWalking = false;
}

void EnemyGait::LateUpdate() {
    const float dt = engine::time().deltaTime;
    const engine::Vec3 p = transform().position();
    const engine::Vec3 d = p - m_lastPos;
    // Stored before the early return, so each frame measures only its own step.
    m_lastPos = p;
    if (dt <= 0.f) return;
    // Flat speed: a fall or a bump is not a walk.
    const bool walking = d.x * d.x + d.z * d.z > (m_walkSpeed * dt) * (m_walkSpeed * dt);
    if (walking == m_isWalking || !m_anim) {
        m_isWalking = walking;
        return;
    }
    m_isWalking = walking;
    // Clears an opposite trigger that may still be waiting.
    m_anim->ResetTrigger(walking ? "Idle" : "Walk");
    m_anim->SetTrigger(walking ? "Walk" : "Idle");
}
