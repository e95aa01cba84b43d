#pragma once
// A mine released along a direction.
// Minimal for now: the reset the level reset calls; the run is filled in with the mines.
#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

class MineManager : public engine::Component {
public:
    static void Reflect(engine::TypeBuilder<MineManager>& t) { t.Method("Reset", &MineManager::Reset); }

    void Reset() { StopAllCoroutines(); }
};
