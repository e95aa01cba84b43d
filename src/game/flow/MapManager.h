#pragma once
// The stage map on each stage's root: keeps the stage's navigation mesh in step with the stage
// and runs the short appear routine that rebuilds it once more and resets chosen level objects.
#include "engine/core/WorldLocal.h"
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/core/TypeRegistry.h"

namespace engine {
class NavMeshSurface;
}
class ResetPos;
class StandProduction;

class MapManager : public engine::Component {
public:
    static void Reflect(engine::TypeBuilder<MapManager>& t);

    MapManager();

    // The most recently started map.
    static inline engine::WorldLocal<MapManager*> uniqueInstance{nullptr};

    std::vector<ResetPos*> m_restPos;
    std::vector<StandProduction*> m_standPdc;
    engine::NavMeshSurface* m_navMeshSurface = nullptr;
    engine::WaitForSeconds m_delayTime;

    void OnEnable() override;
    void Start() override;
    void OnDestroy() override;

    void SetNavMesh();
    engine::Routine PlayerAppear();

private:
    void RebuildNavMesh();
};
