#include "flow/MapManager.h"

#if __has_include("engine/nav/NavMeshSurface.h")
#include "engine/nav/NavMeshSurface.h"
#define G5_HAS_NAV 1
#endif
#include "flow/ResetPos.h"
#include "flow/StandProduction.h"

void MapManager::Reflect(engine::TypeBuilder<MapManager>& t) {
    t.Field("m_restPos", &MapManager::m_restPos)
        .Field("m_standPdc", &MapManager::m_standPdc)
#ifdef G5_HAS_NAV
        .Field("m_navMeshSurface", &MapManager::m_navMeshSurface)
#endif
        .Method("SetNavMesh", &MapManager::SetNavMesh)
        .RoutineMethod("PlayerAppear", &MapManager::PlayerAppear);
}

MapManager::MapManager() : m_delayTime(0.5f) {}

void MapManager::RebuildNavMesh() {
    if (!m_navMeshSurface) return;
#ifdef G5_HAS_NAV
    m_navMeshSurface->RemoveData();
    m_navMeshSurface->BuildNavMesh();
#endif
}

// Every activation of the stage: the stage's pieces are back in place, so is its mesh.
void MapManager::OnEnable() { RebuildNavMesh(); }

void MapManager::Start() { uniqueInstance = this; }

void MapManager::OnDestroy() {
    if (uniqueInstance == this) uniqueInstance = nullptr;
}

void MapManager::SetNavMesh() {
    RebuildNavMesh();
    StartCoroutine("PlayerAppear");
}

engine::Routine MapManager::PlayerAppear() {
    co_await m_delayTime;
    RebuildNavMesh();
    for (ResetPos* r : m_restPos)
        if (r) r->ResetPosition();
}
