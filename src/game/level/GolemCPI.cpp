#include "level/GolemCPI.h"

#include "engine/core/Math.h"
#include "engine/physics/Rigidbody.h"

void GolemCPI::Reflect(engine::TypeBuilder<GolemCPI>& t) {
    t.Field("m_moveSpeed", &GolemCPI::m_moveSpeed)
        .Field("m_canMove", &GolemCPI::m_canMove)
        .Field("m_rigid", &GolemCPI::m_rigid)
        .Method("GolemMove", &GolemCPI::GolemMove)
        .Method("Reset", &GolemCPI::Reset);
}

void GolemCPI::Awake() { m_rigid = GetComponent<engine::Rigidbody>(); }

// Once per rendered frame and not scaled by the frame time: the run gathers speed per frame.
void GolemCPI::Update() {
    if (!m_canMove || !m_rigid) return;
    m_rigid->SetVelocity(m_rigid->velocity() + engine::Vec3(-1.f, 0.f, 0.f) * m_moveSpeed);
}

void GolemCPI::GolemMove() { m_canMove = true; }

void GolemCPI::Reset() { m_canMove = false; }
