/*
 * Samples the monster's distance from the crossing in each LateUpdate, compares it with the sample
 * before and recolours the track's material when the answer flips, going back to the colour Start
 * saved.
 */
#include "presentation/PatrolBeatCue.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "flow/InGameManager.h"

void PatrolBeatCue::Reflect(engine::TypeBuilder<PatrolBeatCue>& t) {
    t.Field("m_monster", &PatrolBeatCue::m_monster)
        .Field("m_crossing", &PatrolBeatCue::m_crossing)
        .Field("m_safeFrom", &PatrolBeatCue::m_safeFrom)
        .Field("m_safeTo", &PatrolBeatCue::m_safeTo)
        .Field("m_goColor", &PatrolBeatCue::m_goColor);
}

void PatrolBeatCue::Start() {
    m_renderer = GetComponent<engine::MeshRenderer>();
    if (engine::Material* m = m_renderer ? m_renderer->material() : nullptr) m_ownColor = m->color();
}

void PatrolBeatCue::LateUpdate() {
    bool go = false;
    if (m_monster && m_crossing && InGameManager::CurState() == eGameState::Start) {
        // Along the track (its long side), which the monster paces; how far the crossing lies
        // off the track does not count.
        const engine::Vec3 d = m_monster->localPosition() - m_crossing->localPosition();
        const engine::Vec3 size = transform().localScale();
        const float distance = std::fabs(size.x >= size.z ? d.x : d.z);
        // A negative m_lastDistance means there is no earlier sample, so the first frame of play
        // never shows go. With the default limits, 1.0 then 1.2 gives go; 1.2 then 1.0 is
        // approaching and 4.4 then 4.6 is too far, so neither does.
        const bool leaving = m_lastDistance >= 0.f && distance > m_lastDistance;
        go = leaving && distance >= m_safeFrom && distance <= m_safeTo;
        m_lastDistance = distance;
    } else {
        m_lastDistance = -1.f;
    }
    if (go == m_go) return;
    m_go = go;
    if (engine::Material* m = m_renderer ? m_renderer->material() : nullptr) m->SetColor(go ? m_goColor : m_ownColor);
}
