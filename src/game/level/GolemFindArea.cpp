/*
 * Turns the player's entry into a chase by switching the golem to Follow and calling its
 * FindPlayer; without a golem the sphere stays on.
 */
#include "level/GolemFindArea.h"

#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/physics/SphereCollider.h"
#include "level/GolemManager.h"

void GolemFindArea::Reflect(engine::TypeBuilder<GolemFindArea>& t) {
    t.Field("theGolem", &GolemFindArea::theGolem).Field("m_colliderFindPlayer", &GolemFindArea::m_colliderFindPlayer);
}

void GolemFindArea::Start() { m_colliderFindPlayer = GetComponent<engine::SphereCollider>(); }

void GolemFindArea::OnTriggerEnter(engine::Collider& a_other) {
    static const int playerLayer = engine::LayerFromName("Player");
    if (a_other.gameObject().layer() != playerLayer || !theGolem) return;
    // Leaving Patrol also stops the waypoint walk, which GolemManager::Update runs only for that
    // type.
    theGolem->m_monsterType = eMonsterType::Follow;
    theGolem->FindPlayer(true);
    if (m_colliderFindPlayer) m_colliderFindPlayer->SetEnabled(false);
}
