#pragma once
// A mine released along a direction.
// Minimal for now: the reset the level reset calls and the release a switch makes; the run
// itself comes with the mines.
#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

class MineManager : public engine::Component {
public:
    static void Reflect(engine::TypeBuilder<MineManager>& t) {
        t.Method("Reset", &MineManager::Reset).Method("Active", &MineManager::Active);
    }

    // Released by Active() and not yet reset (stand-in until the run exists).
    bool m_shellReleased = false;

    void Reset() {
        StopAllCoroutines();
        m_shellReleased = false;
    }
    // A switch released it: show the appear effect and start running.
    void Active() { m_shellReleased = true; }
};
