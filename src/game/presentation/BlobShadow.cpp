/*
 * Each late update casts a ray straight down from the object's position and turns the distance
 * found into a closeness from 0 to 1. That one number decides whether the picture shows, how large
 * it is and how dark. Start must have found the picture's renderer first; without it LateUpdate
 * does nothing, and the stored ground distance keeps its old value.
 */
#include "presentation/BlobShadow.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"

namespace {
// The ray starts a little above the object's feet, so ground it stands on is always found.
constexpr float kProbeLift = 0.25f;
}  // namespace

void BlobShadow::Reflect(engine::TypeBuilder<BlobShadow>& t) {
    t.Field("m_tfShadow", &BlobShadow::m_tfShadow)
        .Field("m_groundMask", &BlobShadow::m_groundMask)
        .Field("m_size", &BlobShadow::m_size)
        .Field("m_maxHeight", &BlobShadow::m_maxHeight)
        .Field("m_alpha", &BlobShadow::m_alpha)
        .Field("m_lift", &BlobShadow::m_lift);
}

void BlobShadow::Start() {
    if (!m_tfShadow) return;
    m_rdrShadow = m_tfShadow->gameObject().GetComponent<engine::Renderer>();
    if (m_rdrShadow && m_rdrShadow->sharedMaterial()) m_baseColor = m_rdrShadow->sharedMaterial()->GetColor("_Color");
}

void BlobShadow::LateUpdate() {
    if (!m_tfShadow || !m_rdrShadow) return;
    engine::LayerMask mask = m_groundMask;
    // An empty mask means every layer but the object's own, so the ray can't stop on its own
    // collider. The clamp keeps the shift within the 32 bits.
    if (mask.bits == 0) mask.bits = ~(1u << unsigned(std::clamp(gameObject().layer(), 0, 31)));
    engine::PhysicsWorld* physics = engine::PhysicsWorld::Find(engine::world());
    const engine::Vec3 feet = transform().position();
    engine::RaycastHit hit;
    const bool found = physics && physics->Raycast(feet + engine::Vec3(0.f, kProbeLift, 0.f), engine::Vec3(0.f, -1.f, 0.f),
                                                   m_maxHeight + kProbeLift, mask, &hit,
                                                   engine::QueryTriggerInteraction::Ignore);
    // Takes the probe's head start off again: a hit at 1.25 is ground 1.0 below the feet. Ground
    // slightly above the feet counts as 0.
    m_groundDistance = found ? std::max(hit.distance - kProbeLift, 0.f) : -1.f;
    const float closeness = found ? std::clamp(1.f - m_groundDistance / std::max(m_maxHeight, 1e-3f), 0.f, 1.f) : 0.f;
    const bool show = closeness > 0.f;
    if (m_rdrShadow->enabled() != show) m_rdrShadow->SetEnabled(show);
    if (!show) return;

    m_tfShadow->SetPosition(hit.point + engine::Vec3(0.f, m_lift, 0.f));
    // Flat on the ground whatever way the object faces (the picture is a quad facing -z).
    m_tfShadow->SetRotation(engine::EulerToQuat(engine::Vec3(90.f, 0.f, 0.f)));
    // With the default fields, 3 units up gives closeness 0.5, a size of 1.6 * 0.775 = 1.24 and an
    // alpha of 0.225.
    m_tfShadow->SetLocalScale(engine::Vec3(m_size * (0.55f + 0.45f * closeness)));
    const float alpha = m_alpha * closeness;
    if (std::abs(alpha - m_shownAlpha) > 1e-3f) {
        // The renderer's own copy: other shadows sharing the material keep their darkness.
        m_rdrShadow->material()->SetColor("_Color", engine::Color(engine::Vec3(m_baseColor), alpha));
        m_shownAlpha = alpha;
    }
}
