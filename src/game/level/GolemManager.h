#pragma once
// A golem that wakes up and chases the player.
// Minimal for now: the mode field and the reset the level reset and the player call; the chase
// is filled in with the golems themselves.
#include "common/eMonsterType.h"
#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

class GolemManager : public engine::Component {
public:
    static void Reflect(engine::TypeBuilder<GolemManager>& t) {
        t.Field("m_monsterType", &GolemManager::m_monsterType).Method("Reset", &GolemManager::Reset);
    }

    eMonsterType m_monsterType = eMonsterType::Patrol;

    // Back to the starting condition (called by the level reset, at a monster contact and at
    // the stage clear).
    void Reset() { StopAllCoroutines(); }
};
