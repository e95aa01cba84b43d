#pragma once
// A golem that wakes up and chases the player.
// Minimal for now: the mode field, the reset the level reset and the player call, and the wake
// call a switch makes; the chase itself comes with the golems.
#include "common/eMonsterType.h"
#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

class GolemManager : public engine::Component {
public:
    static void Reflect(engine::TypeBuilder<GolemManager>& t) {
        t.Field("m_monsterType", &GolemManager::m_monsterType).Method("Reset", &GolemManager::Reset);
    }

    eMonsterType m_monsterType = eMonsterType::Patrol;
    // Last FindPlayer argument (stand-in until the chase exists).
    bool m_shellFindPlayer = false;

    // Back to the starting condition (called by the level reset, at a monster contact and at
    // the stage clear).
    void Reset() {
        StopAllCoroutines();
        m_shellFindPlayer = false;
    }
    // A switch woke it: start (true) or end (false) the chase.
    void FindPlayer(bool a_isFind) { m_shellFindPlayer = a_isFind; }
};
