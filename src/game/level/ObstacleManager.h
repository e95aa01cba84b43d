#pragma once
// Interactive stage furniture (switches, levers, the goal portal).
// Minimal for now: only what the stage cycle and the level reset reach; the switch, lever and
// goal reactions are filled in with the obstacles themselves.
#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

class ObstacleManager : public engine::Component {
public:
    static void Reflect(engine::TypeBuilder<ObstacleManager>& t) {
        t.Field("m_isSwitchClick", &ObstacleManager::m_isSwitchClick)
            .Method("StopCoroute", &ObstacleManager::StopCoroute);
    }

    // The switch or lever has been used in this try; the level reset re-arms it.
    bool m_isSwitchClick = false;

    // Ends every routine running on this obstacle (stage reset).
    void StopCoroute() { StopAllCoroutines(); }
};
